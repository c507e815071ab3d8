/*
 * Plays one MPE note through wave players borrowed from the sampler's pool. A note start looks for
 * matching zones and lists a player for each one it can start; a note stop ends those players and
 * may start release zones in the same voice. The voice is active while its list has entries, so
 * finished players must leave it, either through removePlayer or when a loop finds them unbound.
 * Each render picks one set of modulation data for all its players. The list's capacity must be
 * reserved before notes play, because starting a note never enlarges it.
 */
#include "engine/VLMPESamplerVoice.h"

#include "engine/VLMPESampler.h"
#include "engine/VLSamplerSound.h"
#include "engine/VLWavePlayer.h"
#include "processor/VLAudioProcessor.h"
#include "processor/VLInstrument.h"

#include <cmath>

namespace
{
// Gives null both for a player without a sound and for one whose sound is not a zone.
VLSamplerSound* zoneOf (const VLWavePlayer& player) noexcept
{
    return dynamic_cast<VLSamplerSound*> (player.sound.get());
}

constexpr float maxFourteenBit = 16383.0f;
} // namespace

VLMPESamplerVoice::VLMPESamplerVoice (VLAudioProcessor& processorToUse, VLMPESampler& samplerToUse,
                                      VLInstrument& instrumentToUse, int index)
    : processor (processorToUse),
      sampler (samplerToUse),
      instrument (instrumentToUse),
      modulationEngine (&samplerToUse, &instrumentToUse),
      voiceIndex (index)
{
    // An empty set gives selectModulationData something valid to read until
    // updateModulationDataShape publishes one of the right size.
    modulationDataSlot.setInitial (std::make_unique<SharedModulationData> (std::make_shared<VLModulationData> (0, 0)));
    modulationEngine.onBindingsChanged = [this] { updateModulationDataShape(); };
}

VLMPESamplerVoice::~VLMPESamplerVoice()
{
    // The callback captures this voice, so it must be gone before the voice's members are
    // destroyed.
    modulationEngine.onBindingsChanged = nullptr;
}

//==============================================================================
bool VLMPESamplerVoice::isActive() const
{
    return ! activeWavePlayers.empty();
}

void VLMPESamplerVoice::noteStarted()
{
    const auto note = currentlyPlayingNote;
    // The curve works on the 7-bit velocity. From here on its result, not the played value,
    // chooses the attack zones and feeds the modulation.
    const auto curved = processor.velocityPreprocessor.process (note.noteOnVelocity.as7BitInt());
    velocity = juce::MPEValue::from7BitInt (curved).asUnsignedFloat();
    releaseTriggered = false;

    // The records cover notes 0 to 127. They are kept for noteStopped, whose release zones need
    // the velocity at note-on and the time the key was held.
    if (note.initialNote < 128)
    {
        sampler.noteOnRecords[(size_t) note.initialNote].velocity = (float) velocity;
        sampler.getHoldClock().noteOn (note.initialNote);
    }

    // The last triggered note is replaced only after the zones have started, because
    // startWavePlayer reads it as the glide source: playing 60 and then 64 glides from 60. A note
    // that matches no zone leaves it unchanged.
    if (triggerSounds (attackTrigger, note.midiChannel, note.initialNote, (float) velocity, -1, -1,
                       note.totalPitchbendInSemitones, 0.0f))
        sampler.lastTriggeredNote = note.initialNote;

    modulationEngine.noteStarted();
    writeMpeInputs();
}

void VLMPESamplerVoice::noteStopped (bool allowTailOff)
{
    modulationEngine.noteReleased();

    // Walking backwards means that erasing the current entry shifts only entries already visited.
    for (int i = (int) activeWavePlayers.size(); --i >= 0;)
    {
        // A stop without tail leaves the list at once, so the index may have moved past its end.
        if (i >= (int) activeWavePlayers.size())
            continue;

        auto* player = activeWavePlayers[(size_t) i];

        // An unbound player has nothing left to stop, so only its entry goes.
        if (! player->isBoundToNote())
            activeWavePlayers.erase (activeWavePlayers.begin() + i);
        else
            player->stopNote (allowTailOff, 0.0f);
    }

    // JUCE may stop the same note twice (turning everything off releases the notes it
    // still tracks); its release zones start only once.
    if (! allowTailOff || releaseTriggered)
        return;

    releaseTriggered = true;
    const auto note = currentlyPlayingNote;
    const auto known = juce::isPositiveAndBelow (note.initialNote, 128);
    // Release zones are chosen by how hard the key was struck, not by the release velocity. A note
    // outside 0 to 127 has no record and uses zero for both values.
    const auto noteOnVelocity = known ? sampler.noteOnRecords[(size_t) note.initialNote].velocity : 0.0f;
    const auto heldSeconds = known ? sampler.getHoldClock().getHeldSeconds (note.initialNote) : 0.0f;

    // The players started here join this voice's list, so the voice stays active until they too
    // have ended.
    triggerSounds (releaseTrigger, note.midiChannel, note.initialNote, noteOnVelocity, -1, -1,
                   note.totalPitchbendInSemitones, heldSeconds);
}

