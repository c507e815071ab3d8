#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>

/** Carries controller messages from the audio thread to the message thread, where
    MIDI learn and controller bindings handle them.

    Messages are coalesced per channel and controller: while one waits, a newer value
    of the same controller replaces it, so a flood of thousands of messages per block
    costs a few stores and never fills anything up. Controllers are delivered in the
    order they first changed, each with its latest value.

    post() never locks, allocates or posts to the message queue (posting a message
    allocates on Linux): the message thread collects what is waiting with a short
    timer. */
class VLControllerMessages : private juce::Timer
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int numSlots = numChannels * numControllers;
    static constexpr int collectIntervalMs = 10;

    explicit VLControllerMessages (std::function<void (int channel, int controller, int value)> deliver);
    ~VLControllerMessages() override;

    /** One producer thread at a time. A channel outside 1..16 or a controller outside
        0..127 is not carried. */
    void post (int channel, int controller, int value) noexcept;

    /** Delivers what is waiting now. Message thread. */
    void deliverPending();

private:
    void timerCallback() override   { deliverPending(); }

    std::function<void (int, int, int)> deliver;
    std::array<std::atomic<int>, numSlots> latestValues {};
    std::array<std::atomic<bool>, numSlots> waiting {};

    // A slot is queued at most once while it waits; while the message thread delivers,
    // the slots it reads still take room and may each be queued again, so twice the
    // slots always fit.
    static constexpr int queueSize = 2 * numSlots + 1;
    juce::AbstractFifo queue { queueSize };
    std::array<int, queueSize> queuedSlots {};
};
