#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** What the processor shows of its real-time state: the output levels and clip
    counters, the sampler's engine counters, the sample rate, and the last output
    samples for the oscilloscope.

    The audio thread writes everything. Levels, counters and the rate are single
    words that status displays read from their timers without a lock; the rings are
    guarded by `lock`, which the audio thread only ever tries: while a reader holds
    it, that block's samples are left out of the rings. A spin lock: its try and
    release, every block, are single atomic operations rather than library calls,
    and a reader spins at most for one block's copy. */
struct VLScopeBuffer
{
    static constexpr int ringSize = 2048;

    std::atomic<float> levelLeft { 0.0f };        // peak of output channel 0 after the limiter
    std::atomic<float> levelRight { 0.0f };       // peak of output channel 1; 0 for a mono output
    std::atomic<int> clipCountLeft { 0 };         // blocks whose channel 0 went above 1 before the limiter
    std::atomic<int> clipCountRight { 0 };

    std::atomic<int> activeVoices { 0 };          // MPE voices sounding
    std::atomic<int> activeExtraVoices { 0 };     // controller-triggered voices sounding
    std::atomic<int> continuousVoiceActive { 0 }; // 1 while the continuous voice sounds
    std::atomic<int> busyWavePlayers { 0 };       // wave players bound to a note
    std::atomic<int> busyOscillatorPlayers { 0 }; // oscillator players bound to a note

    std::atomic<int> sampleRate { 44100 };

    juce::SpinLock lock;                          // guards the rings and writePosition
    std::array<float, ringSize> ringLeft {};
    std::array<float, ringSize> ringRight {};
    int writePosition = 0;                        // where the next sample goes

    /** Stores the peaks of the first two of numChannels channels (the main output's);
        with countClips, a peak above 1.0 counts one clip on its side. Audio thread. */
    void updateLevels (const juce::AudioBuffer<float>& buffer, int numChannels, bool countClips) noexcept;

    /** Appends the block's main output to the rings; a mono output feeds both. Skips
        the block when a reader holds the lock. Audio thread; never waits. */
    void pushSamples (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** Copies the most recent samples of both rings, oldest first (at most ringSize;
        either destination may be null) and returns how many. Takes the lock briefly. */
    int copyRecentSamples (float* left, float* right, int numSamples) const noexcept;
};
