/*
 * Sorts the zones into lists once, so that finding what a note or controller may start is a plain
 * array lookup. The constructor calls add for each zone and then buildNoteCandidates once. While
 * adding, each zone's key range and velocity steps are noted in working lists, which the final
 * step turns into velocity bands per key and then empties. The getters only read and allocate
 * nothing, and they answer out-of-range arguments with an empty result.
 */
#include "engine/voices/VLZoneIndex.h"

#include "engine/voices/VLZoneVelocity.h"

namespace
{
bool startsOnNoteOn (int trigger) noexcept
{
    return trigger == VLSamplerSound::attackTrigger || trigger == VLSamplerSound::firstTrigger
        || trigger == VLSamplerSound::legatoTrigger;
}

// Zones with other triggers, continuous ones among them, never become note candidates; they still
// stand in the plain key lists.
bool isNoteTrigger (int trigger) noexcept
{
    return startsOnNoteOn (trigger) || trigger == VLSamplerSound::releaseTrigger;
}
} // namespace

void VLZoneIndex::add (VLSamplerSound* zone)
{
    if (zone == nullptr)
        return;

    // The zone's position in zones. Each added zone also gets exactly one entry in stepRanges, so
    // this number finds both; the null test above must come before either grows.
    const auto zoneNumber = (int) zones.size();
    zones.emplace_back (zone);

    // The lists may hold more than a zone answers, never less: a zone left out of a
    // list is one that its own tests would refuse.
    const auto low = juce::jmax (0, zone->getLoNote());
    // Clamping keeps the array indices valid: keys 120..140 fill lists 120..127, while 130..140
    // gives low 130 and high 127, so the loop does not run.
    const auto high = juce::jmin (numKeys - 1, zone->getHiNote());

    for (int key = low; key <= high; ++key)
    {
        byKey[(size_t) key].push_back (zone);
        zoneNumbersByKey[(size_t) key].push_back (zoneNumber);
    }

    // The zone's own velocity test on every step a note can bring, so the bands agree
    // with it to the last rounding of its bounds.
    StepRange steps;

    for (int step = 0; step < numVelocitySteps; ++step)
    {
        if (zone->velocityInRange (zoneVelocityOfStep (step)))
        {
            // The first match finds the range still empty (high -1 below low 0) and sets both
            // ends; later matches move only high. A zone answering 64 and up ends as 64..127, one
            // that answers no step stays empty.
            steps.low = steps.high < steps.low ? step : steps.low;
            steps.high = step;
        }
    }

    stepRanges.push_back (steps);

    for (int controller = 0; controller < numControllers; ++controller)
    {
        const auto range = zone->getControllerTriggerRange (controller);

        // A range whose two ends are equal counts as no trigger.
        if (range.high > range.low)
            byController[(size_t) controller].push_back (zone);
    }

    if (zone->getTrigger() == VLSamplerSound::continuousTrigger)
        continuousZones.push_back (zone);
}

void VLZoneIndex::buildNoteCandidates()
{
    for (int key = 0; key < numKeys; ++key)
    {
        buildKeyBands (noteCandidates[(size_t) key], zoneNumbersByKey[(size_t) key]);
        zoneNumbersByKey[(size_t) key] = {};
    }

    // Cleared only after the last key, because a zone spanning several keys has its steps read for
    // each of them.
    stepRanges = {};
}

