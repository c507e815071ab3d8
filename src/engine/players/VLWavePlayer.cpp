/*
 * Carries a note through its life outside the sample loops: it binds the player to a zone, sets up
 * delay, retrigger, envelope, velocity and effects, and frees the player when the note ends.
 * startNote clears what an earlier note left through reset, gathers what rendering needs in source
 * and hands streamed zones to the loader. stopNote either ends the note at once, through
 * stopAtOnce and leaveVoice, or sets off a release that rendering has to play out. The methods
 * share note, voice, startDelaySamples and the retrigger fields; a note below 0 marks a free
 * player.
 */
#include "engine/players/VLWavePlayer.h"

#include "engine/voices/VLBlockNoteTuning.h"
#include "engine/voices/VLGroup.h"
#include "engine/voices/VLMPESampler.h"
#include "engine/players/VLPlayerTiming.h"
#include "engine/samples/VLSamplerSound.h"
#include "signal/modulation/VLTempoManager.h"
#include "engine/players/VLVelocityFilterBinding.h"
#include "effects/filters/VLFilterProcessor.h"
#include "effects/filters/VLOnePoleLowPassFilterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "engine/host/VLEngineInstrument.h"

namespace
{
// A player may have no tempo manager; conversions to samples then still get a tempo to work with.
float beatsPerMinuteOf (const VLTempoManager* tempoManager) noexcept
{
    return tempoManager != nullptr ? tempoManager->getBpm() : VLTempoManager::defaultBpm;
}

// Looks at the binding's settings alone, not at the processor they point to, so the caller still
// has to check the effect index.
bool isVelocityFilterTarget (const VLBindingSettings& binding) noexcept
{
    return binding.enabled
        && binding.level == VLBindingLevel::group
        && binding.type == VLBindingType::effect
        && (binding.parameter == VLBindingParameter::FX_FILTER_FREQUENCY
            || binding.parameter == VLBindingParameter::FX_FILTER_RESONANCE);
}
} // namespace

VLWavePlayer::VLWavePlayer (VLMPESampler* samplerToUse, VLNoteTuning* tuningManagerToUse, VLTempoManager* tempoManagerToUse,
                            std::shared_ptr<VLJobPool> pool, int indexInPool)
    : VLSoundPlayer (samplerToUse, tuningManagerToUse, tempoManagerToUse, indexInPool),
      groupGainSmoother (VLSliceGainRamp::rampLength),
      effectChains (tempoManagerToUse),
      effectsChain (tempoManagerToUse),
      loader (std::move (pool))
{
    // Either borrowed from the sampler or owned through ownScratch. prepare() tells the two cases
    // apart by whether ownScratch is null.
    if (sampler != nullptr)
        scratch = &sampler->getPlayerScratch();
    else
        scratch = (ownScratch = std::make_unique<VLPlayerScratch>()).get();

    // Null when the tuning manager is of another type.
    blockTuning = dynamic_cast<const VLBlockNoteTuning*> (tuningManager);
    groupGainSmoother.setCurrentAndTargetValue (1.0f);
    // Comes last because it reserves space through scratch, which has to be set by then.
    setPlaybackSettings (sampleRate, blockSize);
}

VLWavePlayer::~VLWavePlayer()
{
    reset();
}

//==============================================================================
void VLWavePlayer::setPlaybackSettings (double newSampleRate, int newBlockSize)
{
    // Zero, negative, infinite and NaN rates are turned away (NaN fails the comparison), so the
    // old rate stays in use for the steps below.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
    {
        sampleRate = newSampleRate;
        ampEnvelope.setSampleRate (newSampleRate);
    }

    if (newBlockSize > 0)
        blockSize = newBlockSize;

    // 0.01 seconds at 48000 Hz gives 480 samples. The lower bound of 1 keeps the fade from having
    // no length at a very low rate.
    releaseFadeLength = juce::jmax (1, juce::roundToInt (releaseFadeSeconds * sampleRate));

    effectsChain.prepare (sampleRate, blockSize, effectsChannels, false);
    effectChains.prepare (sampleRate, blockSize);
    prepare();
    ensureCapacity (blockSize);

    // A sampler sizes the scratch its players share when it is prepared; a player set up
    // on its own with a sampler that never was (a tool rendering one zone) sizes it here.
    // Reserving never shrinks, so the sampler's own sizing makes this do nothing.
    scratch->reserve (blockSize, streamExtraFrames);
}

void VLWavePlayer::prepare()
{
    // Sized for streaming whatever the current mode: a note start may switch a
    // player to streaming, and must not allocate on the audio thread when it does.
    // A sampler's players share its scratch, which the sampler sizes itself while
    // nothing renders.
    if (ownScratch != nullptr)
        ownScratch->reserve (blockSize, streamExtraFrames);
}

