/*
 * Reduces the resolution and the rate of up to two channels and blends the result with the input.
 * Setting values travel in two steps: updateFromEffectSetting clamps them into atomics, and
 * applySettingChanges copies them into the base and working values. Modulation then recomputes the
 * working values from the bases, and processRange uses whatever is current. Each channel's held
 * sample and counter carry over between ranges, so a hold may span several calls until reset
 * clears it.
 */
#include "effects/distortion/VLBitCrusherProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

VLBitCrusherProcessor::VLBitCrusherProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    setEffectSetting (std::move (effectSetting));
}

VLBitCrusherProcessor::~VLBitCrusherProcessor() = default;

void VLBitCrusherProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // Unusable values are ignored and leave the gate and the channels as they were.
    if (newSampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    gate.prepare (newSampleRate);
    reset();
}

void VLBitCrusherProcessor::reset()
{
    // Pending settings come first, so the cleared channels start out with the current depth and
    // reduction.
    applyPendingSettingChanges();

    // The hold phase restarts too, so a note renders the same whatever came before.
    for (auto& channel : channels)
    {
        // With both at 0, the output's crushed part is silent until the first capture: at a
        // reduction of 4 that is the fourth sample.
        channel.held = 0.0f;
        channel.counter = 0.0f;
    }

    gate.reset();
}

void VLBitCrusherProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingMix.store (vlSafeClamp (s->mix, 0.0f, 1.0f), std::memory_order_relaxed);
        settingBitDepth.store (vlSafeClamp (s->bitDepth, minBitDepth, maxBitDepth), std::memory_order_relaxed);
        settingReduction.store (vlSafeClamp (s->sampleRateReduction, minReduction, maxReduction), std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLBitCrusherProcessor::applySettingChanges()
{
    // The base stays at the setting while mix may be modulated away from it. Replacing both here
    // drops any earlier modulation, and the channels below do the same.
    mixBase = mix = settingMix.load (std::memory_order_relaxed);
    bitDepthBase = settingBitDepth.load (std::memory_order_relaxed);
    reductionBase = settingReduction.load (std::memory_order_relaxed);

    for (auto& channel : channels)
    {
        channel.bitDepth = bitDepthBase;
        channel.reduction = reductionBase;
    }
}

bool VLBitCrusherProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                                 int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    // Must name the same parameters that applyModulation folds.
    return isAnyParameterTargeted (modulation, { FX_MIX, FX_BIT_DEPTH, FX_SAMPLE_RATE_REDUCTION },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLBitCrusherProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                             int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    // Starts from the base each time, so repeated calls do not pile one modulation on top of
    // another.
    const auto fold = [&] (float base, int parameterId)
    {
        return (float) foldParameter (slice, base, parameterId, levelCode, groupIndex, position, tagIds, tagCount);
    };

    if (const auto newMix = fold (mixBase, FX_MIX); newMix != mix)
        mix = vlSafeClamp (newMix, 0.0f, 1.0f);

    // Channel 0 can stand for both in the comparison, because every write sets the two channels
    // alike.
    if (const auto newBitDepth = fold (bitDepthBase, FX_BIT_DEPTH); newBitDepth != channels[0].bitDepth)
        for (auto& channel : channels)
            channel.bitDepth = vlSafeClamp (newBitDepth, minBitDepth, maxBitDepth);

    if (const auto newReduction = fold (reductionBase, FX_SAMPLE_RATE_REDUCTION); newReduction != channels[0].reduction)
        for (auto& channel : channels)
            channel.reduction = vlSafeClamp (newReduction, minReduction, maxReduction);
}

void VLBitCrusherProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled() || numSamples <= 0)
        return;

    if (isDisabledWhenNotInUse() && mix < neutralMix)
        return;

    // A range the gate turns down is left untouched, and endRange is called only for ranges that
    // were processed.
    if (! gate.beginRange (buffer, startSample, numSamples))
        return;

    const auto numCrushed = juce::jmin (buffer.getNumChannels(), (int) channels.size());

    for (int channel = 0; channel < numCrushed; ++channel)
        crushChannel (channels[(size_t) channel], buffer.getWritePointer (channel, startSample), numSamples);

    gate.endRange (buffer, startSample, numSamples);
}

void VLBitCrusherProcessor::crushChannel (ChannelState& state, float* samples, int numSamples) const noexcept
{
    // Steps per unit of amplitude, with one bit spent on the sign. At 3 bits there are 4, so 0.3
    // becomes 1.2, rounds to 1 and comes out as 0.25. Fractional depths work as well: 2.5 bits
    // give about 2.83 steps.
    const auto steps = std::exp2 (state.bitDepth - 1.0f);
    const auto dryGain = 1.0f - mix;

    for (int i = 0; i < numSamples; ++i)
    {
        // A NaN or infinity would stay in the held value for the whole hold; it reads as silence.
        const auto dry = std::isfinite (samples[i]) ? samples[i] : 0.0f;

        state.counter += 1.0f;

        if (state.counter >= state.reduction)
        {
            // Subtracting instead of zeroing keeps the fraction. At a reduction of 1.5 the counter
            // captures on samples 2, 3, 5 and 6, two out of every three. At 1 it captures every
            // sample.
            state.counter -= state.reduction;
            state.held = std::round (steps * dry) / steps;   // halves round away from zero
        }

        // Uses the cleaned dry value, so a non-finite input does not reach the output through the
        // dry part either.
        samples[i] = state.held * mix + dry * dryGain;
    }
}
