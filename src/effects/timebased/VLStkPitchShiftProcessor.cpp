/*
 * Shifts the pitch of up to two channels in place, using a separate delay-line shifter for each.
 * The setting's semitones and mix pass through atomics into base values, and modulation derives
 * the current values from those bases. processRange turns semitones into a tap rate when they
 * change, hands over the mix, then ticks the shifters sample by sample. prepareToPlay fixes how
 * many channels are processed.
 */
#include "effects/timebased/VLStkPitchShiftProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "effects/timebased/VLStkGuard.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

namespace
{
constexpr float silent = 0.00001f;
constexpr int shifterBlockSize = 512;
}

VLStkPitchShiftProcessor::VLStkPitchShiftProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    for (auto& shifter : shifters)
        shifter = std::make_unique<VLPitchShifter>();

    setEffectSetting (std::move (effectSetting));
}

VLStkPitchShiftProcessor::~VLStkPitchShiftProcessor() = default;

void VLStkPitchShiftProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (! (newSampleRate > 0.0) || maximumBlockSize < 1)
        return;

    applyPendingSettingChanges();

    const auto inputs = getNumChannels();
    // Mono stays mono when the effect has no tail; other layouts get two outputs. hasNoTail
    // returns true in this class, so one input gives one output unless a subclass overrides it.
    const auto outputs = inputs == 1 && hasNoTail() ? 1 : 2;

    if (newSampleRate == preparedSampleRate && maximumBlockSize == preparedBlockSize && outputs == numOutputs)
    {
        reset();
        return;
    }

    setPlayConfigDetails (inputs, outputs, newSampleRate, maximumBlockSize);
    numOutputs = outputs;
    preparedSampleRate = newSampleRate;
    preparedBlockSize = maximumBlockSize;

    VLStkGuard::setSampleRate (newSampleRate);

    for (auto& shifter : shifters)
    {
        shifter->prepare (newSampleRate, shifterBlockSize);
        shifter->clear();
    }
}

void VLStkPitchShiftProcessor::reset()
{
    applyPendingSettingChanges();

    // Empties the delay lines but leaves tap positions and rates alone, so lastSemitones still
    // describes the shifters and needs no invalidating.
    for (auto& shifter : shifters)
        shifter->clear();
}

void VLStkPitchShiftProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingSemitones.store (vlSafeClamp (s->pitchShift, -maxSemitones, maxSemitones), std::memory_order_relaxed);
        settingMix.store (vlSafeClamp (s->mix, 0.0f, 1.0f), std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLStkPitchShiftProcessor::applySettingChanges()
{
    // Current and base values are both overwritten, so a parameter without modulation follows the
    // setting; modulation folds from the new base at its next call.
    semitones = semitonesBase = settingSemitones.load (std::memory_order_relaxed);
    mix = mixBase = settingMix.load (std::memory_order_relaxed);
}

bool VLStkPitchShiftProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                                    int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    return isAnyParameterTargeted (modulation, { FX_MIX, FX_PITCH_SHIFT }, levelCode, groupIndex, position, tagIds, tagCount);
}

void VLStkPitchShiftProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                                int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    mix = vlSafeClamp ((float) foldParameter (slice, mixBase, FX_MIX, levelCode, groupIndex, position, tagIds, tagCount),
                       0.0f, 1.0f);
    semitones = vlSafeClamp ((float) foldParameter (slice, semitonesBase, FX_PITCH_SHIFT, levelCode, groupIndex,
                                                    position, tagIds, tagCount),
                             -maxSemitones, maxSemitones);
}

void VLStkPitchShiftProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // With isDisabledWhenNotInUse, a mix below the threshold skips the shifters altogether: the
    // buffer passes unchanged and the lines receive no input meanwhile.
    if (! isEnabled() || (isDisabledWhenNotInUse() && mix < silent) || shifters[0] == nullptr || shifters[1] == nullptr)
        return;

    const juce::ScopedNoDenormals noDenormals;

    if (semitones != lastSemitones)
    {
        // The rate is how far the delay moves per sample. +12 semitones give a ratio of 2 and a
        // rate of -1, so the delay shrinks and reading runs at double speed; -12 give 0.5 and 0.5.
        const auto ratio = std::pow (2.0f, semitones / 12.0f);
        const auto rate = ratio == 1.0f ? 0.0f : 1.0f - ratio;

        for (auto& shifter : shifters)
            shifter->setRate (rate);

        lastSemitones = semitones;
    }

    for (auto& shifter : shifters)
        shifter->setMix (vlSafeClamp (mix, 0.0f, 1.0f));

    // Only the channels the buffer has, however many the play configuration declares.
    const auto channels = juce::jmin (numOutputs, buffer.getNumChannels());

    for (int channel = 0; channel < channels; ++channel)
    {
        auto& shifter = *shifters[channel == 0 ? 0 : 1];
        auto* samples = buffer.getWritePointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = shifter.tick (samples[i]);
    }
}