//==============================================================================
void VLWavePlayer::updateGroupEffects (const VLGroup& group)
{
    // The group's address is the key: startEffects finds the chain by the same pointer.
    effectChains.setGroupEffects (&group, group.index, group.effectSettings);
}

void VLWavePlayer::retainGroupEffects (const std::vector<const VLGroup*>& groups)
{
    effectChains.retainOnly ({ groups.begin(), groups.end() });
}

void VLWavePlayer::removeGroupEffects (const VLGroup& group)
{
    effectChains.removeGroup (&group);
}

//==============================================================================
int VLWavePlayer::engineModeFor (const VLSamplerSound& zone) const noexcept
{
    // The zone's own mode wins over the sampler's, and streaming is left when both say noMode. A
    // zone set to memoryMode therefore plays from memory even under a sampler set to
    // streamingMode.
    if (const auto zoneMode = zone.getPlaybackMode(); zoneMode != noMode)
        return zoneMode;

    if (sampler != nullptr)
        if (const auto samplerMode = sampler->getEngineMode(); samplerMode != noMode)
            return samplerMode;

    return streamingMode;
}

void VLWavePlayer::startZone (VLSamplerSound& zone)
{
    loader.startZone (zone);
}

//==============================================================================
void VLWavePlayer::startNote (int midiNote, float velocity, juce::SynthesiserSound* soundToPlay,
                              float pitchBendSemitones, int serial, float heldSeconds)
{
    // A player that still holds a sound is being taken over. reset() sets voice to null, so the
    // new owner is put aside and restored; otherwise the new note would have no voice to leave
    // when it ends.
    if (sound != nullptr)
    {
        // The voice that is starting this note has made itself the owner already;
        // the previous owner notices the change at its next render.
        auto* newOwner = voice;
        retriggerEnabled = false;
        retriggerCountdown = -1;
        waitingForRetrigger = false;
        startDelaySamples = 0;
        reset();
        voice = newOwner;
    }

    note = midiNote;
    startSerial = serial;
    sound = soundToPlay;
    source = {};
    // -1 means that no fade is under way; 0 or more counts as releasing in isFree.
    releaseFadeRemaining = -1;
    stopAfterBlock = false;
    // Emptied so that the first slice works out pitch and pan afresh: the NaN they start with
    // equals no input. The settings key's file length of -1 likewise matches no real length.
    pitchCache = {};
    settingsKey = {};
    panCache = {};

    auto* zone = dynamic_cast<VLSamplerSound*> (soundToPlay);
    playingZone = zone;

    if (zone == nullptr)
        return;

    source.file = zone->getWaveFile();

    if (source.file == nullptr)
        return;

    // Set after the file is known to exist, so a source with a zone has a file too.
    source.zone = zone;
    source.group = zone->getGroup();
    source.instrument = zone->getInstrument();
    // Taken once per note. applyZoneTiming goes by the same value, so a file opened later does not
    // make a running note start streaming at its retrigger.
    source.playable = source.file->isOpen.load();

    // Stays at 1 for the other triggers, so that applyVelocity can use it without asking which
    // trigger the zone has.
    releaseAttenuation = zone->getTrigger() == VLSamplerSound::releaseTrigger
                             ? VLPlayerTiming::releaseAttenuation (zone->getReleaseTriggerDecay(), heldSeconds)
                             : 1.0f;

    engineMode = engineModeFor (*zone);

    // Every chain is prepared for two channels whatever the file holds, so a file
    // of another width needs no new preparation here.
    if (source.file->numChannels > 0)
        effectsChannels = source.file->numChannels;

    if (engineMode == streamingMode && source.playable)
    {
        prepare();
        startZone (*zone);
    }

    // Both modes' positions are set, whichever mode the note plays in.
    const auto start = (double) zone->getStart();
    streamPosition = memoryPosition = start;
    samplesPlayed = 0;
    historyStart = historyLength = 0;
    framesAhead.clear();

    const auto bpm = beatsPerMinuteOf (tempoManager);
    startDelaySamples = VLPlayerTiming::toSamples (zone->getDelay(), zone->getDelayUnit(), sampleRate, bpm, 0);

    retriggerEnabled = zone->isRetriggerEnabled();
    // Without retrigger the countdown has to be -1: handleFinished takes a positive countdown with
    // retriggerEnabled off as a note that is over, and stops it.
    retriggerCountdown = retriggerEnabled
                             ? VLPlayerTiming::toSamples (zone->getRetriggerInterval(), zone->getRetriggerIntervalUnit(), sampleRate, bpm, -1)
                             : -1;
    waitingForRetrigger = false;

    ampEnvEnabled = zone->isAmpEnvEnabled();

    if (ampEnvEnabled)
    {
        ampEnvelope.setSampleRate (sampleRate);
        ampEnvelope.setParameters (zone->getEnvelope());
        ampEnvelope.noteOn();
    }

    // The gains start at 0, so the ramps climb from silence instead of jumping to the note's
    // level.
    gainSmootherLeft.setCurrentAndTarget (0.0f);
    gainSmootherRight.setCurrentAndTarget (0.0f);
    groupGainSmoother.setCurrentAndTargetValue (0.0f);

    // Reads releaseAttenuation, and startEffects reads the group and instrument in source, so both
    // calls follow those assignments.
    applyVelocity (velocity, zone->getAmpVelTrack());
    startEffects (velocity);

    pitchBend = pitchBendSemitones;
}

