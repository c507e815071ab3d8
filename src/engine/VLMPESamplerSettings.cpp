/*
 * Changes engine settings. A new engine mode or buffer size marks the buffers dirty, and a new
 * mode or voice limit also silences the voices first or at once. Automatic mode works through the
 * same buffer setters.
 */
#include "engine/VLMPESampler.h"

#include "processor/VLInstrument.h"

void VLMPESampler::setEngineMode (int mode)
{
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
    autoEngineMode = shouldBeAutomatic;
    buffersDirty = true;
    // Runs after the flag is set, since it returns at once when the flag is off; switching
    // automatic mode off thus keeps the current mode and sizes.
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

    // Chunks of 64 frames, for example, would make 2048 the smallest size.
    const auto size = juce::jmax (autoModeBufferSize, 32 * streamingChunkSize);
    setPreloadBufferSize (size);
    setReadBufferSize (size);
}

void VLMPESampler::setMaxVoices (int numPlayers)
{
    if (numPlayers == maxVoices)
        return;

    // Held until the new limit is stored; the lock is re-entrant, so turnOffAllVoices can take it
    // again.
    const juce::ScopedLock sl (voicesLock);
    turnOffAllVoices (false);
    maxVoices = numPlayers;
}

void VLMPESampler::setMaxOscillatorVoices (int numPlayers)
{
    if (numPlayers == maxOscillatorVoices)
        return;

    const juce::ScopedLock sl (voicesLock);
    turnOffAllVoices (false);
    maxOscillatorVoices = numPlayers;
}

void VLMPESampler::setDisableEffectsWhenNotInUse (bool shouldDisable)
{
    disableEffectsWhenNotInUse = shouldDisable;

    for (auto* bus : buses)
        bus->effectsChain.setDisableEffectsWhenNotInUse (shouldDisable);
}
