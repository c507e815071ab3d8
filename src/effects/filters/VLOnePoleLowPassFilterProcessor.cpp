/*
 * Smooths up to two channels with a one-pole low-pass each, both held at the same cutoff. That
 * cutoff has a base, set by setCutoff from the effect setting or directly, and a ramp that
 * modulation steers away from the base. processRange reads the ramp for each sample and passes a
 * changed value to both filters. The limits depend on the rate, so prepareToPlay comes before the
 * cutoff is final.
 */
#include "effects/filters/VLOnePoleLowPassFilterProcessor.h"
#include "effects/filters/VLFilterLimits.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

namespace
{
constexpr float defaultCutoff = 22000.0f;
}

VLOnePoleLowPassFilterProcessor::VLOnePoleLowPassFilterProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    cutoffRamp.setCurrentAndTargetValue (cutoffBase);
    setEffectSetting (std::move (effectSetting));
}

VLOnePoleLowPassFilterProcessor::~VLOnePoleLowPassFilterProcessor() = default;

void VLOnePoleLowPassFilterProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    // The filters get the rate first because they clamp to half of it themselves. The limit set
    // below is lower, 22040 against 22050 Hz at 44.1 kHz, so their own upper clamp does not alter
    // a cutoff already limited here.
    for (auto& filter : filters)
        filter.setSampleRate (newSampleRate);

    maxCutoff = VLFilterLimits::maxCutoffFor (newSampleRate);
    cutoffRamp.reset ((int) std::floor (newSampleRate * VLFilterLimits::rampSeconds));

    // Take the setting's cutoff again against the new rate's limit.
    if (getWatchedSetting() != nullptr)
        markSettingChanged();

    applyPendingSettingChanges();
    // Covers the case of no setting, where the old base still has to be clamped to the new limit
    // and the filters brought in line.
    setCutoff (cutoffBase);
}

void VLOnePoleLowPassFilterProcessor::reset()
{
    // A glide under way goes on unless a pending setting replaces its cutoff.
    applyPendingSettingChanges();
}

void VLOnePoleLowPassFilterProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        // A node without "frequency" leaves -1; the one-pole kind has no default of its own there.
        settingCutoff.store (s->frequency == -1.0f ? defaultCutoff : s->frequency, std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLOnePoleLowPassFilterProcessor::applySettingChanges()
{
    setCutoff (settingCutoff.load (std::memory_order_relaxed));
}

void VLOnePoleLowPassFilterProcessor::setCutoff (float hz)
{
    cutoffBase = vlSafeClamp (hz, VLFilterLimits::minCutoff, maxCutoff);
    // Ramp and filters move together, so processRange finds them equal and computes no
    // coefficients until modulation sets another target.
    cutoffRamp.setCurrentAndTargetValue (cutoffBase);

    for (auto& filter : filters)
        filter.setCutoff (cutoffBase);
}

bool VLOnePoleLowPassFilterProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode,
                                                           int groupIndex, int position,
                                                           const int* tagIds, int tagCount) const
{
    return isAnyParameterTargeted (modulation, { VLBindingParameter::FX_FILTER_FREQUENCY },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLOnePoleLowPassFilterProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                                       int position, const int* tagIds, int tagCount)
{
    // Starts from the base, so the result does not depend on how far an earlier glide has got.
    const auto folded = (float) foldParameter (slice, cutoffBase, VLBindingParameter::FX_FILTER_FREQUENCY,
                                               levelCode, groupIndex, position, tagIds, tagCount);
    const auto target = vlSafeClamp (folded, VLFilterLimits::minCutoff, maxCutoff);

    if (target != cutoffRamp.getTargetValue())
        cutoffRamp.setTargetValue (target);
}

void VLOnePoleLowPassFilterProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled())
        return;

    // Channels after the second pass through unchanged; with a mono buffer the second filter keeps
    // its state.
    const auto channels = juce::jmin (buffer.getNumChannels(), 2);
    auto* const* channelData = buffer.getArrayOfWritePointers();

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const auto nextCutoff = (double) cutoffRamp.getNextValue();

        // The first filter can speak for both, since they are always given the same cutoff.
        if (nextCutoff != filters[0].cutoff)
            for (auto& filter : filters)
                filter.setCutoff (nextCutoff);

        for (int channel = 0; channel < channels; ++channel)
            channelData[channel][i] = filters[channel].processSample (channelData[channel][i]);
    }

    // A NaN or infinity in the input would otherwise stay in the filter for good.
    for (auto& filter : filters)
        if (! std::isfinite (filter.z))
            filter.z = 0.0;
}
