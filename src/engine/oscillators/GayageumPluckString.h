#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** A plucked string: a circular delay line read with four-point Lagrange interpolation, a
    two-tap loss filter and a loop gain, excited by a short burst that blends a triangle pulse
    with decaying noise. Lives entirely inside the object, so it never allocates.
*/
class GayageumPluckString
{
public:
    static constexpr int bufferSize = 4096;
    static constexpr int excitationLength = 128;

    GayageumPluckString();

    void setSampleRate (double newSampleRate) noexcept;

    /** Ignored for frequencies at or above Nyquist, at or below 0, or not a number. */
    void setFrequency (float newFrequency) noexcept;

    /** 0 is a bright, long-ringing string, 1 a dull one. Uses the frequency stored now. */
    void setDamping (float damping) noexcept;

    /** 0 plucks with a pure triangle pulse, 1 with pure noise. */
    void setNoiseMix (float mix) noexcept;

    /** Fills the excitation burst for the given velocity (0..1) and starts the string. */
    void excite (float velocity) noexcept;

    float process (float input) noexcept;
    void reset() noexcept;

    /** The burst noise comes from this object's own generator, never a shared, locked one. */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    float getDelay() const noexcept { return delay; }
    float getTargetDelay() const noexcept { return targetDelay; }
    float getDampingCoefficient() const noexcept { return dampingCoefficient; }
    float getLoopGain() const noexcept { return loopGain; }
    float getNoiseMix() const noexcept { return noiseMix; }
    bool isActive() const noexcept { return active; }
    const std::array<float, excitationLength>& getExcitation() const noexcept { return excitation; }

    /** The number of burst samples the given target delay excites (the rest of the burst is 0). */
    static int burstLengthFor (float delayInSamples) noexcept;

private:
    void updateLossFilterDelay() noexcept;

    std::array<float, bufferSize> buffer {};
    int writeIndex = 0;
    float delay = 100.0f;
    float targetDelay = 100.0f;
    float lastTap = 0.0f;
    float dampingCoefficient = 0.5f;
    float loopGain = 0.99f;
    float lossFilterDelay = 0.0f;

    std::array<float, excitationLength> excitation {};
    int excitationIndex = 0;
    bool exciting = false;

    float frequency = 220.0f;
    float noiseMix = 0.5f;
    double sampleRate = 44100.0;

    bool active = false;
    float energy = 0.0f;

    juce::Random random;
};
