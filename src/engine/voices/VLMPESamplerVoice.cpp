#include "engine/voices/VLMPESamplerVoice.h"

#include "engine/voices/VLMPESampler.h"
#include "engine/samples/VLSamplerSound.h"
#include "engine/players/VLWavePlayer.h"
#include "engine/voices/VLZoneIndex.h"
#include "engine/voices/VLZoneVelocity.h"
#include "engine/host/VLEngineHost.h"
#include "engine/host/VLEngineInstrument.h"
#include "engine/host/VLNoteTuning.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float maxFourteenBit = 16383.0f;

/** False for a zone of the index that a note trigger's tests would refuse now: a note-on
    tries first zones only with no other key held, legato zones only with one, and a
    zone's sequence plays only at its position. */
bool mayAnswer (const VLMPESampler& sampler, const VLZoneIndex::NoteCandidate& candidate, bool anotherKeyHeld) noexcept
{
    if (candidate.trigger == VLSamplerSound::firstTrigger && anotherKeyHeld)
        return false;

    if (candidate.trigger == VLSamplerSound::legatoTrigger && ! anotherKeyHeld)
        return false;

    return sampler.isSequenceDue (candidate.seqLength, candidate.trigger, candidate.seqMode, candidate.seqPosition);
}
} // namespace

VLMPESamplerVoice::VLMPESamplerVoice (VLEngineHost& processorToUse, VLMPESampler& samplerToUse,
                                      VLEngineInstrument& instrumentToUse, int index)
    : processor (processorToUse),
      sampler (samplerToUse),
      instrument (instrumentToUse),
      modulationEngine (&samplerToUse, &instrumentToUse),
      voiceIndex (index)
{
    modulationDataSlot.setInitial (std::make_unique<SharedModulationData> (std::make_shared<VLModulationData> (0, 0)));
    modulationEngine.onBindingsChanged = [this] { updateModulationDataShape(); };
}

VLMPESamplerVoice::~VLMPESamplerVoice()
{
    modulationEngine.onBindingsChanged = nullptr;
}

//==============================================================================
void VLMPESamplerVoice::noteStarted()
{
    const auto note = currentlyPlayingNote;
    const auto curved = processor.applyVelocityCurve (note.noteOnVelocity.as7BitInt());
    velocity = juce::MPEValue::from7BitInt (curved).asUnsignedFloat();
    releaseTriggered = false;

    if (note.initialNote < 128)
    {
        sampler.noteOnRecords[(size_t) note.initialNote].velocity = (float) velocity;
        sampler.getHoldClock().noteOn (note.initialNote);
    }

    if (triggerSounds (attackTrigger, note.midiChannel, note.initialNote, (float) velocity, -1, -1,
                       note.totalPitchbendInSemitones, 0.0f))
        sampler.lastTriggeredNote = note.initialNote;

    modulationEngine.noteStarted();
    writeMpeInputs();
}

void VLMPESamplerVoice::noteStopped (bool allowTailOff)
{
    modulationEngine.noteReleased();

    for (int i = (int) activeWavePlayers.size(); --i >= 0;)
    {
        // A stop without tail leaves the list at once, so the index may have moved past its end.
        if (i >= (int) activeWavePlayers.size())
            continue;

        auto* player = activeWavePlayers[(size_t) i];

        if (! player->isBoundToNote())
            activeWavePlayers.erase (activeWavePlayers.begin() + i);
        else
            player->stopNote (allowTailOff, 0.0f);
    }

    stopOscillatorPlayers (allowTailOff);

    // JUCE may stop the same note twice (turning everything off releases the notes it
    // still tracks); its release zones start only once.
    if (! allowTailOff || releaseTriggered)
        return;

    releaseTriggered = true;
    const auto note = currentlyPlayingNote;
    const auto known = juce::isPositiveAndBelow (note.initialNote, 128);
    const auto noteOnVelocity = known ? sampler.noteOnRecords[(size_t) note.initialNote].velocity : 0.0f;
    const auto heldSeconds = known ? sampler.getHoldClock().getHeldSeconds (note.initialNote) : 0.0f;

    triggerSounds (releaseTrigger, note.midiChannel, note.initialNote, noteOnVelocity, -1, -1,
                   note.totalPitchbendInSemitones, heldSeconds);
}

