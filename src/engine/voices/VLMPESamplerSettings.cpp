/*
 * Applies the sampler's playback settings and resizes its player pools. The setters for engine
 * mode and buffer sizes only store the value and raise buffersDirty; refreshBuffersIfDirty later
 * does the costly work, so several changes share one rebuild. The two pool setters act at once
 * instead: they silence the voices, take voicesLock, resize the pool and make the voices reserve
 * room for it. Where both locks are needed, wavePlayerLock is taken inside voicesLock.
 */
#include "engine/voices/VLMPESampler.h"

#include "engine/voices/VLGroup.h"
#include "engine/voices/VLExtraVoices.h"
#include "engine/voices/VLMPESamplerVoice.h"
#include "engine/players/VLWavePlayer.h"
#include "foundation/logging/VLLogger.h"
#include "engine/host/VLEngineInstrument.h"

void VLMPESampler::setEngineMode (int mode)
{
    // Setting the same mode again must not cut sounding notes, which the call below does without a
    // tail.
    if (mode == engineMode)
        return;

    engineMode = mode;
    buffersDirty = true;
    turnOffAllVoices (false);
}

void VLMPESampler::setPreloadBufferSize (int frames)
{
    if (frames == preloadBufferSize)
        return;

    preloadBufferSize = frames;
    buffersDirty = true;
}

void VLMPESampler::setReadBufferSize (int frames)
{
    if (frames == readBufferSize)
        return;

    readBufferSize = frames;
    buffersDirty = true;
}

void VLMPESampler::setAutoEngineMode (bool shouldBeAutomatic)
{
    // Turning automatic mode off keeps the mode and sizes it last chose, since applyAutoEngineMode
    // then returns at once.
    autoEngineMode = shouldBeAutomatic;
    buffersDirty = true;
    applyAutoEngineMode();
}

void VLMPESampler::applyAutoEngineMode()
{
    if (! autoEngineMode)
        return;

    if (engineMode != streamingMode)
    {
        engineMode = streamingMode;
        buffersDirty = true;
        turnOffAllVoices (false);
    }

    // The larger value wins: with a chunk of 1024 frames, for example, neither buffer gets fewer
    // than 32768. Sizes set by hand are overwritten here.
    const auto size = juce::jmax (autoModeBufferSize, 32 * streamingChunkSize);
    setPreloadBufferSize (size);
    setReadBufferSize (size);
}

void VLMPESampler::setMaxVoices (int numPlayers)
{
    numPlayers = juce::jmax (0, numPlayers);

    if (numPlayers == maxVoices)
        return;

    // Voices are turned off before the voices lock is taken (see turnOffAllVoices).
    turnOffAllVoices (false);
    const juce::ScopedLock sl (voicesLock);

    if (numPlayers > maxVoices)
    {
        // Growing from 8 to 12 passes 9 and 12, so only the additional players are asked for.
        createWavePlayers (maxVoices + 1, numPlayers, true);
    }
    else
    {
        // Shrinks from the end, with index counting from one: going from 8 to 6 removes slots 7
        // and then 6.
        for (int index = maxVoices; index > numPlayers; --index)
        {
            VLWavePlayer::Ptr player;

            {
                const juce::ScopedLock pl (wavePlayerLock);
                player = wavePlayers.removeAndReturn (index - 1);
            }

            if (player == nullptr)
                continue;

            // The voice's list holds plain pointers, so the player must leave it before the local
            // reference goes.
            if (auto* owner = player->voice)
                owner->removePlayer (player.get());

            // removePlayer resets only a player it finds in its list; this covers the others.
            player->reset();
        }
    }

    maxVoices = numPlayers;

    // A voice never grows its list while starting a note and resets a player that doesn't fit, so
    // the capacity must cover the whole pool.
    for (auto* voice : voices)
        static_cast<VLMPESamplerVoice*> (voice)->reservePlayers (maxVoices);

    extraVoices->reservePlayers (maxVoices);
}

void VLMPESampler::setMaxOscillatorVoices (int numPlayers)
{
    numPlayers = juce::jmax (0, numPlayers);

    if (numPlayers == maxOscillatorVoices)
        return;

    // Voices are turned off before the voices lock is taken (see turnOffAllVoices).
    turnOffAllVoices (false);
    const juce::ScopedLock sl (voicesLock);

    // Every player is free now; a stolen one may still sit in the list of the voice that
    // had it, and players about to go must leave every list first.
    for (auto* voice : voices)
    {
        auto* samplerVoice = static_cast<VLMPESamplerVoice*> (voice);
        samplerVoice->dropOscillatorPlayers();
        samplerVoice->reserveOscillatorPlayers (numPlayers);
    }

    oscillatorPlayers.resize (numPlayers, getGroupList());
    maxOscillatorVoices = numPlayers;
}

void VLMPESampler::setDisableEffectsWhenNotInUse (bool shouldDisable)
{
    disableEffectsWhenNotInUse = shouldDisable;

    for (auto* bus : buses)
        bus->effectsChain.setDisableEffectsWhenNotInUse (shouldDisable);

    const juce::ScopedLock sl (wavePlayerLock);

    for (auto* player : wavePlayers)
        player->getEffectChains().setDisableEffectsWhenNotInUse (shouldDisable);

    oscillatorPlayers.setDisableEffectsWhenNotInUse (shouldDisable);
}

//==============================================================================
void VLMPESampler::updateWavePlayerBuffers()
{
    // Outside streaming mode the loaders get 0, while readBufferSize keeps its value for a switch
    // back.
    const auto size = engineMode == streamingMode ? readBufferSize : 0;
    const juce::ScopedLock sl (wavePlayerLock);

    // A new size unbinds the loader; a playing note would lose its stream, so only free players change.
    for (auto* player : wavePlayers)
    {
        if (player->isBoundToNote())
            player->reset();

        player->getLoader().setReadBufferSize (size);
        player->prepare();
    }
}

// Zones can share a file, so a single memory-mode zone is enough to require all of it.
bool VLMPESampler::needsWholeFile (const VLWaveCacheFile* file) const
{
    const juce::ScopedLock sl (wavePlayerLock);

    for (auto* zone : sounds)
        if (zone->getWaveFile().get() == file
            && (zone->getPlaybackMode() == memoryMode || engineMode == memoryMode))
            return true;

    return false;
}

void VLMPESampler::initPreloadBuffers()
{
    for (auto* group : instrument.getGroups())
    {
        for (int i = 0; i < group->samplerSounds.size(); ++i)
        {
            auto zone = group->samplerSounds[i];

            if (zone == nullptr)
            {
                VLLogger::getInstance()->log (600, "Init preload buffers was called, but one of the sounds in `synth` was nullptr. "
                                                   "This should never happen.");
                continue;
            }

            initPreloadBuffer (*zone);
        }
    }
}

void VLMPESampler::refreshBuffersIfDirty()
{
    if (! buffersDirty)
        return;

    updateWavePlayerBuffers();
    initPreloadBuffers();
    // Lowered only after both steps have run.
    buffersDirty = false;
}
