/*
 * Shifts pitch by writing the input to two delay lines and reading them at moving delays,
 * cross-faded and then mixed with the input.
 */
#include "effects/timebased/VLPitchShifter.h"

#include <cmath>

namespace
{
// Taps keep this many samples away from both ends of the line.
constexpr float margin = 12.0f;
}

// The floor of 48 samples keeps delayLength at 24 or more, so wrapping has a positive step. The
// default 5024 gives a sweep of 5000 and a half of 2500.
VLPitchShifter::VLPitchShifter (int maxDelaySamples)
    : maxDelay (juce::jmax (4 * (int) margin, maxDelaySamples)),
      lines { juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> (maxDelay),
              juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> (maxDelay) },
      delay1 ((float) maxDelay / 2.0f),
      delayLength (maxDelay - 2 * (int) margin),
      halfLength (delayLength / 2)
{
    prepare (44100.0, 512);
}

void VLPitchShifter::prepare (double sampleRate, int blockSize)
{
    for (auto& line : lines)
        line.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, blockSize), 1 });
}

void VLPitchShifter::clear()
{
    for (auto& line : lines)
        line.reset();
}

float VLPitchShifter::wrapIntoSweep (float delay) const noexcept
{
    while (delay > (float) maxDelay - margin)
        delay -= (float) delayLength;

    while (delay < margin)
        delay += (float) delayLength;

    return delay;
}

// Each tap has its own line because popSample advances that line's read position. At delay0 = 2488
// with default sizes, env1 is 0 and tap 0 carries the whole shifted signal.
float VLPitchShifter::tick (float input) noexcept
{
    delay0 = wrapIntoSweep (delay0 + rate);
    delay1 = wrapIntoSweep (delay0 + (float) halfLength);

    env1 = std::abs ((delay0 - (float) halfLength + margin) / ((float) halfLength + margin));
    env0 = 1.0f - env1;

    for (auto& line : lines)
        line.pushSample (0, input);

    const auto shifted = env0 * lines[0].popSample (0, delay0) + env1 * lines[1].popSample (0, delay1);
    lastOutput = shifted * mix + (1.0f - mix) * input;
    return lastOutput;
}
