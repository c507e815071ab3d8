#pragma once

#include "signal/modulation/VLModulationData.h"
#include "engine/players/VLOutputRoutes.h"
#include "engine/players/VLPlayerEffectChains.h"
#include "engine/players/VLPlayerOscillators.h"
#include "engine/players/VLSoundPlayer.h"
#include "signal/realtime/VLTagIndexList.h"

#include <array>
#include <memory>
#include <vector>

class VLGroup;
class VLOscillatorSound;

/** Plays one note of one oscillator sound.

    The sampler keeps a pool of these; a voice takes one, starts it on a sound,
    renders it every sub-block and stops it at note-off. Each note plays a fresh
    oscillator of the kind the sound's waveform names, built in the player's own
    storage. Pitch (tuning, key tracking, glide, bend), gain (envelope, velocity,
    release-trigger attenuation, the three-stage pan and the sound's, group's and
    instrument's volumes) and the oscillator's parameters with their modulation
    are worked out once per 64-sample slice; the block then runs through the
    player's copy of the group's effects and into the sound's output routes.

    Everything here runs on the audio thread and allocates nothing once the
    player knows the host's block size, except the effects-chain updates, which
    run on the message thread. */
class VLOscillatorPlayer : public VLSoundPlayer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VLOscillatorPlayer>;

    static constexpr int sliceLength = VLModulationData::samplesPerSlice;

    VLOscillatorPlayer (VLMPESampler* sampler, VLNoteTuning* tuningManager, VLTempoManager* tempoManager, int playerIndex);
    ~VLOscillatorPlayer() override;

    //==============================================================================
    /** Starts a note of the sound (anything but an oscillator sound is ignored);
        heldSeconds is how long the key was held, for release triggers. The voice
        sets the player's voice, glide and pitch bend first. */
    void startNote (int midiNote, float velocity, juce::SynthesiserSound* soundToPlay, int serial, float heldSeconds);

    /** With tail-off the envelope and the oscillator release; without, the player is freed at once. */
    void stopNote (bool allowTailOff);

    /** Renders numSamples and adds them from startSample on to the sound's routes:
        the main and auxiliary outputs in output (two channels each, main first)
        and the sampler's bus buffers. */
    void render (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                 const std::shared_ptr<VLModulationData>& modulation);

    /** Frees the player completely: no note, no sound, no voice, silent effects. */
    void reset();

    /** Frees the note at once (a voice taking the player over). */
    void clearNote() noexcept;

    /** A rate of 0 or less keeps the current one. Not on the audio thread. */
    void setPlaybackSettings (double newSampleRate, int newBlockSize);

    /** A rate of 0 or less is ignored. */
    void setSampleRate (double newSampleRate);

    /** The bend takes effect from the next slice. */
    void setPitchBend (double semitones) noexcept         { pitchBend = semitones; }

    /** A bend that moves the oscillator at once, as a pitch-bend message does. */
    void applyPitchBend (double semitones) noexcept;

    void setVoice (VLPlayerVoice* newVoice) noexcept      { voice = newVoice; }
    bool isFree() const noexcept                          { return note < 0; }

    //==============================================================================
    /** Makes or rebuilds the player's copy of the group's effects. Message thread. */
    void updateGroupEffects (const VLGroup& group);

    /** Forgets the effects of every group not listed. Message thread. */
    void retainGroupEffects (const std::vector<const VLGroup*>& groups);

    /** Forgets the effects of the group, which has left the preset. Message thread. */
    void removeGroupEffects (const VLGroup& group);

    VLPlayerEffectChains& getEffectChains() noexcept      { return effectChains; }
    VLOscillator& getOscillator() noexcept                { return oscillators.getCurrent(); }
    int getSamplesSinceStart() const noexcept             { return samplesSinceStart; }
    float getReleaseAttenuation() const noexcept          { return releaseAttenuation; }
    int getBlockSize() const noexcept                     { return blockSize; }

private:
    /** Fills frequencies and gains for the block; returns the sample at which the
        amplitude envelope fell silent, or count when it still sounds at the end. */
    int computeSliceControls (VLOscillatorSound& oscillatorSound, int count, const std::shared_ptr<VLModulationData>& modulation);

    /** Copies the sound's oscillator settings for one slice and applies its modulation. */
    void updateOscillatorForSlice (VLOscillatorSound& oscillatorSound, int sliceIndex, bool modulated,
                                   const std::shared_ptr<VLModulationData>& modulation);

    void startEffects (VLOscillatorSound& oscillatorSound);
    void endNote() noexcept;
    void resetEffects() noexcept;
    void ensureCapacity (int numSamples);
    float frequencyAt (const VLOscillatorSound& oscillatorSound, double tunedNote, double offset, int sampleInNote) const noexcept;

    VLPlayerOscillators oscillators;
    int samplesSinceStart = 0;
    int blockSize = 512;
    float releaseAttenuation = 1.0f;

    std::vector<float> frequencies, leftGains, rightGains;
    juce::AudioBuffer<float> workBuffer;

    VLPlayerEffectChains effectChains;
    juce::Random random;    // noise seeds, string excitations, random start phases
    VLPlayerEffectChains::ChainPtr noteChain;
    VLEffectsChain* activeChain = nullptr;
    std::array<int, VLTagIndexList::capacity> noteTags {};
    int noteTagCount = 0;
    int noteGroupIndex = -1;
    juce::MidiBuffer emptyMidi;

    /** An empty chain, prepared with the player; notes without group effects run through it. */
    VLEffectsChain effectsChain;

    JUCE_DECLARE_NON_COPYABLE (VLOscillatorPlayer)
};
