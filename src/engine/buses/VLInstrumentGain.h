#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class VLModulationData;

/** The last step of a block: the instrument's volume, moved by modulation aimed at
    the instrument's amp volume, applied to every output channel.

    A new volume ramps linearly over 64 samples from wherever the gain stands. A
    steady, unmodulated volume costs one multiply of the whole buffer; the
    per-sample path runs only while a ramp or a modulation is active. Audio thread;
    allocates nothing. */
class VLInstrumentGain
{
public:
    static constexpr int rampLength = 64;

    /** Gain 1.0, no ramp. */
    void reset (float gain = 1.0f) noexcept;

    /** Multiplies numSamples of every channel by the gain for the given volume. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, float volume,
                  const std::shared_ptr<VLModulationData>& modulation) noexcept;

    float getCurrentValue() const noexcept  { return current; }
    float getTargetValue() const noexcept   { return target; }

    /** Equal within float precision: relative tolerance one float epsilon, absolute
        tolerance the smallest normal float. */
    static bool approximatelyEqual (float a, float b) noexcept;

private:
    static bool isVolumeModulated (const std::shared_ptr<VLModulationData>& modulation) noexcept;
    static float applyModulation (float volume, const VLModulationData& modulation) noexcept;

    void setTarget (float newTarget) noexcept;
    float getNextValue() noexcept;

    float current = 1.0f, target = 1.0f, step = 0.0f;
    int stepsLeft = 0;
};
