/*
 * Keeps the zone list and the round-robin table that goes with it, both changed under
 * wavePlayerLock. A zone's sequence is registered before the zone joins the list; taking one zone
 * out leaves the table alone, while removing them all resets it.
 */
#include "engine/VLMPESampler.h"

VLMPESampler::VLMPESampler (VLAudioProcessor& processorToUse, VLInstrument& instrumentToUse)
    : processor (processorToUse),
      instrument (instrumentToUse)
{
    juce::ignoreUnused (processor, instrument);
}

VLMPESampler::~VLMPESampler()
{
    // Zones are reference counted and may outlive the sampler, so it has to leave their listener
    // lists.
    removeAllSounds();
}

//==============================================================================
void VLMPESampler::addSound (const VLSamplerSound::Ptr& zone)
{
    if (zone == nullptr)
        return;

    registerRoundRobin (zone->getSeqLength(), zone->getTrigger(), zone->getSeqMode(), zone->getSeqPosition());
    zone->addListener (this);

    const juce::ScopedLock sl (wavePlayerLock);
    sounds.add (zone);
}

void VLMPESampler::removeSound (VLSamplerSound* zone)
{
    if (zone == nullptr)
        return;

    // Done before the list lets go of the zone, since that may release the last reference.
    zone->removeListener (this);

    const juce::ScopedLock sl (wavePlayerLock);
    sounds.removeObject (zone);
}

void VLMPESampler::removeAllSounds()
{
    // Swapping into a local array keeps the lock short: listeners are left, and last references
    // released, after it is free again.
    juce::ReferenceCountedArray<VLSamplerSound> dropped;

    {
        const juce::ScopedLock sl (wavePlayerLock);
        dropped.swapWith (sounds);
        resetRoundRobinTable();
    }

    for (auto* zone : dropped)
        zone->removeListener (this);
}

void VLMPESampler::clearAll()
{
    turnOffAllVoices (false);
    removeAllSounds();
}

void VLMPESampler::rebuildFromInstrument()
{
    // Bus chains and the modulation engine are rebuilt here once they exist.
}

//==============================================================================
void VLMPESampler::registerRoundRobin (int seqLength, int triggerType, int seqMode, int seqPosition)
{
    if (! juce::isPositiveAndBelow (triggerType, numTriggerColumns) || ! juce::isPositiveAndBelow (seqMode, numSeqModes))
        return;

    const juce::ScopedLock sl (wavePlayerLock);

    if (seqLength >= 1)
    {
        // Lengths from 100 up share the last row: a length of 4 sets row 4 to 4, a length of 250
        // sets row 99 to 99.
        const auto row = juce::jmin (seqLength, numRoundRobinRows - 1);
        auto& entry = roundRobinTable[(size_t) row][(size_t) triggerType][(size_t) seqMode];
        entry.length = juce::jmax (entry.length, row);
    }
    else
    {
        // Zones without a sequence length share row 0, which keeps the highest position seen: 1,
        // 3, 2 leave it at 3, and 0 counts as 1.
        auto& entry = roundRobinTable[0][(size_t) triggerType][(size_t) seqMode];
        entry.length = juce::jmax (entry.length, juce::jmax (1, seqPosition));
    }
}

VLMPESampler::RoundRobinEntry VLMPESampler::getRoundRobinEntry (int row, int triggerType, int seqMode) const
{
    if (! juce::isPositiveAndBelow (row, numRoundRobinRows) || ! juce::isPositiveAndBelow (triggerType, numTriggerColumns)
        || ! juce::isPositiveAndBelow (seqMode, numSeqModes))
        return {};

    const juce::ScopedLock sl (wavePlayerLock);
    return roundRobinTable[(size_t) row][(size_t) triggerType][(size_t) seqMode];
}

void VLMPESampler::resetRoundRobinTable()
{
    for (auto& row : roundRobinTable)
        for (auto& column : row)
            column.fill ({});
}

//==============================================================================
int VLMPESampler::getNumSamplerSounds() const
{
    const juce::ScopedLock sl (wavePlayerLock);
    return sounds.size();
}

VLSamplerSound::Ptr VLMPESampler::getSamplerSound (int index) const
{
    const juce::ScopedLock sl (wavePlayerLock);
    // An index out of range gives null; the returned pointer keeps the zone alive once the lock is
    // gone.
    return sounds[index];
}

bool VLMPESampler::containsSound (const VLSamplerSound* zone) const
{
    const juce::ScopedLock sl (wavePlayerLock);
    return sounds.contains (zone);
}

void VLMPESampler::samplerSoundChanged (VLSamplerSound*)
{
    // The zone's preloaded frames are rebuilt here once preloading exists.
}
