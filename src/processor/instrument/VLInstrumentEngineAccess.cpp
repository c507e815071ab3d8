/*
 * Hands the engine trees, lists and playing values without copying the lists, and takes back from
 * it which zones wait to load and which keys are mapped.
 */
#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"

// The instrument as the engine sees it: thin reads of the model's own members.

juce::ValueTree VLInstrument::getGroupsSection() const
{
    return presetTree.getChildWithName (VLIds::groups);
}

juce::ValueTree VLInstrument::getModulatorsSection() const                           { return modulatorsTree; }
const juce::OwnedArray<VLGroup>& VLInstrument::getGroups() const noexcept               { return groups; }
const juce::OwnedArray<VLAudioBusSetting>& VLInstrument::getBusSettings() const noexcept { return busSettings; }

const juce::Array<std::shared_ptr<VLEffectSetting>>& VLInstrument::getEffectSettings() const noexcept
{
    return effectSettings;
}

void VLInstrument::addSoundWaitingToLoad (VLSamplerSound* zone)     { soundsWaitingToLoad.add (zone); }
void VLInstrument::removeSoundWaitingToLoad (VLSamplerSound* zone)  { soundsWaitingToLoad.removeObject (zone); }

void VLInstrument::markKeyMapped (int note) noexcept
{
    // Notes outside the table are ignored, so callers need not check the range first.
    if (juce::isPositiveAndBelow (note, (int) mappedKeys.size()))
        mappedKeys[(size_t) note] = true;
}

// Relaxed reads are enough because each value stands alone: none of them announces that other data
// is ready.
float VLInstrument::getMasterGain() const noexcept    { return masterGain.load (std::memory_order_relaxed); }
float VLInstrument::getGlobalPan() const noexcept     { return globalPan.load (std::memory_order_relaxed); }
float VLInstrument::getGlobalTuning() const noexcept  { return globalTuning.load (std::memory_order_relaxed); }

std::shared_ptr<const VLInstrument::BindingList> VLInstrument::getVelocityBindings() const noexcept
{
    // The caller shares ownership, so its list stays alive and unchanged in place when
    // rebuildMidiBindings swaps in a new one.
    return velocityBindings.get();
}
