#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The processor's musical time base: tempo, transport state and sample rate, with the
    values derived from them. The processor feeds it the host's play head at the start
    of every block and the sample rate when playback is prepared; tempo-synced parts
    listen to it.

    Notifications from the audio thread never wait: when another thread is adding or
    removing a listener at that moment, the notification is kept and delivered with the
    next update instead. */
class VLTempoManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tempoChanged (float /*bpm*/, float /*samplesPerBeat*/) {}
        virtual void playStateChanged (bool /*isPlaying*/) {}
    };

    static constexpr float defaultBpm = 120.0f;

    VLTempoManager() = default;

    /** Audio thread, once per block. A null play head leaves everything unchanged. */
    void updateFromPlayHead (juce::AudioPlayHead* playHead);

    /** A tempo outside 0 < bpm < 1000 (or not a number) sets 120. */
    void setBpm (float newBpm);

    /** A rate of 0 or less (or not a number) is ignored. */
    void setSampleRate (double newSampleRate);

    void setPlaying (bool shouldBePlaying);

    /** Recomputes the derived values from tempo and sample rate, tells nobody. */
    float updateDerivedValues();

    float getBpm() const noexcept               { return bpm.load (std::memory_order_relaxed); }
    float getSecondsPerBeat() const noexcept    { return secondsPerBeat.load (std::memory_order_relaxed); }
    float getSampleRate() const noexcept        { return sampleRate.load (std::memory_order_relaxed); }
    float getSamplesPerBeat() const noexcept    { return samplesPerBeat.load (std::memory_order_relaxed); }
    float getHalfSampleRate() const noexcept    { return halfSampleRate.load (std::memory_order_relaxed); }
    bool isPlaying() const noexcept             { return playing.load (std::memory_order_relaxed); }

    /** The host's last position; audio thread only. */
    const juce::Optional<juce::AudioPlayHead::PositionInfo>& getPosition() const noexcept { return position; }

    /** Any thread but the audio thread; listeners register in their constructors and
        leave in their destructors. Once removeListener returns, the listener is not
        called again. */
    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

private:
    static float sanitiseBpm (float candidate) noexcept;

    enum class Delivery { ifUncontended, waitForLock };
    void deliverNotifications (Delivery delivery);

    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    std::atomic<bool> tempoChangePending { false }, playStateChangePending { false };

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    std::atomic<float> bpm { defaultBpm };
    std::atomic<bool> playing { false };
    std::atomic<float> secondsPerBeat { 0.5f };
    std::atomic<float> sampleRate { 44100.0f };
    std::atomic<float> samplesPerBeat { 22050.0f };
    std::atomic<float> halfSampleRate { 22050.0f };

    JUCE_DECLARE_NON_COPYABLE (VLTempoManager)
};
