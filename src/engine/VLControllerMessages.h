#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <functional>

/** Carries controller messages from the audio thread to the message thread, where
    MIDI learn and controller bindings handle them.

    post() never locks or allocates: messages wait in a fixed ring until the message
    thread delivers them, oldest first. When the message thread falls so far behind
    that the ring is full, the newest messages are dropped. */
class VLControllerMessages : private juce::AsyncUpdater
{
public:
    static constexpr int capacity = 1024;

    explicit VLControllerMessages (std::function<void (int channel, int controller, int value)> deliver);
    ~VLControllerMessages() override;

    /** Any thread. */
    void post (int channel, int controller, int value) noexcept;

    /** Delivers what is waiting now. Message thread. */
    void deliverPending();

private:
    struct Message
    {
        int channel = 0, controller = 0, value = 0;
    };

    void handleAsyncUpdate() override   { deliverPending(); }

    std::function<void (int, int, int)> deliver;
    juce::AbstractFifo fifo { capacity };
    std::array<Message, capacity> messages;
};
