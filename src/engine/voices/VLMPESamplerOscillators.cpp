/*
 * Ties oscillator sounds to the sampler: the sound list is refreshed from the instrument's groups,
 * and a note is matched against a sound's own limits before its round-robin turn is looked up.
 */
#include "engine/voices/VLMPESampler.h"

#include "engine/host/VLEngineInstrument.h"

VLOscillatorPlayer* VLMPESampler::takeOscillatorPlayer() noexcept
{
    return oscillatorPlayers.take();
}

int VLMPESampler::getNumOscillatorPlayers() const noexcept
{
    return oscillatorPlayers.size();
}

VLOscillatorPlayer* VLMPESampler::getOscillatorPlayer (int index) const noexcept
{
    return oscillatorPlayers.get (index);
}

void VLMPESampler::oscillatorSoundsChanged()
{
    oscillatorSounds.update (instrument.getGroups());
}

void VLMPESampler::groupsChanged()
{
    rebuildPlayerEffects();
}

bool VLMPESampler::oscillatorMatchesNote (VLOscillatorSound& sound, int note, float velocity) noexcept
{
    // A sound rejected here returns before registration, so this call adds nothing to the
    // round-robin table for it.
    if (! sound.enabled.load (std::memory_order_relaxed) || ! sound.appliesToNote (note) || ! sound.velocityInRange (velocity))
        return false;

    // Each value is read once, so the registration and the query below agree on length, mode and
    // position.
    const auto seqLength = sound.getSeqLength();
    const auto seqMode = sound.getSeqMode();
    const auto seqPosition = sound.getSeqPosition();

    // Oscillator sounds join the table when they are matched, not when they are made.
    registerRoundRobin (seqLength, VLSamplerSound::attackTrigger, seqMode, seqPosition);
    return roundRobinTable.isDue (seqLength, VLSamplerSound::attackTrigger, seqMode, seqPosition);
}
