/*
 * Gathers switched zones with their keys, then writes everything the preset needs for them in one
 * go. The zones are handles to shared tree nodes, so tagging them changes the trees the caller
 * holds. Call writeInto once, after all zones, the range and the default are set: a second call
 * would add tags and mappings again.
 */
#include "processor/import/VLSfzKeySwitches.h"

#include "foundation/ids/VLIds.h"

#include <set>

void VLSfzKeySwitches::addZone (juce::ValueTree zone, int switchKey)
{
    // Keys outside the MIDI range are ignored, which leaves such a zone untagged and so not
    // switched.
    if (switchKey >= 0 && switchKey <= 127)
        zones.emplace_back (std::move (zone), switchKey);
}

void VLSfzKeySwitches::writeInto (juce::ValueTree& preset) const
{
    if (zones.empty())
        return;

    std::set<int> articulations;

    for (const auto& [zone, key] : zones)
    {
        articulations.insert (key);

        // Tags of every level add up, so the zone's own list only gains the articulation.
        auto zoneTree = zone;
        const auto ownTags = zoneTree.getProperty (VLIds::tags).toString();
        zoneTree.setProperty (VLIds::tags, (ownTags.isEmpty() ? juce::String() : ownTags + ",") + tagNameFor (key), nullptr);
    }

    // The set is sorted, so begin() is the lowest key. A default that no zone uses falls back to
    // it too, so one tag starts on in any case.
    const auto firstOn = articulations.count (defaultKey) > 0 ? defaultKey : *articulations.begin();

    auto tagsSection = preset.getOrCreateChildWithName (VLIds::tags, nullptr);

    for (const auto key : articulations)
    {
        juce::ValueTree tag (VLIds::tag);
        tag.setProperty (VLIds::name, tagNameFor (key), nullptr);
        tag.setProperty (VLIds::enabled, key == firstOn, nullptr);
        tagsSection.appendChild (tag, nullptr);
    }

    // Every key of the range switches, also one no articulation answers (which then
    // silences them all, as the format has it); keys outside a given range still switch
    // their own articulation.
    auto switchKeys = articulations;

    // With articulations 24 and 26 and a range of 24 to 27, the mappings cover 24, 25, 26 and 27.
    if (lowSwitchKey >= 0 && highSwitchKey >= lowSwitchKey)
        for (int key = lowSwitchKey; key <= juce::jmin (127, highSwitchKey); ++key)
            switchKeys.insert (key);

    auto midi = preset.getOrCreateChildWithName (VLIds::midi, nullptr);

    for (const auto switchKey : switchKeys)
    {
        juce::ValueTree mapping (VLIds::note);
        mapping.setProperty (VLIds::note, juce::String (switchKey), nullptr);
        mapping.setProperty (VLIds::eventType, "note_on", nullptr);
        mapping.setProperty (VLIds::swallowNotes, true, nullptr);

        for (const auto key : articulations)
        {
            juce::ValueTree binding (VLIds::binding);
            binding.setProperty (VLIds::level, "tag", nullptr);
            binding.setProperty (VLIds::type, "general", nullptr);
            binding.setProperty (VLIds::parameter, "TAG_ENABLED", nullptr);
            binding.setProperty (VLIds::identifier, tagNameFor (key), nullptr);
            binding.setProperty (VLIds::translation, "fixed_value", nullptr);
            // With articulations 24 and 26, key 26 sets tag 24 to 0 and tag 26 to 1; key 25 sets
            // both to 0.
            binding.setProperty (VLIds::translationValue, key == switchKey ? 1 : 0, nullptr);
            mapping.appendChild (binding, nullptr);
        }

        midi.appendChild (mapping, nullptr);
    }
}