void VLMPESamplerVoice::turnOff (bool allowTailOff)
{
    currentlyPlayingNote.noteOffVelocity = juce::MPEValue::from7BitInt (64);
    currentlyPlayingNote.keyState = juce::MPENote::off;
    noteStopped (allowTailOff);
}

void VLMPESamplerVoice::notePitchbendChanged()
{
    const auto bend = currentlyPlayingNote.totalPitchbendInSemitones;

    for (int i = (int) activeWavePlayers.size(); --i >= 0;)
    {
        auto* player = activeWavePlayers[(size_t) i];

        if (! player->isBoundToNote())
            activeWavePlayers.erase (activeWavePlayers.begin() + i);
        else
            player->setPitchBend (bend);
    }

    bendOscillatorPlayers (bend);
}

void VLMPESamplerVoice::notePressureChanged()
{
    const auto pressure = currentlyPlayingNote.pressure.as14BitInt();
    modulationEngine.inputs.pressure = processor.applyPressureCurve (pressure);
    lastPressure = (float) pressure / maxFourteenBit;
    mpeInputsValid = true;
}

void VLMPESamplerVoice::noteTimbreChanged()
{
    const auto timbre = currentlyPlayingNote.timbre.as14BitInt();
    modulationEngine.inputs.timbre = processor.applyTimbreCurve (timbre);
    lastTimbre = (float) timbre / maxFourteenBit;
    mpeInputsValid = true;
}

void VLMPESamplerVoice::writeMpeInputs()
{
    auto& inputs = modulationEngine.inputs;
    const auto timbre = currentlyPlayingNote.timbre.as14BitInt();
    const auto pressure = currentlyPlayingNote.pressure.as14BitInt();

    inputs.midiChannel = currentlyPlayingNote.midiChannel;
    inputs.velocity = (float) velocity;
    inputs.timbre = processor.applyTimbreCurve (timbre);
    inputs.pressure = processor.applyPressureCurve (pressure);
    lastTimbre = (float) timbre / maxFourteenBit;
    lastPressure = (float) pressure / maxFourteenBit;
    mpeEnabledCopy = processor.isMpeEnabled();
    inputs.mpeEnabled = mpeEnabledCopy;
    mpeInputsValid = true;
}

//==============================================================================
int VLMPESamplerVoice::getSelectionNote (int note) const
{
    if (! processor.selectsSamplesByAdjustedTuning())
        return note;

    // Halves go to the even note, as the tuning table's neighbours would.
    return (int) std::nearbyint (sampler.getTuningManager().getTunedNoteNumber (note));
}

bool VLMPESamplerVoice::collectHeldNotes (bool* heldNotes) const
{
    bool anotherKeyHeld = false;

    for (int i = 0; i < sampler.getNumVoices(); ++i)
    {
        const auto* other = sampler.getVoice (i);

        if (other == nullptr || other == this || ! other->isActive())
            continue;

        const auto otherNote = other->getCurrentlyPlayingNote();

        if (otherNote.keyState != juce::MPENote::off && juce::isPositiveAndBelow (otherNote.initialNote, 128))
        {
            heldNotes[otherNote.initialNote] = true;
            anotherKeyHeld = true;
        }
    }

    return anotherKeyHeld;
}

/** What one trigger asks, worked out once before its zones are walked. */
struct VLMPESamplerVoice::Trigger
{
    int type = attackTrigger;
    int channel = 1;
    int note = -1;              // the played note: legato zones and the players' start note
    int selectionNote = -1;     // the note zones are chosen by (the tuned one, when asked for)
    float velocity = 0.0f;      // on the zones' scale, from velocityStep
    int velocityStep = 0;
    int controller = -1, value = -1;
    double pitchBend = 0.0;
    float heldSeconds = 0.0f;
    bool anotherKeyHeld = false;
    bool heldNotes[128] = {};
    int controllers[VLControllerTable::numControllers] = {};
};

