/*
 * Runs an effect's DSP over a buffer, whole or in short slices with modulation, and carries
 * setting changes over to the processing thread. effectSettingChanged has the subclass publish new
 * values, and applyPendingSettingChanges consumes the pending flag before processRange runs. The
 * static helpers match modulation values to the effect's parameters by binding type, level, group,
 * position and tags.
 */
#include "effects/framework/VLModulatableProcessorBase.h"

VLModulatableProcessorBase::VLModulatableProcessorBase() = default;

VLModulatableProcessorBase::~VLModulatableProcessorBase()
{
    // The setting is shared and may outlive this object, so it must not be left holding a
    // destroyed listener.
    if (setting != nullptr)
        setting->removeListener (this);
}

void VLModulatableProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Comes before the enabled test, so a disabled effect still takes over new values on this
    // path.
    applyPendingSettingChanges();

    if (isEnabled())
        processRange (buffer, 0, buffer.getNumSamples());
}

void VLModulatableProcessorBase::processBlockWithModulation (juce::AudioBuffer<float>& buffer,
                                                             juce::MidiBuffer&,
                                                             const std::shared_ptr<VLModulationData>& modulation,
                                                             int levelCode, int groupIndex, int position,
                                                             const int* tagIds, int tagCount)
{
    // Here a disabled effect leaves a pending change flagged, to be taken over by a later call
    // that gets past this test.
    if (! isEnabled())
        return;

    const auto numSamples = buffer.getNumSamples();

    if (modulation == nullptr
         || ! hasActiveModulation (*modulation, levelCode, groupIndex, position, tagIds, tagCount))
    {
        applyPendingSettingChanges();
        processRange (buffer, 0, numSamples);
        return;
    }

    // Slices past the data's count keep the values of the last applied slice.
    const auto numSlicesHeld = juce::jmin (modulation->getNumUsedSlices(), modulation->getNumSlices());

    // A buffer of 150 samples is run as pieces of 64, 64 and 22.
    for (int start = 0, slice = 0; start < numSamples; start += samplesPerSlice, ++slice)
    {
        // Settings go first, so the slice's modulation is applied on top of the newest values and
        // not before them.
        applyPendingSettingChanges();

        if (slice < numSlicesHeld)
            applyModulation (modulation->getSlice (slice), levelCode, groupIndex, position, tagIds, tagCount);

        processRange (buffer, start, juce::jmin (samplesPerSlice, numSamples - start));
    }
}

void VLModulatableProcessorBase::setEffectSetting (std::shared_ptr<VLEffectSetting> newSetting)
{
    // Passing the held setting again adds no second listener registration, but its values are
    // still read again below.
    if (newSetting != setting)
    {
        // Must precede the assignment, which may release the last reference to the old setting.
        if (setting != nullptr)
            setting->removeListener (this);

        setting = std::move (newSetting);
        watchedSetting.store (setting.get(), std::memory_order_release);

        if (setting != nullptr)
            setting->addListener (this);
    }

    updateFromEffectSetting();

    // Callers hold the effect's processing thread (constructor, or the chain
    // under its lock), so the new values can be taken over at once.
    applyPendingSettingChanges();
}

void VLModulatableProcessorBase::effectSettingChanged (VLEffectSetting* changed)
{
    // A late callback from a setting that has been replaced is dropped here. Only addresses are
    // compared, so the passed object is not read.
    if (changed == nullptr || changed != watchedSetting.load (std::memory_order_acquire))
        return;

    updateFromEffectSetting();
}

void VLModulatableProcessorBase::applyPendingSettingChanges()
{
    // The load alone settles the common case, sparing an atomic write per slice. The flag is
    // cleared before the values are taken, so a change that lands meanwhile raises it again for
    // the next slice.
    if (settingChangePending.load (std::memory_order_acquire)
         && settingChangePending.exchange (false, std::memory_order_acq_rel))
        applySettingChanges();
}

bool VLModulatableProcessorBase::isAnyParameterTargeted (const VLModulationData& modulation,
                                                         std::initializer_list<int> parameterIds,
                                                         int levelCode, int groupIndex, int position,
                                                         const int* tagIds, int tagCount) noexcept
{
    for (const auto parameterId : parameterIds)
        if (modulation.hasTarget (effectBindingType, levelCode, parameterId, groupIndex, position, tagIds, tagCount))
            return true;

    return false;
}

bool VLModulatableProcessorBase::sliceTargets (const VLModulationSlice& slice, int parameterId, int levelCode,
                                               int groupIndex, int position, const int* tagIds, int tagCount) noexcept
{
    for (const auto& value : slice)
        if (value.target.matches (effectBindingType, levelCode, parameterId, groupIndex, position, tagIds, tagCount))
            return true;

    return false;
}

double VLModulatableProcessorBase::foldParameter (const VLModulationSlice& slice, double baseValue, int parameterId,
                                                  int levelCode, int groupIndex, int position,
                                                  const int* tagIds, int tagCount) noexcept
{
    return slice.applyTo (baseValue, effectBindingType, levelCode, parameterId, groupIndex, position, tagIds, tagCount);
}
