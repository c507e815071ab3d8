#pragma once

#include "effects/modulators/VLCurveEnvelope.h"
#include "effects/framework/VLEffectsChain.h"
#include "engine/players/VLPlayerVoice.h"
#include "engine/players/VLSliceGainRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VLMPESampler;
class VLTempoManager;
class VLNoteTuning;

/** What both pooled player kinds need for one note: the links to the engine, the
    note and its sound, pitch bend and glide, an amplitude envelope, the effects
    chain the note runs through and the left and right gains.

    The sampler makes every player up front and keeps it for its whole life; a
    voice takes a free player (or the oldest, by start serial), binds it to itself
    and to a note, and the player renders that note until it frees itself or is
    stopped. Players run on the audio thread and take no lock of their own; the
    voices and players read and write these members directly. */
class VLSoundPlayer : public juce::ReferenceCountedObject
{
public:
    VLSoundPlayer (VLMPESampler* sampler, VLNoteTuning* tuningManager, VLTempoManager* tempoManager, int playerIndex);
    ~VLSoundPlayer() override;

    /** Free while bound to no note. */
    bool isBoundToNote() const noexcept     { return note >= 0; }

    VLMPESampler* const sampler;
    VLNoteTuning* const tuningManager;
    VLTempoManager* const tempoManager;

    VLPlayerVoice* voice = nullptr;
    double sampleRate = 44100.0;
    const int playerIndex;
    int note = -1;
    juce::SynthesiserSound::Ptr sound;
    int startSerial = 0;
    double pitchBend = 0.0;

    VLCurveEnvelope ampEnvelope;

    float velocityGainLeft = 1.0f;
    float velocityGainRight = 1.0f;
    VLSliceGainRamp gainSmootherLeft, gainSmootherRight;

    float glideTime = 0.0f;
    int glideSourceNote = -1;

    // Last: every block reads the members above, so they share as few cache lines as
    // they can; the chain is read only when a note plays through it.
    /** An empty chain, prepared with the player; notes without group effects run through it.
        It stays empty: the wave player's block takes that for granted and never asks it. */
    VLEffectsChain effectsChain;

private:
    JUCE_DECLARE_NON_COPYABLE (VLSoundPlayer)
};
