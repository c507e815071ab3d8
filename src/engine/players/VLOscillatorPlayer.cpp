/*
 * Runs the life of one oscillator note, from start through release to a free player. startNote
 * builds the oscillator, gives it a first pitch, starts the envelope, works out the velocity gain
 * and picks the effects chain. stopNote either lets envelope and oscillator release or frees the
 * player at once. A note number below 0 marks the player as free, and endNote is where it is set.
 * Preparation and group effects are kept apart from the note, so a cleared player can start again
 * without being prepared anew.
 */
#include "engine/players/VLOscillatorPlayer.h"

#include "engine/voices/VLGroup.h"
#include "engine/oscillators/VLOscillatorSound.h"
#include "engine/players/VLPlayerTiming.h"
#include "foundation/tables/VLRandomSeeds.h"
#include "engine/host/VLNoteTuning.h"

#include <cmath>

namespace
{
// Equal temperament around A4: note 69 gives 440 Hz, 81 gives 880 and 57 gives 220. Fractional
// notes are allowed.
float hertzOf (double noteNumber) noexcept
{
    return (float) (440.0 * std::exp2 ((noteNumber - 69.0) / 12.0));
}
} // namespace

VLOscillatorPlayer::VLOscillatorPlayer (VLMPESampler* samplerToUse, VLNoteTuning* tuningManagerToUse,
                                        VLTempoManager* tempoManagerToUse, int indexInPool)
    : VLSoundPlayer (samplerToUse, tuningManagerToUse, tempoManagerToUse, indexInPool),
      oscillators (VLWaveformTables::getInstance()),
      effectChains (tempoManagerToUse),
      random (VLRandomSeeds::next()),
      effectsChain (tempoManagerToUse)
{
    workBuffer.setSize (2, 0);
    // Sizes the buffers and prepares the chains from the default settings, so the player has
    // working storage before the first call from outside.
    setPlaybackSettings (sampleRate, blockSize);
}

VLOscillatorPlayer::~VLOscillatorPlayer()
{
    reset();
}

//==============================================================================
void VLOscillatorPlayer::setPlaybackSettings (double newSampleRate, int newBlockSize)
{
    // The rate goes first because both prepare calls below read the member. A refused rate leaves
    // the old one, and they then use that.
    setSampleRate (newSampleRate);

    if (newBlockSize > 0)
        blockSize = newBlockSize;

    effectsChain.prepare (sampleRate, blockSize, 2, false);
    effectChains.prepare (sampleRate, blockSize);
    ensureCapacity (blockSize);
}

void VLOscillatorPlayer::setSampleRate (double newSampleRate)
{
    // Written as a negated comparison so that NaN is refused too; the second test catches
    // infinity.
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    ampEnvelope.setSampleRate (newSampleRate);
}

// Storage only grows: after 512 samples a request for 256 changes nothing. The three vectors are
// always resized together, so the size of one stands for all. The work buffer has its own test
// because its length in use can differ from theirs.
void VLOscillatorPlayer::ensureCapacity (int numSamples)
{
    if ((int) frequencies.size() < numSamples)
    {
        frequencies.resize ((size_t) numSamples);
        leftGains.resize ((size_t) numSamples);
        rightGains.resize ((size_t) numSamples);
    }

    // Reserved once, so later blocks only change the length in use.
    if (workBuffer.getNumSamples() < numSamples)
        workBuffer.setSize (2, numSamples, false, false, true);
}

void VLOscillatorPlayer::updateGroupEffects (const VLGroup& group)
{
    effectChains.setGroupEffects (&group, group.index, group.effectSettings);
}

void VLOscillatorPlayer::retainGroupEffects (const std::vector<const VLGroup*>& groups)
{
    effectChains.retainOnly ({ groups.begin(), groups.end() });
}

void VLOscillatorPlayer::removeGroupEffects (const VLGroup& group)
{
    effectChains.removeGroup (&group);
}

