#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cmath>

/** The pitch wheel and the modulation wheel (controller 1) as last seen, shared by
    the audio callback and the on-screen wheels.

    The audio thread reads the block's MIDI into the two positions and merges what the
    on-screen wheels queued. The wheels queue their moves on the message thread, into
    a queue of fixed capacity, so `lock` is only ever held for a few stores. The audio
    thread never waits for it: when a wheel holds it, the queued moves and any
    notification wait for the next block.

    Listeners are called under `lock`, from the audio thread too: they only store the
    value and repaint later, from their own timers. */
class VLPitchBendModWheelState
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The pitch wheel moved; channel 1..16, value -1..1. */
        virtual void pitchBendChanged (VLPitchBendModWheelState&, int /*channel*/, float /*value*/) {}

        /** Controller 1 moved; channel 1..16, value 0..1. */
        virtual void modWheelChanged (VLPitchBendModWheelState&, int /*channel*/, float /*value*/) {}
    };

    static constexpr int queueCapacity = 256;
    static constexpr juce::uint32 queuedEventLifetimeMs = 500;

    /** A 14-bit pitch-wheel value as -1..1: 16383 gives exactly 1, 0 gives -1. */
    static float pitchBendFromWheelValue (int value) noexcept  { return (float) value * 2.0f / 16383.0f - 1.0f; }
    static float modWheelFromControllerValue (int value) noexcept { return (float) value / 127.0f; }

    /** A position -1..1 as a 14-bit pitch-wheel value, centred on the MIDI centre 8192, so
        that a released wheel leaves no bend behind: -1 gives 0, +1 gives 16383. */
    static int wheelValueFromPitchBend (float position) noexcept
    {
        if (! std::isfinite (position))
            return 8192;

        const auto scale = position < 0.0f ? 8192.0f : 8191.0f;
        return juce::jlimit (0, 16383, (int) (8192.0f + juce::jlimit (-1.0f, 1.0f, position) * scale));
    }

    float getPitchBend() const noexcept    { return pitchBend.load (std::memory_order_relaxed); }
    float getModWheel() const noexcept     { return modWheel.load (std::memory_order_relaxed); }

    /** Message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** An on-screen wheel moved to position (-1..1 for pitch, 0..1 for modulation):
        queues the message on channel 1 stamped with nowMs, drops queued moves older
        than 500 ms, stores the position and tells the listeners. Message thread. */
    void queuePitchBend (float position, juce::uint32 nowMs);
    void queueModWheel (float position, juce::uint32 nowMs);

    /** Reads the block's pitch-wheel and controller-1 messages, then adds the queued
        moves spread over the block. Audio thread; never waits, never allocates beyond
        what the MIDI buffer already holds. */
    void processMidiBuffer (juce::MidiBuffer& midi, int numSamples);

    /** How many moves wait to be merged. */
    int getNumQueuedEvents() const;

    juce::CriticalSection lock;

private:
    struct QueuedEvent
    {
        juce::uint32 time = 0;
        std::array<juce::uint8, 3> bytes {};
    };

    void queue (const QueuedEvent& event, juce::uint32 nowMs);
    void mergeQueuedEvents (juce::MidiBuffer& midi, int numSamples) noexcept;
    void notifyPitchBend (int channel, float value);
    void notifyModWheel (int channel, float value);

    std::atomic<float> pitchBend { 0.0f }, modWheel { 0.0f };

    std::array<QueuedEvent, queueCapacity> queuedEvents {};
    int numQueuedEvents = 0;

    // Set with a queued move and cleared when the moves are merged, both under lock: a
    // block that finds it clear, with no MIDI of its own, passes without the lock.
    std::atomic<bool> movesQueued { false };

    // Guarded by lock; a listener may leave from inside its callback.
    juce::Array<Listener*> listeners;

    // Changes seen while a wheel held the lock: told with the next block (audio thread only).
    int pendingPitchBendChannel = 0, pendingModWheelChannel = 0;
};
