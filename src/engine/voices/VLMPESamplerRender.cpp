#include "engine/voices/VLMPESampler.h"

#include "engine/buses/VLBusRouting.h"
#include "engine/voices/VLExtraVoices.h"
#include "engine/voices/VLMPESamplerVoice.h"
#include "engine/players/VLWavePlayer.h"
#include "foundation/threads/VLMessageThread.h"
#include "engine/host/VLEngineInstrument.h"
#include "engine/voices/VLScopeBuffer.h"

#include <algorithm>
#include <array>
#include <thread>

//==============================================================================
void VLMPESampler::prepareBuses (int numSamples)
{
    // Room for the prepared block is kept, so shorter and equal blocks never allocate.
    for (auto* bus : buses)
        bus->buffer.setSize (2, numSamples, false, false, true);
}

void VLMPESampler::renderNextBlockWithBuses (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples)
{
    // Decaying tails and filter states would otherwise fall into denormals, which cost
    // the players and effects many times the work of a normal number.
    const juce::ScopedNoDenormals noDenormals;
    // The block's fill requests wake the loader's workers together at its end; fills with
    // time to spare wait for a later block, which wakes for many at once.
    const VLJobPool::WakeBatch fillWakes (*wavePlayerPool, true);
    numSamples = juce::jmin (numSamples, output.getNumSamples());

    if (numSamples <= 0)
        return;

    for (auto* bus : buses)
    {
        if (bus->buffer.getNumSamples() != numSamples)
            bus->buffer.setSize (2, numSamples, false, false, true);

        bus->buffer.clear();
    }

    // With nothing to do on the main bus but be added to a cleared output's first pair,
    // the block's players add into that pair themselves: the same sums, as both start
    // from cleared samples, without the bus's clear and copy. (Only the sign of a zero
    // can differ, where a note's other route now copies onto silence instead of adding.)
    auto& mainBus = *buses.getUnchecked (0);
    const auto mainBusIsOutput = output.getNumChannels() >= 2 && output.hasBeenCleared()
                              && (disableGlobalEffects.load (std::memory_order_relaxed) || ! mainBus.effectsChain.hasWork())
                              && ! VLBusRouting::anyAuxBusIntoMain (instrument.getBusSettings(), buses.size());
    busBuffers[0] = mainBusIsOutput ? &output : &mainBus.buffer;

    const auto& data = getModulationData();
    data->clear();

    copyControllersToModulationEngine();
    globalModulationEngine.process (data, numSamples);

    // Most presets have no continuous zones: their blocks skip the voices lock here.
    // The attach reads the index again under the lock, as a zone change may come first.
    if (zoneIndex.readCurrentIndex ([this] (const VLZoneIndex* index) { return extraVoices->mayHaveContinuousWork (index); }))
    {
        const juce::ScopedLock sl (voicesLock);
        extraVoices->attachContinuousSounds();
    }

    // JUCE's split at the block's events holds its note-state lock, which guards the note
    // tracker only against a change of sample rate: preparation makes that, never while a
    // block renders. A block without events renders whole, as the split would render it,
    // without taking the lock.
    if (midi.isEmpty())
        renderNextSubBlock (output, 0, numSamples);
    else
        MPESynthesiserBase::renderNextBlock (output, midi, 0, numSamples);

    // Outside the block's render, bus 0 is the bus's own buffer again: the output is the host's.
    busBuffers[0] = &mainBus.buffer;
    processBusEffects (data, ! mainBusIsOutput);
    VLBusRouting::routeBusesToOutputs (buses, instrument.getBusSettings(), output, numSamples);
    instrumentGain.process (output, numSamples, instrument.getMasterGain(), data);
    wakeFillsThatWaited (numSamples);
    // Only the rendering thread counts, so a plain store serves, where an add would lock the bus.
    renderedBlocks.store (renderedBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_release);
}

void VLMPESampler::wakeFillsThatWaited (int numSamples) noexcept
{
    if (! wavePlayerPool->hasWaitingJobs())
    {
        samplesFillsWaited = 0;
        return;
    }

    samplesFillsWaited += numSamples;

    if (samplesFillsWaited >= VLSampleLoader::longestFillWait)
    {
        wavePlayerPool->wakeForWaitingJobs();
        samplesFillsWaited = 0;
    }
}