bool VLMPESamplerVoice::matchesZone (VLSamplerSound& zone, const Trigger& t, bool& legato) const
{
    legato = false;

    if (t.type == ccTrigger)
        return sampler.zoneMatchesController (zone, t.channel, t.controller, t.value);

    if (t.type == releaseTrigger)
        return sampler.zoneMatchesNote (zone, t.channel, t.selectionNote, t.velocity, VLSamplerSound::releaseTrigger,
                                        t.heldNotes, t.controllers);

    if (t.type != attackTrigger)
        return false;

    if (sampler.zoneMatchesNote (zone, t.channel, t.selectionNote, t.velocity, VLSamplerSound::attackTrigger,
                                 t.heldNotes, t.controllers))
    {
        legato = t.anotherKeyHeld;
        return true;
    }

    if (! t.anotherKeyHeld)
        return sampler.zoneMatchesNote (zone, t.channel, t.selectionNote, t.velocity, VLSamplerSound::firstTrigger,
                                        t.heldNotes, t.controllers);

    // Legato zones are chosen by the played key itself, not the tuned one.
    legato = sampler.zoneMatchesNote (zone, t.channel, t.note, t.velocity, VLSamplerSound::legatoTrigger,
                                      t.heldNotes, t.controllers);
    return legato;
}

bool VLMPESamplerVoice::exceedsTagPolyphony (const VLSamplerSound& playing)
{
    const auto& tags = playing.getTagIndices();

    for (int i = 0, n = tags.size(); i < n; ++i)
    {
        const auto tag = tags[i];

        if (! juce::isPositiveAndBelow (tag, maxCountedTags))
            continue;

        const auto* setting = instrument.getTag (tag);
        const auto polyphony = setting != nullptr ? setting->polyphony.load (std::memory_order_relaxed) : -1;
        const auto count = ++tagCounts[(size_t) tag];

        if (polyphony >= 0 && polyphony < count)
        {
            // A stopped player holds no place: the counts it took go back.
            for (int j = 0; j <= i; ++j)
                if (juce::isPositiveAndBelow (tags[j], maxCountedTags))
                    --tagCounts[(size_t) tags[j]];

            return true;
        }
    }

    return false;
}

void VLMPESamplerVoice::makeRoomFor (VLSamplerSound& zone, int startNote)
{
    const auto& tags = zone.getTagIndices();
    tagCounts.fill (0);

    for (int i = 0, n = tags.size(); i < n; ++i)
        if (juce::isPositiveAndBelow (tags[i], maxCountedTags))
            tagCounts[(size_t) tags[i]] = 1;

    // One lock for the whole pool, not one per player.
    const auto numPlayers = sampler.copyWavePlayers (poolPlayers.data(), (int) poolPlayers.size());

    for (int i = 0; i < numPlayers; ++i)
    {
        auto* player = poolPlayers[(size_t) i];
        auto* playing = player != nullptr ? player->getZone() : nullptr;

        if (playing == nullptr)
            continue;

        // Playing a zone again on the same note releases its previous player.
        if (player->note == startNote && playing == &zone)
        {
            player->stopNote (true, 0.0f);
            continue;
        }

        const auto normalSilencing = playing->getSilencingMode() == 1;

        if (! player->isBoundToNote() || player->isFree (normalSilencing))
            continue;

        const auto decay = playing->getSilencingDecay();
        const auto stop = [&] { player->stopNote (decay > 0.0f || normalSilencing, decay); };
        const auto& silencedBy = playing->getSilencedByTagIndices();
        bool silenced = false;

        for (int t = 0; t < tags.size() && ! silenced; ++t)
            silenced = silencedBy.contains (tags[t]);

        if (silenced)
            stop();
        else if (exceedsTagPolyphony (*playing))
            stop();
    }
}

bool VLMPESamplerVoice::triggerIndexedZones (const VLZoneIndex& index, const Trigger& t, bool streaming, bool& started)
{
    if (t.type == ccTrigger)
    {
        for (auto* zone : index.getZonesForController (t.controller))
            started = triggerZone (*zone, t, streaming) || started;

        return true;
    }

    // A legato start may choose by the played key and other zones by the tuned one:
    // when they differ, every zone is walked.
    if (t.type == attackTrigger && t.anotherKeyHeld && t.selectionNote != t.note)
        return false;

    if (t.type != attackTrigger && t.type != releaseTrigger)
        return true;    // no zone answers other triggers

    // Only zones that pass these cheap tests are read; their own tests still decide.
    for (const auto& candidate : index.getNoteCandidates (t.selectionNote, t.velocityStep, t.type == releaseTrigger))
        if (mayAnswer (sampler, candidate, t.anotherKeyHeld))
            started = triggerZone (*candidate.zone, t, streaming) || started;

    return true;
}