void VLZoneIndex::buildKeyBands (KeyBands& bands, const std::vector<int>& zonesOnKey) const
{
    std::vector<NoteCandidate> noteZones;
    std::vector<StepRange> noteSteps;

    for (const auto number : zonesOnKey)
    {
        auto* zone = zones[(size_t) number].get();
        const auto trigger = zone->getTrigger();
        const auto steps = stepRanges[(size_t) number];

        // An empty range must not get further: its high of -1 would be used as an index into
        // bandOfStep below.
        if (! isNoteTrigger (trigger) || steps.high < steps.low)
            continue;

        noteZones.push_back ({ zone, zone->getSeqPosition(), (juce::int8) trigger, (juce::int8) zone->getSeqMode(),
                               (juce::int8) zone->getSeqLength() });
        noteSteps.push_back (steps);
    }

    // Leaves listStarts empty, which getNoteCandidates takes as a key without candidates.
    if (noteZones.empty())
        return;

    // A band begins wherever some zone's range begins or ends.
    std::array<bool, numVelocitySteps + 1> cuts {};
    // Step 0 opens a band even if no zone starts there, so the band number below cannot wrap under
    // zero. Zones on 0..63 and 64..127 cut at 0, 64 and 128, which gives band 0 for steps 0..63
    // and band 1 for the rest; the extra last entry takes the cut at 128.
    cuts[0] = true;

    for (const auto& steps : noteSteps)
        cuts[(size_t) steps.low] = cuts[(size_t) steps.high + 1] = true;

    std::vector<int> bandLows;

    for (int step = 0; step < numVelocitySteps; ++step)
    {
        if (cuts[(size_t) step])
            bandLows.push_back (step);

        bands.bandOfStep[(size_t) step] = (juce::uint8) (bandLows.size() - 1);
    }

    // Zones over many bands would be listed many times: past a few lists' worth, every
    // step shares one band and the zones' own velocity test does the rest.
    size_t listed = 0;

    for (const auto& steps : noteSteps)
        listed += (size_t) (bands.bandOfStep[(size_t) steps.high] - bands.bandOfStep[(size_t) steps.low] + 1);

    // With 10 zones the limit is 8 * 10 + 128 = 208 entries.
    if (listed > 8 * noteZones.size() + numVelocitySteps)
    {
        bands.bandOfStep.fill (0);
        bandLows.assign (1, 0);

        // The lists are filled by testing the band's lowest step, now 0, so every range is opened
        // fully; otherwise zones starting higher would be missing from the shared band.
        for (auto& steps : noteSteps)
            steps = { 0, numVelocitySteps - 1 };
    }

    bands.candidates.reserve (juce::jmin (listed, 8 * noteZones.size() + numVelocitySteps));

    // No range begins or ends inside a band, so its lowest step speaks for all its steps.
    for (const auto bandLow : bandLows)
    {
        for (const auto forRelease : { false, true })
        {
            bands.listStarts.push_back ((juce::uint32) bands.candidates.size());

            for (size_t i = 0; i < noteZones.size(); ++i)
                if (noteSteps[i].low <= bandLow && bandLow <= noteSteps[i].high
                    && (noteZones[i].trigger == VLSamplerSound::releaseTrigger) == forRelease)
                    bands.candidates.push_back (noteZones[i]);
        }
    }

    bands.listStarts.push_back ((juce::uint32) bands.candidates.size());
}

const VLZoneIndex::ZoneList& VLZoneIndex::getZonesForKey (int key) const noexcept
{
    return juce::isPositiveAndBelow (key, numKeys) ? byKey[(size_t) key] : none;
}

VLZoneIndex::NoteCandidates VLZoneIndex::getNoteCandidates (int key, int velocityStep, bool forRelease) const noexcept
{
    if (! juce::isPositiveAndBelow (key, numKeys) || ! juce::isPositiveAndBelow (velocityStep, numVelocitySteps))
        return {};

    const auto& bands = noteCandidates[(size_t) key];

    if (bands.listStarts.empty())
        return {};

    // Band 1 has its note-on zones in list 2 and its release zones in list 3, which ends where
    // list 4 starts. The returned span points into this index and is valid only while the index
    // lives.
    const auto list = 2 * (size_t) bands.bandOfStep[(size_t) velocityStep] + (forRelease ? 1 : 0);
    const auto* first = bands.candidates.data();
    return { first + bands.listStarts[list], first + bands.listStarts[list + 1] };
}

const VLZoneIndex::ZoneList& VLZoneIndex::getZonesForController (int controller) const noexcept
{
    return juce::isPositiveAndBelow (controller, numControllers) ? byController[(size_t) controller] : none;
}
