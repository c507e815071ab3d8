/*
 * Measures how long an effect's input and output have stayed quiet, so its caller can skip the
 * work. beginRange scans the input and endRange the output, both through isSilent. The counts and
 * the asleep flag carry over between calls, so ranges must arrive in stream order.
 */
#include "effects/framework/VLIdleGate.h"

#include <cmath>
#include <limits>

namespace
{
// Counts stop short of overflow; anything past one second only needs to stay "enough".
int addCapped (int count, int numSamples) noexcept
{
    // With numSamples 512 the limit is 2147483135, and a count above it becomes 2147483647.
    // Comparing before adding matters, because the sum itself could overflow.
    const auto limit = std::numeric_limits<int>::max() - numSamples;
    return count > limit ? std::numeric_limits<int>::max() : count + numSamples;
}
} // namespace

void VLIdleGate::prepare (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
    {
        sampleRate = newSampleRate;
        oneSecondInSamples = (int) newSampleRate;
    }

    reset();
}

void VLIdleGate::reset() noexcept
{
    silentInputCount = 0;
    silentOutputCount = 0;
    asleep = false;
}

bool VLIdleGate::isSilent (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0)
        return true;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel, startSample);

        // The comparison is negated so that NaN, which fails every comparison, counts as sound and
        // keeps the effect awake.
        for (int i = 0; i < numSamples; ++i)
            if (! (std::abs (samples[i]) <= silenceThreshold))
                return false;
    }

    return true;
}

bool VLIdleGate::beginRange (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto inputSilent = isSilent (buffer, startSample, numSamples);

    if (inputSilent)
    {
        silentInputCount = addCapped (silentInputCount, numSamples);
    }
    else
    {
        silentInputCount = 0;
        asleep = false;
    }

    return ! (asleep && inputSilent);
}

void VLIdleGate::endRange (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (isSilent (buffer, startSample, numSamples))
        silentOutputCount = addCapped (silentOutputCount, numSamples);
    else
        silentOutputCount = 0;

    // Quiet input alone is not enough: a tail still ringing in the output would be cut off.
    if (silentInputCount >= oneSecondInSamples && silentOutputCount >= oneSecondInSamples)
        asleep = true;
}