bool VLMPESamplerVoice::triggerZone (VLSamplerSound& zone, const Trigger& t, bool streaming)
{
    const auto zoneStreams = zone.getPlaybackMode() != VLMPESampler::memoryMode && streaming;

    if (zoneStreams && ! zone.isPreloadReady())
        return false;

    bool legato = false;

    if (! matchesZone (zone, t, legato))
        return false;

    // Controller triggers play each zone at its root note.
    const auto startNote = t.type == ccTrigger ? zone.getRootNote() : t.note;
    makeRoomFor (zone, startNote);

    if (zone.isFileValid())
        startWavePlayer (zone, startNote, (float) t.pitchBend, legato, t.heldSeconds);

    return true;
}

bool VLMPESamplerVoice::triggerSounds (int triggerType, int channel, int note, float noteVelocity, int controller,
                                       int value, double pitchBend, float heldSeconds)
{
    const juce::ScopedLock sl (lock);

    if (triggerType == ccTrigger)
    {
        // A controller trigger is this voice's note: its modulators start over, at velocity 1
        // on the controller's channel.
        velocity = 1.0;
        noteVelocity = 1.0f;
        modulationEngine.noteStarted();
        modulationEngine.inputs.velocity = 1.0f;
        modulationEngine.inputs.midiChannel = channel;
    }

    Trigger t;
    t.type = triggerType;
    t.channel = channel;
    t.note = note;
    t.selectionNote = triggerType == ccTrigger ? note : getSelectionNote (note);
    t.velocityStep = velocityStepOnZoneScale (noteVelocity);
    t.velocity = zoneVelocityOfStep (t.velocityStep);
    t.controller = controller;
    t.value = value;
    t.pitchBend = pitchBend;
    t.heldSeconds = heldSeconds;
    t.anotherKeyHeld = collectHeldNotes (t.heldNotes);
    sampler.copyAnyChannelControllers (t.controllers);

    // Sequences move on before matching, so the first note of a sequence plays position 1.
    sampler.advanceRoundRobin (triggerType);

    if (triggerType == attackTrigger && ! t.anotherKeyHeld)
        sampler.advanceRoundRobin (VLSamplerSound::firstTrigger);

    const auto streaming = sampler.engineMode.load (std::memory_order_relaxed) == VLMPESampler::streamingMode;
    bool started = false;

    const auto indexed = sampler.readZoneIndex ([&] (const VLZoneIndex* index)
    {
        return index != nullptr && triggerIndexedZones (*index, t, streaming, started);
    });

    if (! indexed)
    {
        for (int i = 0; i < sampler.getNumSamplerSounds(); ++i)
            if (auto zone = sampler.getSamplerSoundUnchecked (i))
                started = triggerZone (*zone, t, streaming) || started;
    }

    if (triggerType == attackTrigger
        && triggerOscillatorSounds (note, t.selectionNote, t.velocity, pitchBend, t.anotherKeyHeld, heldSeconds))
        started = true;

    if (started)
        sampler.updateVoiceStatistics();

    return started;
}

bool VLMPESamplerVoice::startWavePlayer (VLSamplerSound& zone, int note, float pitchBend, bool legato, float heldSeconds)
{
    auto* player = sampler.takeWavePlayer();

    if (player == nullptr)
        return false;

    // A player taken over from a sounding note stops at once and leaves its voice.
    if (player->isBoundToNote())
    {
        if (auto* owner = player->voice)
            owner->removePlayer (player);
        else
            player->reset();
    }

    const auto glideMode = zone.getGlideMode();
    player->glideSourceNote = sampler.lastTriggeredNote;
    player->glideTime = (glideMode == 2 || (glideMode == 1 && legato)) ? zone.getGlideTime() : 0.0f;
    player->setVoice (this);

    const auto serial = ++sampler.playerStartCounter;
    player->startNote (note, (float) velocity, &zone, pitchBend, serial, heldSeconds);

    if (activeWavePlayers.size() < activeWavePlayers.capacity())
        activeWavePlayers.push_back (player);
    else
        player->reset();    // never grow on the audio thread; the list holds the whole pool

    return true;
}

void VLMPESamplerVoice::removePlayer (VLWavePlayer* player)
{
    for (int i = (int) activeWavePlayers.size(); --i >= 0;)
    {
        if (activeWavePlayers[(size_t) i] == player)
        {
            activeWavePlayers.erase (activeWavePlayers.begin() + i);
            player->reset();
            sampler.updateVoiceStatistics();
            return;
        }
    }
}

