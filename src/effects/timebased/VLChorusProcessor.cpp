/*
 * Runs each of up to two channels through its own chorus, sample by sample. Two sets of values are
 * kept: bases, which come from the setting, and applied values, which record what the choruses
 * were last given. Settings and modulation both go through handToChoruses, which passes on only
 * what differs from the applied set. A new sample rate replaces the choruses, and build then gives
 * the new pair the applied values.
 */
#include "effects/timebased/VLChorusProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

namespace
{
constexpr float silent = 0.00001f;
}

VLChorusProcessor::VLChorusProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    // The choruses must exist before the setting is attached, since handToChoruses and reset use
    // both pointers without a check.
    build (builtSampleRate);
    setEffectSetting (std::move (effectSetting));
}

VLChorusProcessor::~VLChorusProcessor() = default;

void VLChorusProcessor::build (double sampleRate)
{
    const std::scoped_lock lock (VLStkGuard::getLock());

    // The old choruses go first, under the same lock, so that a rate change
    // of another thread never meets a half-built pair.
    for (auto& chorus : choruses)
    {
        chorus.reset();
        // The base delay is passed in samples: 0.02 s at 48000 Hz is 960.
        chorus = VLStkChorus::create (sampleRate, baseDelaySeconds * sampleRate);
    }

    // Set before the modulation frequency below, because STK derives an oscillator's step from its
    // global sample rate.
    VLStkGuard::setSampleRate (sampleRate);
    builtSampleRate = sampleRate;

    // New choruses know nothing of earlier values, and handToChoruses would skip those that match
    // the applied set, so all three are given here. Using applied rather than base values keeps
    // current modulation across a rebuild.
    for (auto& chorus : choruses)
    {
        chorus->setModDepth (appliedDepth);
        chorus->setModulationFrequency (appliedRate);
        chorus->setEffectMix (appliedMix);
    }
}

void VLChorusProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (! (newSampleRate > 0.0) || maximumBlockSize <= 0)
        return;

    // Runs ahead of build, so that pending settings are already in the applied values the new
    // choruses receive.
    applyPendingSettingChanges();
    gate.prepare (newSampleRate);

    if (newSampleRate != builtSampleRate)
        build (newSampleRate);
}

void VLChorusProcessor::reset()
{
    applyPendingSettingChanges();

    for (auto& chorus : choruses)
        chorus->clear();

    gate.reset();
}

void VLChorusProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        // Values are limited before they are parked, so the bases applySettingChanges loads are
        // already in range.
        settingMix.store (vlSafeClamp (s->mix, 0.0f, 1.0f), std::memory_order_relaxed);
        settingDepth.store (vlSafeClamp (s->modDepth, 0.0f, 1.0f), std::memory_order_relaxed);
        settingRate.store (vlSafeClamp (s->modRate, 0.0f, maxModRate), std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLChorusProcessor::applySettingChanges()
{
    mix = settingMix.load (std::memory_order_relaxed);
    modDepth = settingDepth.load (std::memory_order_relaxed);
    modRate = settingRate.load (std::memory_order_relaxed);
    // Replaces modulated values with the bases until the next applyModulation.
    handToChoruses (mix, modDepth, modRate);
}

void VLChorusProcessor::handToChoruses (float newMix, float newDepth, float newRate)
{
    for (auto& chorus : choruses)
    {
        if (newMix != appliedMix)
            chorus->setEffectMix (newMix);

        if (newDepth != appliedDepth)
            chorus->setModDepth (newDepth);

        if (newRate != appliedRate)
            chorus->setModulationFrequency (newRate);
    }

    // Updated only after the loop; doing it inside would make the second chorus look up to date
    // and miss the change.
    appliedMix = newMix;
    appliedDepth = newDepth;
    appliedRate = newRate;
}

bool VLChorusProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                             int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    // Must name the same parameters that applyModulation folds.
    return isAnyParameterTargeted (modulation, { FX_MIX, FX_MOD_DEPTH, FX_MOD_RATE },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLChorusProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                         int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    auto fold = [&] (float base, int parameter)
    {
        // Starts from the base, not from the applied value, so repeated calls do not accumulate.
        return (float) foldParameter (slice, base, parameter, levelCode, groupIndex, position, tagIds, tagCount);
    };

    // A result back at its base hands the base over again, so a modulator
    // that returns to rest leaves no stale value in the choruses.
    handToChoruses (vlSafeClamp (fold (mix, FX_MIX), 0.0f, 1.0f),
                    vlSafeClamp (fold (modDepth, FX_MOD_DEPTH), 0.0f, 1.0f),
                    vlSafeClamp (fold (modRate, FX_MOD_RATE), 0.0f, maxModRate));
}

void VLChorusProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Looks at the base mix; modulation changes only the applied one. Returning here also leaves
    // the gate untouched.
    if (! isEnabled() || (isDisabledWhenNotInUse() && mix < silent))
        return;

    if (! gate.beginRange (buffer, startSample, numSamples))
        return;

    // The array holds two choruses, so channels beyond the second pass through unchanged.
    const auto channels = juce::jmin ((int) choruses.size(), getNumChannelsToProcess (buffer));

    for (int channel = 0; channel < channels; ++channel)
    {
        auto& chorus = *choruses[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel, startSample);

        // Each chorus is fed by a single channel, which keeps left and right out of each other's
        // delay lines.
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float) chorus.tick (samples[i], (unsigned int) channel);
    }

    gate.endRange (buffer, startSample, numSamples);
}
