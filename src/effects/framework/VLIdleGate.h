#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Puts an effect to sleep after one second of silent input and silent output,
    and wakes it at the first non-silent input sample.

    Use: call beginRange before the effect's work; skip the work when it
    returns false; otherwise run the work and call endRange.
*/
class VLIdleGate
{
public:
    static constexpr float silenceThreshold = 0.00001f;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    /** Counts the input range; false means the effect sleeps and must leave the range as it is. */
    bool beginRange (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Counts the output range and falls asleep once both counts reach one second. */
    void endRange (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    bool isAsleep() const noexcept { return asleep; }

    static bool isSilent (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

private:
    double sampleRate = 44100.0;
    int oneSecondInSamples = 44100;
    int silentInputCount = 0;
    int silentOutputCount = 0;
    bool asleep = false;
};
