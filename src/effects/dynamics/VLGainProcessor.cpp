/*
 * Multiplies the audio by a gain that glides towards its target. A setting's level passes through
 * an atomic into the base level and the ramp, while modulation moves only the ramp's target and
 * leaves the base alone. Processing follows whichever target was set last.
 */
#include "effects/dynamics/VLGainProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

namespace
{
constexpr double rampSeconds = 0.02;
}

VLGainProcessor::VLGainProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    setEffectSetting (std::move (effectSetting));
}

VLGainProcessor::~VLGainProcessor() = default;

void VLGainProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    sampleRate = newSampleRate;
    reset();
}

void VLGainProcessor::reset()
{
    // Taken over first, so that the jump below lands on the newest level.
    applyPendingSettingChanges();
    // The ramp length follows the rate: 20 ms at 48000 Hz are 960 steps.
    gain.reset (sampleRate, rampSeconds);
    // Jumps without a glide. A level still at its negative start value plays as unity.
    gain.setCurrentAndTargetValue (level < 0.0f ? 1.0f : level);
}

void VLGainProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingLevel.store (vlSafeClamp (s->level, minLevel, maxLevel), std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLGainProcessor::applySettingChanges()
{
    const auto newLevel = settingLevel.load (std::memory_order_relaxed);

    // The negative start value is no level and would flip the polarity as a factor. Comparing with
    // the base lets an unchanged setting leave a modulated target in place.
    if (newLevel >= 0.0f && newLevel != level)
    {
        gain.setTargetValue (newLevel);
        level = newLevel;
    }
}

bool VLGainProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                           int position, const int* tagIds, int tagCount) const
{
    return isAnyParameterTargeted (modulation, { VLBindingParameter::LEVEL }, levelCode, groupIndex, position, tagIds, tagCount);
}

void VLGainProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                       int position, const int* tagIds, int tagCount)
{
    const auto folded = (float) foldParameter (slice, juce::jmax (0.0f, level), VLBindingParameter::LEVEL,
                                               levelCode, groupIndex, position, tagIds, tagCount);
    // The result is held to the setting's own range, so a fold that yields 10 plays as 8.
    const auto target = vlSafeClamp (folded, minLevel, maxLevel);

    if (target != gain.getTargetValue())
        gain.setTargetValue (target);
}

void VLGainProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled())
        return;

    const auto channels = getNumChannelsToProcess (buffer);
    auto* const* channelData = buffer.getArrayOfWritePointers();

    // With no glide running, a whole channel can be multiplied at once, and a gain of 1 needs no
    // work.
    if (! gain.isSmoothing())
    {
        const auto g = gain.getTargetValue();

        if (g != 1.0f)
            for (int channel = 0; channel < channels; ++channel)
                juce::FloatVectorOperations::multiply (channelData[channel] + startSample, g, numSamples);

        return;
    }

    // One ramp step serves all channels of a sample, which keeps their gains equal during a glide.
    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const auto g = gain.getNextValue();

        for (int channel = 0; channel < channels; ++channel)
            channelData[channel][i] *= g;
    }
}
