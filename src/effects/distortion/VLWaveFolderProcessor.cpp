/*
 * Folds peaks that pass a threshold back towards zero, with an optional drive in front.
 * updateFromEffectSetting clamps the settings into atomics, applySettingChanges takes over the
 * ones that changed, and applyModulation recalculates drive and threshold from their bases.
 * processRange then runs each sample through fold. No audio state is kept between samples, so
 * splitting a block into ranges does not alter the result.
 */
#include "effects/distortion/VLWaveFolderProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

VLWaveFolderProcessor::VLWaveFolderProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    setEffectSetting (std::move (effectSetting));
}

VLWaveFolderProcessor::~VLWaveFolderProcessor() = default;

void VLWaveFolderProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate > 0.0 && maximumBlockSize > 0)
        sampleRate = newSampleRate;
}

void VLWaveFolderProcessor::updateFromEffectSetting()
{
    // Without a setting the stored values stay as they are, though the change is still flagged.
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingDrive.store (vlSafeClamp (s->drive, minDrive, maxDrive), std::memory_order_relaxed);
        settingThreshold.store (vlSafeClamp (s->threshold, minThreshold, maxThreshold), std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLWaveFolderProcessor::applySettingChanges()
{
    // An unchanged setting leaves a modulated value in place.
    if (const auto newDrive = settingDrive.load (std::memory_order_relaxed); newDrive != driveBase)
        driveBase = drive = newDrive;

    // Compared with the base and not with threshold, which modulation may have moved; otherwise
    // each pass would undo the modulation.
    if (const auto newThreshold = settingThreshold.load (std::memory_order_relaxed); newThreshold != thresholdBase)
        thresholdBase = threshold = newThreshold;
}

bool VLWaveFolderProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                                 int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    // Keep this list equal to the parameters folded in applyModulation.
    return isAnyParameterTargeted (modulation, { FX_DRIVE, FX_THRESHOLD }, levelCode, groupIndex, position, tagIds, tagCount);
}

void VLWaveFolderProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                             int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    // Modulated values go unclamped; only a non-finite result, which would
    // turn every sample into NaN, is refused.
    const auto newDrive = (float) foldParameter (slice, driveBase, FX_DRIVE, levelCode, groupIndex, position, tagIds, tagCount);
    const auto newThreshold = (float) foldParameter (slice, thresholdBase, FX_THRESHOLD, levelCode, groupIndex, position, tagIds, tagCount);

    // A refused result keeps the value in use, which may be an earlier modulated one and not the
    // base. Drive and threshold are checked separately, so one can change without the other.
    if (std::isfinite (newDrive))
        drive = newDrive;

    if (std::isfinite (newThreshold))
        threshold = newThreshold;
}

float VLWaveFolderProcessor::fold (float x, float driveToUse, float thresholdToUse) noexcept
{
    // A drive of 1 or less is not applied at all, so the division at the end never meets 0.
    const auto driven = driveToUse > 1.0f;
    auto v = driven ? x * driveToUse : x;

    // Reflects once at the threshold: 0.8 with a drive of 2 becomes 1.6, folds at 1 to 0.4 and
    // returns as 0.2. There is no second reflection: 0.9 with a drive of 4 goes from 3.6 to -1.6
    // and returns as -0.4.
    if (v > thresholdToUse)
        v = 2.0f * thresholdToUse - v;
    else if (v < -thresholdToUse)
        v = -2.0f * thresholdToUse - v;

    // Takes the drive out again, so samples that stay under the threshold keep their level.
    return driven ? v / driveToUse : v;
}

void VLWaveFolderProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled())
        return;

    const auto channels = getNumChannelsToProcess (buffer);

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = fold (samples[i], drive, threshold);
    }
}