//==============================================================================
void VLOscillatorPlayer::startNote (int midiNote, float velocity, juce::SynthesiserSound* soundToPlay, int serial, float heldSeconds)
{
    // A null or foreign sound leaves the player as it was, since no member has been touched yet.
    auto* oscillatorSound = dynamic_cast<VLOscillatorSound*> (soundToPlay);

    if (oscillatorSound == nullptr)
        return;

    note = midiNote;
    sound = soundToPlay;
    // The pool compares this number to find the oldest note when it has no free player.
    startSerial = serial;
    samplesSinceStart = 0;

    auto& oscillator = oscillators.build (*oscillatorSound, random);

    // A first guess at the pitch; the first rendered sample sets the exact one, but the
    // plucked string takes its excitation from this one.
    const auto startNote = (int) std::trunc ((double) midiNote + oscillatorSound->getTuning());
    // The lookup gets a whole note number: note 60 with a tuning of 0.7 is looked up as 60.
    // Without a tuning manager that number is used directly.
    const auto tuned = tuningManager != nullptr ? (double) tuningManager->getTunedNoteNumber (startNote) : (double) startNote;
    oscillator.setFrequency (hertzOf (tuned), (float) sampleRate);
    oscillator.reset();

    // A draw of 0.25 in a frame of 2048 samples starts at sample 512. The cap below 1 keeps the
    // phase short of the frame length.
    if (auto* user = oscillators.getUserWavetable())
        if (oscillatorSound->randomPhase.load (std::memory_order_relaxed))
            user->setPhase (juce::jmin (0.9999999f, random.nextFloat()) * (float) user->getFrameLength());

    oscillator.noteOn (velocity);

    ampEnvelope.setSampleRate (sampleRate);
    ampEnvelope.setParameters (oscillatorSound->getEnvelope());
    ampEnvelope.noteOn();

    releaseAttenuation = VLPlayerTiming::releaseAttenuation (oscillatorSound->releaseTriggerDecay.load (std::memory_order_relaxed), heldSeconds);
    auto gain = releaseAttenuation;
    const auto ampVelTrack = oscillatorSound->ampVelTrack.load (std::memory_order_relaxed);

    // Velocity moves the gain between 1 - ampVelTrack and 1. A tracking of 0.5 at velocity 0.4
    // gives 0.2 + 1 - 0.5 = 0.7, and velocity 1 leaves the gain unchanged.
    if (ampVelTrack > 0.0f)
        gain *= ampVelTrack * velocity + 1.0f - ampVelTrack;

    velocityGainLeft = velocityGainRight = std::isfinite (gain) ? gain : 0.0f;

    // Every note fades in over its first slice.
    gainSmootherLeft.setCurrentAndTarget (0.0f);
    gainSmootherRight.setCurrentAndTarget (0.0f);

    startEffects (*oscillatorSound);
}

void VLOscillatorPlayer::startEffects (VLOscillatorSound& oscillatorSound)
{
    const auto* group = oscillatorSound.getGroup();
    noteChain = group != nullptr ? effectChains.find (group) : nullptr;
    // A raw pointer that may lead into noteChain, so the two must change together. Sounds without
    // a group, or whose group has no chain, use the player's own empty one.
    activeChain = noteChain != nullptr ? noteChain.get() : &effectsChain;

    noteTagCount = oscillatorSound.getGroupTags (noteTags.data());
    noteGroupIndex = oscillatorSound.getGroupIndex();
    // The chain is given the address of the player's own array, which the next note overwrites.
    activeChain->tagIds = noteTags.data();
    activeChain->tagCount = noteTagCount;

    resetEffects();
}

void VLOscillatorPlayer::resetEffects() noexcept
{
    // There is no active chain before the first note and after reset.
    if (activeChain == nullptr)
        return;

    // A chain the message thread is rebuilding at this moment keeps its state.
    const juce::ScopedTryLock chainLock (activeChain->getLock());

    if (chainLock.isLocked())
        activeChain->reset();
}

//==============================================================================
void VLOscillatorPlayer::stopNote (bool allowTailOff)
{
    // With tail-off the note number stays, so isFree remains false while the release sounds.
    if (! allowTailOff)
    {
        clearNote();
        return;
    }

    if (ampEnvelope.isActive())
        ampEnvelope.noteOff();

    oscillators.getCurrent().noteOff();
}

// Voice, pitch bend and effects stay as they are; reset clears those as well.
void VLOscillatorPlayer::clearNote() noexcept
{
    endNote();
    ampEnvelope.forceIdle();
}

void VLOscillatorPlayer::endNote() noexcept
{
    // The sounds are released on the message thread's terms: the instrument
    // keeps its own reference to every sound while the preset is loaded.
    note = -1;
    sound = nullptr;
}

void VLOscillatorPlayer::reset()
{
    pitchBend = 0.0;
    clearNote();
    // Must run while activeChain is still set, or the effects would keep their state. activeChain
    // is then cleared before noteChain, which may own what it points to.
    resetEffects();
    activeChain = nullptr;
    noteChain = nullptr;
    oscillators.getCurrent().reset();
    voice = nullptr;
}

void VLOscillatorPlayer::applyPitchBend (double semitones) noexcept
{
    // Stored even when no sound is playing, so a note started later finds the bend.
    pitchBend = semitones;

    if (auto* oscillatorSound = dynamic_cast<VLOscillatorSound*> (sound.get()))
    {
        // The sum is cut to a whole note: note 60 without tuning stays 60 for a bend of 0.5,
        // becomes 61 for 1.9 and 59 for -0.5.
        const auto bentNote = (int) std::trunc ((double) note + oscillatorSound->getTuning() + semitones);
        const auto tuned = tuningManager != nullptr ? (double) tuningManager->getTunedNoteNumber (bentNote) : (double) bentNote;
        oscillators.getCurrent().setFrequency (hertzOf (tuned), (float) sampleRate);
    }
}