// Blends velocity in by the tracking amount. With velocity 0.6 and ampVelTrack 0.5 the factor is
// 0.6 * 0.5 + 1 - 0.5 = 0.8; at full tracking it is the velocity itself, and at 0 or less velocity
// has no effect. A result that is not finite becomes 0, which keeps NaN out of the velocity gains.
void VLWavePlayer::applyVelocity (float velocity, float ampVelTrack)
{
    auto gain = releaseAttenuation;

    if (ampVelTrack > 0.0f)
        gain *= velocity * ampVelTrack + 1.0f - ampVelTrack;

    velocityGainLeft = velocityGainRight = std::isfinite (gain) ? gain : 0.0f;
}

void VLWavePlayer::startEffects (float velocity)
{
    auto* group = source.group;
    // activeChain is a raw pointer to what noteChain holds, so the two are set together here and
    // cleared together in reset. A group without a chain falls back to the player's empty one.
    noteChain = group != nullptr ? effectChains.find (group) : nullptr;
    activeChain = noteChain != nullptr ? noteChain.get() : &effectsChain;

    noteTagCount = 0;

    if (group != nullptr)
        noteTagCount = group->tagIndices.copyTo (noteTags.data());

    // The chain gets a pointer into the player's own array, not a copy. This happens before the
    // lock is tried, so the chain has this note's tags even when the steps below are skipped.
    activeChain->tagIds = noteTags.data();
    activeChain->tagCount = noteTagCount;

    // A chain that the message thread is rebuilding at this moment plays as it stands.
    const juce::ScopedTryLock chainLock (activeChain->getLock());

    if (! chainLock.isLocked())
        return;

    const auto bindings = source.instrument != nullptr ? source.instrument->getVelocityBindings() : nullptr;
    // The chain's slots and the group's settings can differ in number, so the smaller one bounds
    // the index: 3 slots and 2 settings allow effects 0 and 1. Without a group it is 0 and no
    // binding finds a target.
    const auto numEffects = group != nullptr ? juce::jmin (activeChain->getNumSlots(), group->effectSettings.size()) : 0;

    auto targetOf = [this, numEffects] (const VLBindingSettings& binding) -> VLModulatableProcessorBase*
    {
        if (! isVelocityFilterTarget (binding) || binding.effectIndex < 0 || binding.effectIndex >= numEffects)
            return nullptr;

        return activeChain->getProcessor (binding.effectIndex);
    };

    // Velocity moved the filters of this chain at its last note: back to their settings first.
    if (bindings != nullptr)
        for (auto* binding : *bindings)
            if (auto* processor = targetOf (*binding->getSettings()))
                if (dynamic_cast<VLFilterProcessor*> (processor) != nullptr || dynamic_cast<VLOnePoleLowPassFilterProcessor*> (processor) != nullptr)
                    processor->updateFromEffectSetting();

    // Sits between the two passes, so that velocity's filter values are written after the reset.
    activeChain->reset();

    if (bindings != nullptr)
    {
        // A pass of its own because several bindings may aim at one filter, say one at its
        // frequency and one at its resonance. Restoring settings inside this loop could undo what
        // an earlier binding had just set.
        for (auto* binding : *bindings)
        {
            const auto settings = binding->getSettings();

            if (auto* processor = targetOf (*settings))
                VLVelocityFilterBinding::apply (*settings, (double) velocity, *processor);
        }
    }
}

