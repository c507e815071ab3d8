#pragma once

#include "effects/modulators/VLCurveEnvelope.h"
#include "engine/players/VLPlayerVoice.h"
#include "engine/players/VLSliceGainRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VLMPESampler;
class VLTempoManager;
class VLNoteTuning;

/** What both pooled player kinds need for one note: the links to the engine, the
    note and its sound, pitch bend and glide, an amplitude envelope and the left and
    right gains. Each kind keeps its own empty effects chain, after its per-block members.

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

    // Every block reads the members above: the player kinds' own come straight after
    // them, so that a block's reads share as few cache lines as they can.

private:
    JUCE_DECLARE_NON_COPYABLE (VLSoundPlayer)
};
