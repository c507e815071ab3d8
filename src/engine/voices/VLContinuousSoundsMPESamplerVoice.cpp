/*
 * Keeps a list of attached zones in step with the zones that may play continuously. Each pass
 * clears the wanted flags and offers every candidate to visitCandidate, which marks an entry
 * already in the list or starts a player and adds one. Entries left unmarked are then detached,
 * and their players stop with them.
 */
#include "engine/voices/VLContinuousSoundsMPESamplerVoice.h"

#include "engine/voices/VLMPESampler.h"
#include "engine/players/VLWavePlayer.h"

#include <algorithm>

VLContinuousSoundsMPESamplerVoice::VLContinuousSoundsMPESamplerVoice (VLEngineHost& processorToUse,
                                                                      VLMPESampler& samplerToUse,
                                                                      VLEngineInstrument& instrumentToUse)
    : VLMPESamplerVoice (processorToUse, samplerToUse, instrumentToUse, 1),
      engine (samplerToUse)
{
    // No note-on gives this voice a velocity, so a constant one is set once.
    setTriggerVelocity (1.0);
}

bool VLContinuousSoundsMPESamplerVoice::visitCandidate (VLSamplerSound& zone, bool streaming)
{
    if (zone.getTrigger() != VLSamplerSound::continuousTrigger || ! zone.isEnabled())
        return false;

    for (int i = 0; i < numAttached; ++i)
    {
        if (attachedZones[(size_t) i] == &zone)
        {
            // An attached zone is only marked: the file and preload checks below decide when a
            // zone starts, not whether it stays. False is returned because nothing new began.
            stillWanted[(size_t) i] = true;
            return false;
        }
    }

    const auto file = zone.getWaveFile();

    if (file == nullptr || ! file->isOpen.load() || ! zone.isFileInfoLoaded())
        return false;

    // A streamed zone is playable once its preload is there, as for any other trigger.
    if (streaming && zone.getPlaybackMode() != VLMPESampler::memoryMode && ! zone.isPreloadReady())
        return false;

    // Tested before a player starts, since detachAt is reached only through an entry in the list:
    // a player started without one would not be stopped from here.
    if (numAttached >= maxAttachedZones)
        return false;

    {
        const juce::ScopedLock sl (lock);
        startWavePlayer (zone, zone.getRootNote(), 0.0f, false, 0.0f);
    }

    // Attached also when the pool gave no player: it starts again only after a detach.
    attachedZones[(size_t) numAttached] = &zone;
    stillWanted[(size_t) numAttached] = true;
    ++numAttached;
    return true;
}

void VLContinuousSoundsMPESamplerVoice::attachContinuousSounds()
{
    // Only the attached zones' flags are read; a zone attached below sets its own.
    std::fill_n (stillWanted.begin(), numAttached.load(), false);
    const auto streaming = engine.engineMode.load (std::memory_order_relaxed) == VLMPESampler::streamingMode;
    bool started = false;

    if (const auto index = engine.getZoneIndex())
    {
        for (auto* zone : index->getContinuousZones())
            started = visitCandidate (*zone, streaming) || started;
    }
    else
    {
        for (int i = 0, n = engine.getNumSamplerSounds(); i < n; ++i)
            if (const auto zone = engine.getSamplerSoundUnchecked (i))
                started = visitCandidate (*zone, streaming) || started;
    }

    // Runs backwards because detachAt moves later entries down one place. With A, B, C and B
    // unwanted, C moves to index 1 after it has already been checked, so no entry is skipped.
    for (int i = numAttached; --i >= 0;)
        if (! stillWanted[(size_t) i])
            detachAt (i);

    if (started)
        engine.updateVoiceStatistics();
}

void VLContinuousSoundsMPESamplerVoice::detachSound (const VLSamplerSound* zone)
{
    for (int i = numAttached; --i >= 0;)
        if (attachedZones[(size_t) i] == zone)
            detachAt (i);
}

void VLContinuousSoundsMPESamplerVoice::detachAt (int position)
{
    const auto* zone = attachedZones[(size_t) position];

    for (int i = 0, n = engine.getNumWavePlayers(); i < n; ++i)
    {
        auto* player = engine.getWavePlayer (i);

        if (player == nullptr || ! player->isBoundToNote() || player->sound.get() != zone)
            continue;

        // The owning voice removes the player first, so that it does not keep a player that was
        // reset behind its back. The check below then resets a player that had no owner or is
        // still bound.
        if (auto* owner = player->voice)
            owner->removePlayer (player);

        if (player->isBoundToNote())
            player->reset();
    }

    // Flags move together with their zones, because attachContinuousSounds may still be reading
    // the flags of lower positions when this returns.
    for (int i = position + 1; i < numAttached; ++i)
    {
        attachedZones[(size_t) i - 1] = attachedZones[(size_t) i];
        stillWanted[(size_t) i - 1] = stillWanted[(size_t) i];
    }

    --numAttached;
    attachedZones[(size_t) numAttached] = nullptr;
}

void VLContinuousSoundsMPESamplerVoice::noteStopped (bool)
{
    // Taking the last entry each time leaves nothing to move down.
    while (numAttached > 0)
        detachAt (numAttached - 1);
}
