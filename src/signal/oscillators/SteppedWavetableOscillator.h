#pragma once

#include "signal/oscillators/VLOscillator.h"

#include <array>
#include <juce_audio_basics/juce_audio_basics.h>

/** Plays a bank of nine single-cycle tables of 1024 >> k samples (each plus a
    guard sample), picking for each pitch the largest table whose length does not
    exceed the period, so that high notes read shorter, smoother tables. The bank
    is not owned and must outlive the oscillator. */
class SteppedWavetableOscillator : public VLOscillator
{
public:
    static constexpr int numLevels = 9;
    using Bank = std::array<juce::AudioBuffer<float>, numLevels>;

    explicit SteppedWavetableOscillator (const Bank& bank);

    void setFrequency (float frequencyHz, float sampleRate) override;
    void reset() override;
    float getNextSample() override;
    void advance (int numSamples) override;

    int getCurrentLevel() const noexcept { return currentLevel; }
    int getTableLength() const noexcept { return tableLength; }
    float getPhase() const noexcept { return phase; }

    /** The level the scan picks for a period of the given number of samples. */
    static int chooseLevel (const Bank& bank, float periodInSamples) noexcept;

private:
    static int lengthOf (const Bank& bank, int level) noexcept;

    const Bank& bank;
    int tableLength;
    float phase = 0.0f;
    float increment = 0.0f;
    float lastFrequency = 0.0f;
    float lastSampleRate = 0.0f;
    int currentLevel = 0;
};