//==============================================================================
void VLWavePlayer::stopNote (bool allowTailOff, float releaseTime)
{
    // Cleared before the cases below part, so that a released note does not start over while its
    // tail plays.
    retriggerEnabled = false;
    retriggerCountdown = -1;
    waitingForRetrigger = false;

    // A note still in its start delay has not sounded yet, so it has no tail to play even when one
    // is allowed.
    if (startDelaySamples > 0)
    {
        startDelaySamples = 0;
        stopAtOnce();
        return;
    }

    if (! allowTailOff)
    {
        stopAtOnce();
        return;
    }

    // There is no release stage to enter here, and releaseTime plays no part. A fade already under
    // way keeps its count, so a second stop does not begin it again.
    if (! ampEnvEnabled)
    {
        // A one-shot plays to its end; a loop would play forever, so it fades out.
        if (source.zone != nullptr && source.zone->isLoopEnabled() && releaseFadeRemaining < 0)
            releaseFadeRemaining = releaseFadeLength;

        return;
    }

    // The caller's time comes first, then the zone's release, then what the envelope already
    // holds.
    const auto release = releaseTime > 0.0f ? releaseTime
                                            : (source.zone != nullptr ? source.zone->getEnvelope().release : ampEnvelope.getParameters().release);
    // The envelope takes the time multiplied by 1000: a release of 0.25 goes in as 250.
    ampEnvelope.setReleaseTime (release * 1000.0f);

    if (! ampEnvelope.isActive())
        return;

    ampEnvelope.noteOff();
}

// Ends the note without a tail. The player is free on return, so callers leave straight away and
// must not rely on the note's state any more.
void VLWavePlayer::stopAtOnce()
{
    retriggerEnabled = false;
    retriggerCountdown = -1;
    waitingForRetrigger = false;
    startDelaySamples = 0;
    leaveVoice();
}

void VLWavePlayer::leaveVoice()
{
    // Has to come before reset(), which sets voice to null.
    if (voice != nullptr)
        voice->removePlayer (this);

    reset();
}

// Makes the player free without telling its voice; a player that its voice still lists has to go
// through leaveVoice. Calling it again does no harm, as activeChain is null by then.
void VLWavePlayer::reset()
{
    streamPosition = 0.0;
    framesAhead.clear();
    startDelaySamples = 0;
    retriggerCountdown = -1;
    retriggerEnabled = false;
    waitingForRetrigger = false;
    note = -1;
    sound = nullptr;
    playingZone = nullptr;
    loader.unbind();
    ampEnvelope.forceIdle();

    if (activeChain != nullptr)
    {
        // The message thread may hold the lock while it rebuilds the chain. The audio thread does
        // not wait for it and goes on without resetting the chain.
        const juce::ScopedTryLock chainLock (activeChain->getLock());

        if (chainLock.isLocked())
            activeChain->reset();
    }

    // Let go after the lock's scope has closed: the lock belongs to the chain, which may be
    // destroyed once noteChain drops it.
    activeChain = nullptr;
    noteChain = nullptr;
    source = {};
    releaseFadeRemaining = -1;
    voice = nullptr;
}

bool VLWavePlayer::isFree (bool considerReleasing) const noexcept
{
    if (note < 0)
        return true;

    // Comes before the envelope check, because the envelope of a retriggering note may have ended
    // while the next repeat is still due.
    if (retriggerEnabled || waitingForRetrigger)
        return false;

    if (ampEnvEnabled && ! ampEnvelope.isActive())
        return true;

    // Lets the caller count a note that is fading or in its release as available, before it has
    // fallen silent.
    if (considerReleasing)
    {
        if (ampEnvEnabled && ampEnvelope.getState() == VLCurveEnvelope::release)
            return true;

        if (releaseFadeRemaining >= 0)
            return true;
    }

    return false;
}

bool VLWavePlayer::canPlaySound (juce::SynthesiserSound* candidate) const noexcept
{
    // A null candidate gives false, as the cast of null is null.
    return dynamic_cast<VLSamplerSound*> (candidate) != nullptr;
}

// Starts the zone over within the same note. Velocity gains, gain smoothers and effects stay as
// they are, unlike in startNote.
void VLWavePlayer::applyZoneTiming (VLSamplerSound& zone)
{
    const auto start = (double) zone.getStart();
    streamPosition = memoryPosition = start;
    samplesPlayed = 0;
    historyStart = historyLength = 0;
    framesAhead.clear();

    const auto bpm = beatsPerMinuteOf (tempoManager);
    startDelaySamples = VLPlayerTiming::toSamples (zone.getDelay(), zone.getDelayUnit(), sampleRate, bpm, 0);
    // Reloaded without a look at retriggerEnabled, so the caller needs that flag on: with it off,
    // a positive countdown makes handleFinished stop the note.
    retriggerCountdown = VLPlayerTiming::toSamples (zone.getRetriggerInterval(), zone.getRetriggerIntervalUnit(), sampleRate, bpm, -1);
    waitingForRetrigger = false;

    if (ampEnvEnabled)
        ampEnvelope.noteOn();

    // The stream position has jumped back to the zone's start, so the loader has to begin again
    // too. Memory mode just reads on from memoryPosition.
    if (engineMode == streamingMode && source.playable)
        startZone (zone);
}
