/*
 * Runs a reverb over part of an audio buffer, with settings and modulation reaching it by separate
 * paths. updateFromEffectSetting parks clamped values in atomics and marks a change;
 * applySettingChanges later copies them into the base fields. applyModulation folds from those
 * bases without altering them. Both paths end in handToReverb, and processRange then runs gate,
 * reverb and output gain in that order.
 */
#include "effects/spatial/VLReverbProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

namespace
{
// As a level, 0.00001 is -100 dB.
constexpr float silent = 0.00001f;

float unitRange (float value) noexcept
{
    return vlSafeClamp (value, 0.0f, 1.0f);
}
} // namespace

VLReverbProcessor::VLReverbProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    // About 0.501. juce::Reverb scales its dry level by 2, so the dry path ends at roughly 2 *
    // 0.501 = 1.002.
    outputGain.setGainLinear ((float) std::pow (10.0, -0.3));
    outputGain.setRampDurationSeconds (0.0);
    setEffectSetting (std::move (effectSetting));
    // juce::Reverb starts with parameters of its own, among them a dry level of 0.4, so these
    // values must be handed over even when the setting changes nothing.
    handToReverb (roomSize, damping, wetLevel);
}

VLReverbProcessor::~VLReverbProcessor() = default;

juce::Reverb::Parameters VLReverbProcessor::makeParameters (float roomSize, float damping, float wetLevel) noexcept
{
    juce::Reverb::Parameters parameters;
    parameters.roomSize = roomSize;
    parameters.damping = damping;
    parameters.wetLevel = wetLevel;
    parameters.dryLevel = dryLevel;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    return parameters;
}

void VLReverbProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // Written as a negation so that a NaN rate is refused as well.
    if (! (newSampleRate > 0.0) || maximumBlockSize <= 0)
        return;

    // Taken here because the path for a new set-up below does not go through reset(), which would
    // otherwise pick the changes up.
    applyPendingSettingChanges();

    if (newSampleRate == preparedSampleRate && maximumBlockSize == preparedBlockSize)
    {
        reset();
        return;
    }

    reverb.setSampleRate (newSampleRate);
    outputGain.prepare ({ newSampleRate, (juce::uint32) maximumBlockSize, 2 });
    outputGain.reset();
    gate.prepare (newSampleRate);
    preparedSampleRate = newSampleRate;
    preparedBlockSize = maximumBlockSize;
}

void VLReverbProcessor::reset()
{
    applyPendingSettingChanges();
    reverb.reset();
    outputGain.reset();
    gate.reset();
}

void VLReverbProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingRoomSize.store (unitRange (s->roomSize), std::memory_order_relaxed);
        settingWetLevel.store (unitRange (s->wetLevel), std::memory_order_relaxed);
        settingDamping.store (unitRange (s->damping), std::memory_order_relaxed);
    }

    // Marked after the stores; an earlier mark could be consumed while the old values were still
    // in place.
    markSettingChanged();
}

void VLReverbProcessor::applySettingChanges()
{
    roomSize = settingRoomSize.load (std::memory_order_relaxed);
    wetLevel = settingWetLevel.load (std::memory_order_relaxed);
    damping = settingDamping.load (std::memory_order_relaxed);
    handToReverb (roomSize, damping, wetLevel);
}

void VLReverbProcessor::handToReverb (float newRoomSize, float newDamping, float newWetLevel)
{
    const auto& held = reverb.getParameters();

    // Checks the fixed dry level, width and freeze mode too, so the first call replaces the
    // reverb's own defaults even if the other three values happen to match.
    if (held.roomSize != newRoomSize || held.damping != newDamping || held.wetLevel != newWetLevel
         || held.dryLevel != dryLevel || held.width != 1.0f || held.freezeMode != 0.0f)
        reverb.setParameters (makeParameters (newRoomSize, newDamping, newWetLevel));
}

bool VLReverbProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                             int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    // These are the parameters applyModulation folds. One added there must be added here, or
    // modulation of it alone would not be reported.
    return isAnyParameterTargeted (modulation, { FX_REVERB_WET_LEVEL, FX_REVERB_ROOM_SIZE, FX_REVERB_DAMPING },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLReverbProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                         int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    gate.reset();

    auto fold = [&] (float base, int parameter)
    {
        // Folding starts from the base on each call, so results do not pile up; one of 1.3 is held
        // to 1.
        return unitRange ((float) foldParameter (slice, base, parameter, levelCode, groupIndex, position, tagIds, tagCount));
    };

    // Compared with what the reverb holds, so a result back at its base is handed over too.
    handToReverb (fold (roomSize, FX_REVERB_ROOM_SIZE), fold (damping, FX_REVERB_DAMPING), fold (wetLevel, FX_REVERB_WET_LEVEL));
}

void VLReverbProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Tests the base wet level, not the modulated one, which lives only in the reverb.
    if (! isEnabled() || (isDisabledWhenNotInUse() && wetLevel < silent))
        return;

    if (! gate.beginRange (buffer, startSample, numSamples))
        return;

    if (buffer.getNumChannels() == 1)
        reverb.processMono (buffer.getWritePointer (0, startSample), numSamples);
    else if (buffer.getNumChannels() == 2)
        reverb.processStereo (buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample), numSamples);

    // The gain works on a sub-block, so samples outside the requested range keep their level.
    juce::dsp::AudioBlock<float> block (buffer);
    auto range = block.getSubBlock ((size_t) startSample, (size_t) numSamples);
    outputGain.process (juce::dsp::ProcessContextReplacing<float> (range));

    gate.endRange (buffer, startSample, numSamples);
}
