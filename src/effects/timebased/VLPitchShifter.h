#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** One channel of a delay-line pitch shifter: two read taps sweep through a
    short delay at a speed set by the pitch ratio, half a sweep apart, and a
    triangular envelope cross-fades them so that each tap is silent when it
    jumps back. The output mixes the shifted signal with the input. */
class VLPitchShifter
{
public:
    static constexpr int defaultMaxDelay = 5024;

    explicit VLPitchShifter (int maxDelaySamples = defaultMaxDelay);

    /** Prepares both lines for one channel (allocates only for a new layout) and clears them. */
    void prepare (double sampleRate, int blockSize);
    void clear();

    /** The tap speed, 1 minus the pitch ratio (0 keeps the pitch). */
    void setRate (float newRate) noexcept       { rate = newRate; }
    float getRate() const noexcept              { return rate; }

    /** The wet share of the output, 0..1. */
    void setMix (float newMix) noexcept         { mix = newMix; }
    float getMix() const noexcept               { return mix; }

    float tick (float input) noexcept;
    float getLastOutput() const noexcept        { return lastOutput; }

    float getDelay0() const noexcept            { return delay0; }
    float getDelay1() const noexcept            { return delay1; }

private:
    float wrapIntoSweep (float delay) const noexcept;

    float lastOutput = 0.0f;
    float mix = 0.5f;
    const int maxDelay;
    std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>, 2> lines;
    float delay0 = 12.0f, delay1;
    float env0 = 0.0f, env1 = 0.0f;
    float rate = 1.0f;
    const int delayLength;
    const int halfLength;
};