void VLMPESamplerVoice::turnOff (bool allowTailOff)
{
    // The note is marked as off before it is stopped, so collectHeldNotes in other voices no
    // longer takes it for a held key while its tail sounds.
    currentlyPlayingNote.noteOffVelocity = juce::MPEValue::from7BitInt (64);
    currentlyPlayingNote.keyState = juce::MPENote::off;
    noteStopped (allowTailOff);
}

// Lets the bound players fade with a tail. Unlike noteStopped it starts no release zones and does
// not tell the modulation engine of a release; unbound entries are left for the other loops to
// drop.
void VLMPESamplerVoice::releaseForSteal()
{
    for (int i = (int) activeWavePlayers.size(); --i >= 0;)
    {
        if (i >= (int) activeWavePlayers.size())
            continue;

        auto* player = activeWavePlayers[(size_t) i];

        if (player->isBoundToNote())
            player->stopNote (true, 0.0f);
    }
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
}

void VLMPESamplerVoice::notePressureChanged()
{
    // The modulation gets the curved pressure, while the raw value, scaled to 0..1, is remembered
    // so that selectModulationData can tell whether the curve has to run again.
    const auto pressure = currentlyPlayingNote.pressure.as14BitInt();
    modulationEngine.inputs.pressure = processor.mpeCurveSettings.applyPressureCurve (pressure);
    lastPressure = (float) pressure / maxFourteenBit;
    mpeInputsValid = true;
}

void VLMPESamplerVoice::noteTimbreChanged()
{
    const auto timbre = currentlyPlayingNote.timbre.as14BitInt();
    modulationEngine.inputs.timbre = processor.mpeCurveSettings.applyTimbreCurve (timbre);
    lastTimbre = (float) timbre / maxFourteenBit;
    mpeInputsValid = true;
}

// Fills all the MPE inputs for a new note and remembers the raw values behind them, so the first
// block need not run the curves again.
void VLMPESamplerVoice::writeMpeInputs()
{
    auto& inputs = modulationEngine.inputs;
    const auto timbre = currentlyPlayingNote.timbre.as14BitInt();
    const auto pressure = currentlyPlayingNote.pressure.as14BitInt();

    inputs.midiChannel = currentlyPlayingNote.midiChannel;
    inputs.velocity = (float) velocity;
    inputs.timbre = processor.mpeCurveSettings.applyTimbreCurve (timbre);
    inputs.pressure = processor.mpeCurveSettings.applyPressureCurve (pressure);
    lastTimbre = (float) timbre / maxFourteenBit;
    lastPressure = (float) pressure / maxFourteenBit;
    mpeEnabledCopy = processor.mpeEnabled.load (std::memory_order_relaxed);
    inputs.mpeEnabled = mpeEnabledCopy;
    mpeInputsValid = true;
}

//==============================================================================
int VLMPESamplerVoice::getSelectionNote (int note) const
{
    // With the option on, a key tuned to 60.7 selects its zones as note 61, but its players still
    // start with the played key.
    if (! processor.selectSamplesBasedOnAdjustedTuning.load (std::memory_order_relaxed))
        return note;

    // Halves go to the even note, as the tuning table's neighbours would.
    return (int) std::nearbyint (sampler.getTuningManager().getTunedNoteNumber (note));
}

// Only sets entries, so the caller must pass 128 cleared ones. This voice's own note is left out,
// and so are voices that merely play a tail; a note held by the sustain pedal still counts.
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

bool VLMPESamplerVoice::matchesZone (VLSamplerSound& zone, int triggerType, int channel, int note, int selectionNote,
                                     float noteVelocity, bool anotherKeyHeld, bool& legato,
                                     const bool* heldNotes, const int* controllers) const
{
    // Stays false for release zones, so a zone that glides only on legato does not glide on
    // release.
    legato = false;

    if (triggerType == releaseTrigger)
        return sampler.zoneMatchesNote (zone, channel, selectionNote, noteVelocity, VLSamplerSound::releaseTrigger, heldNotes, controllers);

    if (triggerType != attackTrigger)
        return false;   // controller triggers come from the engine's controller voices

    // An attack zone plays whether or not other keys are down, a first-note zone only when none
    // is, and a legato zone only when one is. With 60 held, playing 64 can match attack and legato
    // zones but no first-note zone.
    if (sampler.zoneMatchesNote (zone, channel, selectionNote, noteVelocity, VLSamplerSound::attackTrigger, heldNotes, controllers))
    {
        legato = anotherKeyHeld;
        return true;
    }

    if (! anotherKeyHeld)
        return sampler.zoneMatchesNote (zone, channel, selectionNote, noteVelocity, VLSamplerSound::firstTrigger, heldNotes, controllers);

    // Legato zones are chosen by the played key itself, not the tuned one.
    legato = sampler.zoneMatchesNote (zone, channel, note, noteVelocity, VLSamplerSound::legatoTrigger, heldNotes, controllers);
    return legato;
}