void VLMPESampler::renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    blockTuning.startBlock();

    {
        const juce::ScopedLock sl (voicesLock);
        const auto& data = getModulationData();
        const VLBusBuffers busSpan (busBuffers.data(), busBuffers.size());

        // With many notes sounding, the frames a note asked for at the end of its last
        // block have left the cache before it renders again: each voice then renders once
        // the next one's first frames have been asked for, so that they arrive while it
        // renders. Up to 128 players, what a note asked for at the end of its last block
        // is still near enough: asking again costs every player more than it saves (so
        // measured at 64 players, block 64).
        constexpr int playersWhoseFramesStay = 128;
        const auto prefetchAhead = wavePlayersLastSubBlock > playersWhoseFramesStay;
        auto wavePlayersNow = 0;
        VLMPESamplerVoice* pending = nullptr;

        for (auto* voice : voices)
        {
            if (auto* next = static_cast<VLMPESamplerVoice*> (voice); next->isActive())
            {
                wavePlayersNow += next->getNumActiveWavePlayers();

                if (prefetchAhead)
                    next->prefetchPlayers();

                if (pending != nullptr)
                    pending->renderPlayers (output, busSpan, startSample, numSamples, data);

                pending = next;
            }
        }

        if (pending != nullptr)
            pending->renderPlayers (output, busSpan, startSample, numSamples, data);

        wavePlayersLastSubBlock = wavePlayersNow;
        extraVoices->render (output, busSpan, startSample, numSamples, data);
    }

    // Note events fall on sub-block boundaries, so held times come out exact.
    holdClock.advance (numSamples);
}

juce::MPESynthesiserVoice* VLMPESampler::findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const
{
    // JUCE's heuristics (oldest first; the lowest and highest held notes protected), but
    // JUCE rebuilds its candidate list on the heap at every steal; this one lives on the stack.
    constexpr int maxCandidates = 64;

    if (voices.size() > maxCandidates)
        return MPESynthesiser::findVoiceToSteal (noteToStealVoiceFor);

    std::array<juce::MPESynthesiserVoice*, maxCandidates> candidates {};
    int numCandidates = 0;
    juce::MPESynthesiserVoice* low = nullptr;
    juce::MPESynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        candidates[(size_t) numCandidates++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote().initialNote;

            if (low == nullptr || note < low->getCurrentlyPlayingNote().initialNote)
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote().initialNote)
                top = voice;
        }
    }

    // Start times are unique; std::sort needs no scratch memory, unlike std::stable_sort.
    std::sort (candidates.begin(), candidates.begin() + numCandidates,
                      [] (const auto* a, const auto* b) { return a->noteOnTime < b->noteOnTime; });

    if (top == low)
        top = nullptr;

    const auto first = candidates.begin(), last = candidates.begin() + numCandidates;
    const auto findFirst = [&] (auto&& condition) -> juce::MPESynthesiserVoice*
    {
        const auto found = std::find_if (first, last, condition);
        return found != last ? *found : nullptr;
    };
    const auto unprotected = [&] (const juce::MPESynthesiserVoice* v) { return v != low && v != top; };

    if (noteToStealVoiceFor.isValid())
        if (auto* v = findFirst ([&] (auto* c) { return c->getCurrentlyPlayingNote().initialNote == noteToStealVoiceFor.initialNote; }))
            return v;

    if (auto* v = findFirst ([&] (auto* c) { return unprotected (c) && c->isPlayingButReleased(); }))
        return v;

    if (auto* v = findFirst ([&] (auto* c)
                             {
                                 const auto state = c->getCurrentlyPlayingNote().keyState;
                                 return unprotected (c) && state != juce::MPENote::keyDown && state != juce::MPENote::keyDownAndSustained;
                             }))
        return v;

    if (auto* v = findFirst (unprotected))
        return v;

    return top != nullptr ? top : low;
}

//==============================================================================
void VLMPESampler::copyAnyChannelControllers (int (&values)[VLControllerTable::numControllers]) const noexcept
{
    for (int controller = 0; controller < VLControllerTable::numControllers; ++controller)
        values[controller] = ccValues.getValue (0, controller);
}

bool VLMPESampler::zoneMatchesNote (VLSamplerSound& zone, int channel, int note, float velocity, int triggerType,
                                    const bool* heldNotes) const noexcept
{
    int controllers[VLControllerTable::numControllers];
    copyAnyChannelControllers (controllers);
    return zoneMatchesNote (zone, channel, note, velocity, triggerType, heldNotes, controllers);
}