//==============================================================================
const VLMPESamplerVoice::SharedModulationData& VLMPESamplerVoice::selectOwnModulationData (const SharedModulationData& globalData,
                                                                                           int numSamples)
{
    const auto globalPresent = globalData != nullptr && globalData->hasData();

    if (numOwnBindings.load (std::memory_order_relaxed) > 0)
    {
        const auto& own = *modulationDataSlot.current();

        if (globalPresent)
            own->copyFrom (globalData);
        else
            own->clear();

        auto& inputs = modulationEngine.inputs;
        const auto mpeEnabled = processor.isMpeEnabled();

        // Controller modulators of the voice read the engine's table as of this block.
        const auto& controllerTable = sampler.getGlobalModulationEngine().inputs.ccTable;
        std::copy (&controllerTable[0][0], &controllerTable[0][0] + sizeof (controllerTable) / sizeof (float), &inputs.ccTable[0][0]);

        if (! mpeInputsValid || mpeEnabled != mpeEnabledCopy)
        {
            inputs.mpeEnabled = mpeEnabled;
            mpeEnabledCopy = mpeEnabled;
        }

        // The curves run again only when the raw values moved.
        const auto timbre = currentlyPlayingNote.timbre.as14BitInt();
        const auto pressure = currentlyPlayingNote.pressure.as14BitInt();

        if (! mpeInputsValid || (float) timbre / maxFourteenBit != lastTimbre)
        {
            inputs.timbre = processor.applyTimbreCurve (timbre);
            lastTimbre = (float) timbre / maxFourteenBit;
        }

        if (! mpeInputsValid || (float) pressure / maxFourteenBit != lastPressure)
        {
            inputs.pressure = processor.applyPressureCurve (pressure);
            lastPressure = (float) pressure / maxFourteenBit;
        }

        mpeInputsValid = true;
        modulationEngine.process (own, numSamples);
        return own;
    }

    // Without bindings of its own the voice passes the engine's data on, even when it
    // holds nothing: it then reads as no modulation, as a cleared copy of the voice's own
    // would, and no voice touches its own data every block to clear it.
    if (globalData != nullptr)
        return globalData;

    const auto& own = *modulationDataSlot.current();
    own->clear();
    return own;
}

void VLMPESamplerVoice::renderPlayers (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                                       const SharedModulationData& globalData)
{
    const auto& data = selectModulationData (globalData, numSamples);
    const VLWavePlayer::Block block { output, buses, startSample, numSamples, data };

    for (int i = (int) activeWavePlayers.size(); --i >= 0;)
    {
        // A player that stops during its render leaves the list; later indices may have gone.
        if (i >= (int) activeWavePlayers.size())
            continue;

        auto* player = activeWavePlayers[(size_t) i];

        if (! player->isBoundToNote() || player->voice != this)
        {
            activeWavePlayers.erase (activeWavePlayers.begin() + i);
            continue;
        }

        player->render (block);
    }

    // Most voices play no oscillator: they skip the call.
    if (! activeOscillatorPlayers.empty())
        renderOscillatorPlayers (output, buses, startSample, numSamples, data);
}

void VLMPESamplerVoice::prefetchPlayers() const noexcept
{
    for (const auto* player : activeWavePlayers)
        player->prefetchNextFrames();
}

//==============================================================================
void VLMPESamplerVoice::prepare()
{
    modulationEngine.blockSize = sampler.getBlockSize();
    modulationEngine.rebuild (instrument.getModulatorsSection(), getSampleRate(), VLModulationEngine::voiceScope);
    updateModulationDataShape();
}

void VLMPESamplerVoice::updateModulationDataShape()
{
    const auto ownBindings = modulationEngine.getNumBindings();
    const auto slices = VLModulationData::getNumSlicesForBlock (sampler.getBlockSize());
    const auto entries = sampler.getGlobalModulationEngine().getNumBindings() + ownBindings;

    if (slices != publishedSlices || entries != publishedEntries)
    {
        modulationDataSlot.publish (std::make_unique<SharedModulationData> (std::make_shared<VLModulationData> (slices, entries)));
        publishedSlices = slices;
        publishedEntries = entries;
    }

    numOwnBindings = ownBindings;
}

void VLMPESamplerVoice::reservePlayers (int numPlayers)
{
    activeWavePlayers.reserve ((size_t) juce::jmax (numPlayers, 1));
    poolPlayers.resize ((size_t) juce::jmax (numPlayers, 0));
}
