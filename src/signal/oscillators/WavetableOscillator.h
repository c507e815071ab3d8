#pragma once

#include "signal/oscillators/VLOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Plays one single-cycle table (length L plus a guard sample repeating the first)
    with linear interpolation. Used for sine notes and sine LFOs over the shared
    sine table; the table is not owned and must outlive the oscillator. */
class WavetableOscillator : public VLOscillator
{
public:
    explicit WavetableOscillator (const juce::AudioBuffer<float>& table);

    void setFrequency (float frequencyHz, float sampleRate) override;
    void reset() override;
    float getNextSample() override;
    void advance (int numSamples) override;

    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }

private:
    const float* table;
    int tableLength;
    float phase = 0.0f;
    float increment = 0.0f;
};