void VLMPESamplerVoice::makeRoomFor (VLSamplerSound& zone, int startNote)
{
    const auto& tags = zone.getTagIndices();

    // Searches the whole pool, so players of other voices are silenced as well.
    for (int i = 0; i < sampler.getNumWavePlayers(); ++i)
    {
        auto* player = sampler.getWavePlayer (i);
        auto* playing = player != nullptr ? zoneOf (*player) : nullptr;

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

        const auto& silencedBy = playing->getSilencedByTagIndices();

        for (int t = 0; t < tags.size(); ++t)
        {
            if (silencedBy.contains (tags[t]))
            {
                const auto decay = playing->getSilencingDecay();
                // A player whose zone lists tag 3 as silencing it is stopped by a new zone tagged
                // 3. With a decay of 0.2, or in silencing mode 1, it keeps a tail; with a decay of
                // 0 in another mode it is cut at once.
                player->stopNote (decay > 0.0f || normalSilencing, decay);
                // One shared tag is enough; going on could stop the same player again.
                break;
            }
        }
    }
}

bool VLMPESamplerVoice::triggerSounds (int triggerType, int channel, int note, float noteVelocity, int, int,
                                       double pitchBend, float heldSeconds)
{
    // Every matching zone gets its turn, so layered zones sound together. The result tells whether
    // a zone matched, not whether a player could be started.
    const juce::ScopedLock sl (lock);

    const auto selectionNote = getSelectionNote (note);
    // The held keys and controllers are gathered once, so the zones are all judged by the same
    // state.
    bool heldNotes[128] = {};
    const auto anotherKeyHeld = collectHeldNotes (heldNotes);
    int controllers[VLControllerTable::numControllers];
    sampler.copyAnyChannelControllers (controllers);
    const auto streaming = sampler.engineMode.load (std::memory_order_relaxed) == VLMPESampler::streamingMode;
    bool started = false;

    for (int i = 0; i < sampler.getNumSamplerSounds(); ++i)
    {
        auto zone = sampler.getSamplerSoundUnchecked (i);

        if (zone == nullptr)
            continue;

        // Only a zone that streams depends on preloaded frames, and it is passed over until they
        // are ready. Zones in memory mode, and all zones while the engine is not streaming, skip
        // that check.
        const auto zoneStreams = zone->getPlaybackMode() != VLMPESampler::memoryMode && streaming;

        if (zoneStreams && ! zone->isPreloadReady())
            continue;

        bool legato = false;

        if (! matchesZone (*zone, triggerType, channel, note, selectionNote, noteVelocity, anotherKeyHeld, legato,
                           heldNotes, controllers))
            continue;

        // Must come before the start: afterwards the search would find the new player itself, on
        // the same zone and note, and stop it.
        makeRoomFor (*zone, note);

        // A matching zone without a valid file starts nothing, yet it has already silenced others
        // through its tags and still counts as a match.
        if (zone->isFileValid())
            startWavePlayer (*zone, note, (float) pitchBend, legato, heldSeconds);

        started = true;
    }

    if (started)
        sampler.updateVoiceStatistics();

    return started;
}

bool VLMPESamplerVoice::startWavePlayer (VLSamplerSound& zone, int note, float pitchBend, bool legato, float heldSeconds)
{
    // May hand back a player that is still sounding; with null the zone stays silent.
    auto* player = sampler.takeWavePlayer();

    if (player == nullptr)
        return false;

    // A player taken over from a sounding note stops at once and leaves its voice.
    if (player->isBoundToNote())
    {
        // The owner must drop its entry first. If the owner is this very voice, the player would
        // otherwise be listed, and rendered, twice.
        if (auto* owner = player->voice)
            owner->removePlayer (player);
        else
            player->reset();
    }

    const auto glideMode = zone.getGlideMode();
    player->glideSourceNote = sampler.lastTriggeredNote;
    // Glide mode 2 glides on every start, mode 1 only on legato, and any other mode gets a time of
    // 0.
    player->glideTime = (glideMode == 2 || (glideMode == 1 && legato)) ? zone.getGlideTime() : 0.0f;
    // Ties the player to this voice; renderPlayers drops an entry whose player names a different
    // one.
    player->setVoice (this);

    const auto serial = ++sampler.playerStartCounter;
    player->startNote (note, (float) velocity, &zone, pitchBend, serial, heldSeconds);

    if (activeWavePlayers.size() < activeWavePlayers.capacity())
        activeWavePlayers.push_back (player);
    else
        player->reset();    // never grow on the audio thread; the list holds the whole pool

    return true;
}