bool VLMPESampler::zoneMatchesNote (VLSamplerSound& zone, int channel, int note, float velocity, int triggerType,
                                    const bool* heldNotes, const int* anyChannelControllers) const noexcept
{
    return zone.isEnabled()
        && zone.getTrigger() == triggerType
        && zone.appliesToNote (note)
        && zone.appliesToChannel (channel)
        && zone.controllersInRange (anyChannelControllers)
        && zone.velocityInRange (velocity)
        && zone.previousNotesMatch (heldNotes)
        && zone.legatoIntervalMatches (heldNotes, note)
        && areZoneTagsEnabled (zone)
        && isRoundRobinDue (zone, getRoundRobinColumn (zone.getTrigger()));
}

bool VLMPESampler::zoneMatchesController (VLSamplerSound& zone, int channel, int controller, int value) const noexcept
{
    // The zone's own trigger is not asked: any zone with a range for the controller answers it.
    return zone.isEnabled()
        && zone.appliesToChannel (channel)
        && zone.controllerTriggers (controller, value)
        && isRoundRobinDue (zone, VLSamplerSound::ccTrigger);
}

bool VLMPESampler::areZoneTagsEnabled (const VLSamplerSound& zone) const noexcept
{
    const auto& tags = zone.getTagIndices();

    for (int i = 0; i < tags.size(); ++i)
        if (const auto* tag = instrument.getTag (tags[i]); tag != nullptr && ! tag->enabled.load (std::memory_order_relaxed))
            return false;

    return true;
}

bool VLMPESampler::isRoundRobinDue (const VLSamplerSound& zone, int column) const noexcept
{
    return roundRobinTable.isDue (zone.getSeqLength(), column, zone.getSeqMode(), zone.getSeqPosition());
}

//==============================================================================
VLWavePlayer* VLMPESampler::takeWavePlayer() noexcept
{
    const juce::ScopedLock sl (wavePlayerLock);
    VLWavePlayer* oldest = nullptr;

    for (auto* player : wavePlayers)
    {
        if (! player->isBoundToNote())
            return player;

        if (oldest == nullptr || player->startSerial < oldest->startSerial)
            oldest = player;
    }

    return oldest;
}

int VLMPESampler::getNumWavePlayers() const noexcept
{
    const juce::ScopedLock sl (wavePlayerLock);
    return wavePlayers.size();
}

VLWavePlayer* VLMPESampler::getWavePlayer (int index) const noexcept
{
    const juce::ScopedLock sl (wavePlayerLock);
    return wavePlayers[index].get();
}

int VLMPESampler::copyWavePlayers (VLWavePlayer** destination, int capacity) const noexcept
{
    const juce::ScopedLock sl (wavePlayerLock);
    const auto count = juce::jmin (capacity, wavePlayers.size());

    for (int i = 0; i < count; ++i)
        destination[i] = wavePlayers.getUnchecked (i).get();

    return count;
}

void VLMPESampler::processBusEffects (const SharedModulationData& data, bool includingMainBus)
{
    const auto numSamples = buses.getUnchecked (0)->buffer.getNumSamples();

    if (disableGlobalEffects.load (std::memory_order_relaxed))
    {
        VLBusRouting::mixAuxBusesIntoMain (buses, instrument.getBusSettings(), numSamples);
        return;
    }

    // Most buses have no effects: their chains are passed over here rather than each
    // called to find that out, every block.
    const auto processChainOf = [&] (VLSamplerBus& bus)
    {
        if (bus.effectsChain.hasWork())
            bus.effectsChain.process (bus.buffer, emptyMidi, data);
    };

    for (int i = 1; i < numBuses; ++i)
        processChainOf (*buses.getUnchecked (i));

    VLBusRouting::mixAuxBusesIntoMain (buses, instrument.getBusSettings(), numSamples);

    // A main bus the players went round holds at most what the auxiliary buses added
    // meanwhile; its chain had no work as the block began, and one switched on since
    // starts with the next block.
    if (includingMainBus)
        processChainOf (*buses.getUnchecked (0));
}

void VLMPESampler::copyControllersToModulationEngine() noexcept
{
    // Thousands of cells: copied only in blocks after a controller moved.
    const auto stores = ccValues.getStoreCount();

    if (controllersCopied && stores == controllerStoresCopied)
        return;

    ccValues.copyNormalisedTo (globalModulationEngine.inputs.ccTable);
    controllerStoresCopied = stores;
    controllersCopied = true;
}

