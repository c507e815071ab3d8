/*
 * Flattens the groups' oscillator sounds into one new list per update and hands it over whole;
 * clear takes the same route with an empty list.
 */
#include "engine/voices/VLOscillatorSoundList.h"

#include "engine/voices/VLGroup.h"


VLOscillatorSoundList::VLOscillatorSoundList()
{
    // current() dereferences the handover's list, so an empty one has to exist before the first
    // update.
    handover.setInitial (std::make_unique<Sounds>());
}

VLOscillatorSoundList::~VLOscillatorSoundList() = default;

void VLOscillatorSoundList::update (const juce::OwnedArray<VLGroup>& groups)
{
    Sounds sounds;

    for (auto* group : groups)
    {
        const juce::ScopedLock sl (group->oscillatorSounds.getLock());

        for (auto* sound : group->oscillatorSounds)
            sounds.emplace_back (sound);
    }

    publish (std::move (sounds));
}

void VLOscillatorSoundList::clear()
{
    publish ({});
}

void VLOscillatorSoundList::publish (Sounds sounds)
{
    const juce::ScopedLock sl (writerLock);
    handover.publish (std::make_unique<Sounds> (std::move (sounds)));
}
