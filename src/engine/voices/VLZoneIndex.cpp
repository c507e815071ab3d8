#include "engine/voices/VLZoneIndex.h"

void VLZoneIndex::add (VLSamplerSound* zone)
{
    if (zone == nullptr)
        return;

    zones.emplace_back (zone);

    // The lists may hold more than a zone answers, never less: a zone left out of a
    // list is one that its own tests would refuse.
    const auto low = juce::jmax (0, zone->getLoNote());
    const auto high = juce::jmin (numKeys - 1, zone->getHiNote());

    for (int key = low; key <= high; ++key)
        byKey[(size_t) key].push_back (zone);

    for (int controller = 0; controller < numControllers; ++controller)
    {
        const auto range = zone->getControllerTriggerRange (controller);

        if (range.high > range.low)
            byController[(size_t) controller].push_back (zone);
    }

    if (zone->getTrigger() == VLSamplerSound::continuousTrigger)
        continuousZones.push_back (zone);
}

const VLZoneIndex::ZoneList& VLZoneIndex::getZonesForKey (int key) const noexcept
{
    return juce::isPositiveAndBelow (key, numKeys) ? byKey[(size_t) key] : none;
}

const VLZoneIndex::ZoneList& VLZoneIndex::getZonesForController (int controller) const noexcept
{
    return juce::isPositiveAndBelow (controller, numControllers) ? byController[(size_t) controller] : none;
}