//==============================================================================
void VLMPESampler::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    // Listeners are promised channels 1..16 and controllers 0..127; nothing else is a
    // controller message.
    if (! VLControllerTable::isValidChannel (midiChannel) || ! VLControllerTable::isValidController (controllerNumber))
        return;

    if (VLMessageThread::isCurrentThread())
        notifyControllerListeners (midiChannel, controllerNumber, controllerValue);
    else
        controllerMessages.post (midiChannel, controllerNumber, controllerValue);

    // The channel's own value is recorded even when it equals the last value on any
    // channel; only a change of that one triggers anything.
    if (! ccValues.store (midiChannel, controllerNumber, controllerValue))
        return;

    // Every change runs a controller trigger, also when no zone answers: it still moves
    // the controller column of the round-robin table on.
    {
        const juce::ScopedLock sl (voicesLock);
        extraVoices->triggerController (midiChannel, controllerNumber, controllerValue);
    }
}

int VLMPESampler::getControllerValue (int channel, int controller) const noexcept
{
    return ccValues.getValue (channel, controller);
}

void VLMPESampler::notifyControllerListeners (int channel, int controller, int value)
{
    listeners.call ([&] (Listener& l) { l.samplerControllerChanged (channel, controller, value); });
}

void VLMPESampler::waitForPendingRefills (bool includingFillsLeftToWait)
{
    if (includingFillsLeftToWait)
        wavePlayerPool->wakeForWaitingJobs();

    const auto anyPending = [this, includingFillsLeftToWait]
    {
        const juce::ScopedLock sl (wavePlayerLock);

        for (auto* player : wavePlayers)
        {
            const auto& loader = player->getLoader();

            if (includingFillsLeftToWait ? loader.isFillPending() : loader.isFillUnderWay())
                return true;
        }

        return false;
    };

    while (anyPending())
        std::this_thread::yield();
}

juce::int64 VLMPESampler::getFramesReadOnAudioThread() const
{
    const juce::ScopedLock sl (wavePlayerLock);
    juce::int64 frames = 0;

    for (auto* player : wavePlayers)
        frames += player->getLoader().getFramesReadOnCallingThread();

    return frames;
}

//==============================================================================
void VLMPESampler::turnOffAllVoices (bool allowTailOff)
{
    // JUCE's note tracker (the base's member of this name, not our instrument model) is
    // released first and without the voices lock: a note-on holds the tracker's lock
    // while it takes the voices lock, so taking them the other way round could deadlock
    // with the audio thread. Callers must not hold the voices lock either.
    MPESynthesiserBase::instrument.releaseAllNotes();

    {
        const juce::ScopedLock sl (voicesLock);

        // Controller voices and continuous zones stop at once, whatever the tail-off says;
        // continuous zones start again at the next block.
        extraVoices->turnOff();

        for (auto* voice : voices)
            static_cast<VLMPESamplerVoice*> (voice)->turnOff (allowTailOff);
    }

    updateVoiceStatistics();
}

void VLMPESampler::setCurrentPlaybackSampleRate (double newRate)
{
    MPESynthesiserBase::setCurrentPlaybackSampleRate (newRate);
    turnOffAllVoices (false);

    const juce::ScopedLock sl (voicesLock);

    for (auto* voice : voices)
        voice->setCurrentSampleRate (newRate);

    extraVoices->setSampleRate (newRate);
}

void VLMPESampler::updateVoiceStatistics()
{
    int activeVoices = 0, busyPlayers = 0, activeExtraVoices = 0;
    bool continuousActive = false;

    {
        const juce::ScopedLock sl (voicesLock);

        for (auto* voice : voices)
            if (voice->isActive())
                ++activeVoices;

        activeExtraVoices = extraVoices->getNumActiveControllerVoices();
        continuousActive = extraVoices->isContinuousVoiceActive();
    }

    {
        const juce::ScopedLock sl (wavePlayerLock);

        for (auto* player : wavePlayers)
            if (player->isBoundToNote())
                ++busyPlayers;
    }

    scopeRecord.activeVoices = activeVoices;
    scopeRecord.activeExtraVoices = activeExtraVoices;
    scopeRecord.continuousVoiceActive = continuousActive ? 1 : 0;
    scopeRecord.busyWavePlayers = busyPlayers;
    scopeRecord.busyOscillatorPlayers = oscillatorPlayers.countBusy();
}