// Does nothing for a player this voice does not list. It can shorten the list while noteStopped or
// renderPlayers walks it, which is why they check their index again on each pass.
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
const VLMPESamplerVoice::SharedModulationData& VLMPESamplerVoice::selectModulationData (const SharedModulationData& globalData,
                                                                                        int numSamples)
{
    const auto globalPresent = globalData != nullptr && globalData->hasData();
    const auto& own = *modulationDataSlot.current();

    // With bindings of its own the voice starts from a copy of the global values, or from cleared
    // data, and processes its engine on top. Without them the global data is handed on uncopied,
    // and if there is none either, the voice's own cleared data is used.
    if (numOwnBindings.load (std::memory_order_relaxed) > 0)
    {
        if (globalPresent)
            own->copyFrom (globalData);
        else
            own->clear();

        auto& inputs = modulationEngine.inputs;
        const auto mpeEnabled = processor.mpeEnabled.load (std::memory_order_relaxed);

        if (! mpeInputsValid || mpeEnabled != mpeEnabledCopy)
        {
            inputs.mpeEnabled = mpeEnabled;
            mpeEnabledCopy = mpeEnabled;
        }

        // The curves run again only when the raw values moved.
        const auto timbre = currentlyPlayingNote.timbre.as14BitInt();
        const auto pressure = currentlyPlayingNote.pressure.as14BitInt();

        // Comparing floats exactly works here: equal 14-bit values divided by the same constant
        // give equal results, and different ones stay distinct.
        if (! mpeInputsValid || (float) timbre / maxFourteenBit != lastTimbre)
        {
            inputs.timbre = processor.mpeCurveSettings.applyTimbreCurve (timbre);
            lastTimbre = (float) timbre / maxFourteenBit;
        }

        if (! mpeInputsValid || (float) pressure / maxFourteenBit != lastPressure)
        {
            inputs.pressure = processor.mpeCurveSettings.applyPressureCurve (pressure);
            lastPressure = (float) pressure / maxFourteenBit;
        }

        mpeInputsValid = true;
        modulationEngine.process (own, numSamples);
        return own;
    }

    if (globalPresent)
        return globalData;

    own->clear();
    return own;
}

void VLMPESamplerVoice::renderPlayers (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                                       const SharedModulationData& globalData)
{
    const auto& data = selectModulationData (globalData, numSamples);

    for (int i = (int) activeWavePlayers.size(); --i >= 0;)
    {
        // A player that stops during its render leaves the list; later indices may have gone.
        if (i >= (int) activeWavePlayers.size())
            continue;

        auto* player = activeWavePlayers[(size_t) i];

        // The player has ended or now belongs to another voice. It is not reset, since it may
        // already be sounding there.
        if (! player->isBoundToNote() || player->voice != this)
        {
            activeWavePlayers.erase (activeWavePlayers.begin() + i);
            continue;
        }

        player->render (output, buses, startSample, numSamples, data);
    }
}

//==============================================================================
void VLMPESamplerVoice::prepare()
{
    modulationEngine.blockSize = sampler.getBlockSize();
    modulationEngine.rebuild (instrument.modulatorsTree, getSampleRate(), VLModulationEngine::voiceScope);
    // Needed even when the rebuild leaves the bindings as they were, because a new block size can
    // change the number of slices.
    updateModulationDataShape();
}

void VLMPESamplerVoice::updateModulationDataShape()
{
    const auto ownBindings = modulationEngine.getNumBindings();
    const auto slices = VLModulationData::getNumSlicesForBlock (sampler.getBlockSize());
    // Room for both sets, since the global values are copied in beside the voice's own: 3 global
    // and 2 own bindings make 5 entries.
    const auto entries = sampler.getGlobalModulationEngine().getNumBindings() + ownBindings;

    // Allocates only when the shape has changed.
    if (slices != publishedSlices || entries != publishedEntries)
    {
        modulationDataSlot.publish (std::make_unique<SharedModulationData> (std::make_shared<VLModulationData> (slices, entries)));
        publishedSlices = slices;
        publishedEntries = entries;
    }

    // Stored after publishing, so that a first binding is not announced before there is room for
    // its values.
    numOwnBindings = ownBindings;
}

void VLMPESamplerVoice::reservePlayers (int numPlayers)
{
    // This sets the limit up to which startWavePlayer adds players, so it should cover the whole
    // pool. Asking for fewer than before does not shrink the list's capacity.
    activeWavePlayers.reserve ((size_t) juce::jmax (numPlayers, 1));
}
