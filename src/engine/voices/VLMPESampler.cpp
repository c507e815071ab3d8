/*
 * Sets up the sampler engine, keeps its list of zones and rebuilds what depends on that list, on
 * the instrument's groups or on the host's format. Zones enter through addSound and leave through
 * the remove methods; each edits the list under wavePlayerLock and then tells the zone index,
 * which copies the list through a callback. Group and effect changes flow from the instrument into
 * the players' effect chains and the voices' oscillator list. Preloads are built on the calling
 * thread or by a job on the wave players' pool, and both roads end in buildPreload. clearAll
 * belongs before a preset load, rebuildFromInstrument after the instrument has been filled.
 */
#include "engine/voices/VLMPESampler.h"
#include "foundation/logging/VLLogger.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/voices/VLExtraVoices.h"
#include "engine/voices/VLGroup.h"
#include "engine/voices/VLMPESamplerVoice.h"
#include "engine/samples/VLSampleLoader.h"
#include "engine/players/VLWavePlayer.h"
#include "engine/host/VLEngineInstrument.h"

// The order of the body matters: the sample rate is set before the players, which read it while
// they are made, and the voices and extraVoices exist before updateModulationDataShape, which
// walks both.
VLMPESampler::VLMPESampler (VLEngineHost& processorToUse, VLEngineInstrument& instrumentToUse, VLScopeBuffer& scopeRecordToUse,
                            VLNoteTuning& tuningManagerToUse, VLTempoManager& tempoManagerToUse)
    : processor (processorToUse),
      instrument (instrumentToUse),
      scopeRecord (scopeRecordToUse),
      tuningManager (tuningManagerToUse),
      tempoManager (tempoManagerToUse),
      waveformTables (VLWaveformTables::getInstance()),
      controllerMessages ([this] (int channel, int controller, int value) { notifyControllerListeners (channel, controller, value); }),
      zoneIndex ([this]
                 {
                     // The copy is made while the lock is held, so the index is built from a
                     // snapshot whose references keep its zones alive even if they leave the list
                     // meanwhile.
                     const juce::ScopedLock sl (wavePlayerLock);
                     return sounds;
                 }),
      globalModulationEngine (this, &instrumentToUse),
      wavePlayerPool (VLSampleLoader::createWavePlayerPool()),
      preloadRebuild (std::make_unique<PreloadRebuild> (*this)),
      oscillatorPlayers (*this, tuningManagerToUse, tempoManagerToUse, oscillatorPlayerLock)
{
    // Voices take the engine's rate when they are added.
    MPESynthesiserBase::setCurrentPlaybackSampleRate (44100.0);

    // Gives the audio thread a 0 by 0 set to read until a real one is published. The published
    // counts start at -1, so the first updateModulationDataShape call does not mistake its shape
    // for one already handed over.
    modulationDataSlot.setInitial (std::make_unique<SharedModulationData> (std::make_shared<VLModulationData> (0, 0)));

    // The instrument is built after the engine, so new players get no group effects yet.
    createWavePlayers (1, maxVoices, false);
    oscillatorPlayers.resize (maxOscillatorVoices, {});
    setVoiceStealingEnabled (true);

    for (int i = 1; i <= numMpeVoices; ++i)
    {
        // The 15 voices are numbered from 1, and the synthesiser owns them once added. Each
        // reserves room for the whole pools, by default 100 wave players and 32 oscillator
        // players, not for a share of them.
        auto* voice = new VLMPESamplerVoice (processor, *this, instrument, i);
        voice->reservePlayers (maxVoices);
        voice->reserveOscillatorPlayers (maxOscillatorVoices);
        addVoice (voice);
    }

    extraVoices = std::make_unique<VLExtraVoices> (processor, *this, instrument, maxVoices);

    // The callback captures this and reaches extraVoices, so it is set only once they exist, and
    // the destructor clears it again.
    globalModulationEngine.onBindingsChanged = [this] { updateModulationDataShape(); };
    updateModulationDataShape();

    instrumentGain.reset (1.0f);

    for (int i = 0; i < numBuses; ++i)
    {
        // The buses are separate heap objects, so the buffer pointers taken here stay valid while
        // the array grows.
        buses.add (new Bus (&tempoManager));
        busBuffers[(size_t) i] = &buses.getUnchecked (i)->buffer;
    }
}

/** Builds stale preloads off the audio and message threads. */
struct VLMPESampler::PreloadRebuild : public VLJobPool::Job
{
    explicit PreloadRebuild (VLMPESampler& samplerToUse) : VLJobPool::Job ("PreloadRebuild"), sampler (samplerToUse) {}
    void runJob() override { sampler.buildStalePreloadsNow(); }
    VLMPESampler& sampler;
};

VLMPESampler::~VLMPESampler()
{
    // The job calls back into this sampler, so it leaves the pool before anything it uses is taken
    // apart.
    wavePlayerPool->removeJob (*preloadRebuild);
    // extraVoices is the last member and so the first destroyed; a binding change reported during
    // the modulation engine's own teardown would otherwise reach voices that are gone.
    globalModulationEngine.onBindingsChanged = nullptr;
    removeAllSounds();

    // Players leave their voices before either goes.
    for (auto* player : wavePlayers)
        player->reset();

    oscillatorPlayers.resetAll();
}

void VLMPESampler::createWavePlayers (int firstIndex, int lastIndex, bool withGroupEffects)
{
    // Both ends are included: 1 to 100 makes a hundred players.
    for (int index = firstIndex; index <= lastIndex; ++index)
    {
        VLWavePlayer::Ptr player (new VLWavePlayer (this, &blockTuning, &tempoManager, wavePlayerPool, index));

        // In the constructor the rate is already 44100 and the block size 32; prepare later passes
        // the host's values to every player.
        if (getSampleRate() > 0.0)
            player->setPlaybackSettings (getSampleRate(), blockSize);

        player->getEffectChains().setDisableEffectsWhenNotInUse (disableEffectsWhenNotInUse);

        if (withGroupEffects)
            for (auto* group : instrument.getGroups())
                player->updateGroupEffects (*group);

        // The lock covers only the append, so the audio thread finds either no new player or one
        // fully set up, and does not wait while it is built.
        const juce::ScopedLock sl (wavePlayerLock);
        wavePlayers.add (player);
    }
}

VLMPESamplerVoice* VLMPESampler::getSamplerVoice (int index) const noexcept
{
    // The cast relies on the constructor adding nothing but VLMPESamplerVoice objects; any other
    // voice type added here would break it. An index out of range gives null.
    return static_cast<VLMPESamplerVoice*> (voices[index]);
}

//==============================================================================
void VLMPESampler::addSound (const VLSamplerSound::Ptr& zone)
{
    if (zone == nullptr)
        return;

    // The table is keyed by column, not by raw trigger: a legato zone registers under attack, and
    // a continuous zone passes -1.
    registerRoundRobin (zone->getSeqLength(), getRoundRobinColumn (zone->getTrigger()), zone->getSeqMode(), zone->getSeqPosition());

    // Listening first: a set-up that finishes on the message thread while this preload is
    // built then builds it again with the zone's final settings instead of going unheard.
    zone->addListener (this);
    // Built outside wavePlayerLock, since it may read from disk. A failure is logged inside, so
    // the zone still joins the list, only not ready to play.
    initPreloadBuffer (*zone);

    {
        const juce::ScopedLock sl (wavePlayerLock);
        sounds.add (zone);
    }

    zoneIndex.zonesChanged();
}

void VLMPESampler::removeSound (VLSamplerSound* zone)
{
    if (zone == nullptr)
        return;

    zone->removeListener (this);

    {
        const juce::ScopedLock sl (wavePlayerLock);
        sounds.removeObject (zone);
    }

    zoneIndex.zonesChanged();
}

void VLMPESampler::removeSounds (const juce::ReferenceCountedArray<VLSamplerSound>& zones)
{
    if (zones.isEmpty())
        return;

    // Sorting the pointers lets the single pass below look each zone up by binary search: with 200
    // zones leaving out of 5000, that is about 8 comparisons per zone instead of up to 200. The
    // pointers are only compared, so no references are taken.
    std::vector<const VLSamplerSound*> leaving (zones.begin(), zones.end());
    std::sort (leaving.begin(), leaving.end());

    for (auto* zone : zones)
        zone->removeListener (this);

    // Removed one by one, each zone would shift every zone behind it.
    juce::ReferenceCountedArray<VLSamplerSound> kept;

    {
        const juce::ScopedLock sl (wavePlayerLock);
        // Room for the full old count means the list need not grow step by step while the lock is
        // held.
        kept.ensureStorageAllocated (sounds.size());

        for (auto* zone : sounds)
            if (! std::binary_search (leaving.begin(), leaving.end(), zone))
                kept.add (zone);

        // After the swap, kept holds the old list and outlives the lock, so its references are
        // released when the audio thread can no longer be waiting for them. The remaining zones
        // keep their order.
        kept.swapWith (sounds);
    }

    zoneIndex.zonesChanged();
}

void VLMPESampler::removeAllSounds()
{
    // Takes the whole list in one swap, so the time under the lock does not grow with the number
    // of zones. It also keeps every zone alive for the removeListener calls at the end.
    juce::ReferenceCountedArray<VLSamplerSound> dropped;

    {
        const juce::ScopedLock sl (wavePlayerLock);
        dropped.swapWith (sounds);
        roundRobinTable.reset();
    }

    zoneIndex.zonesChanged();

    for (auto* zone : dropped)
        zone->removeListener (this);
}

void VLMPESampler::clearAll()
{
    // Voices stop without a tail before the zones, oscillator sounds and effects they play through
    // are dropped.
    turnOffAllVoices (false);
    removeAllSounds();
    oscillatorSounds.clear();

    for (auto* bus : buses)
        bus->effectsChain.clear();

    globalModulationEngine.clear();
}

void VLMPESampler::rebuildFromInstrument()
{
    // Bus 0 is the main bus and takes the instrument's own effects; the preset's bus n, counted
    // from 0, goes to bus n + 1.
    buses.getUnchecked (0)->effectsChain.rebuild (instrument.getEffectSettings());

    // At most 16 preset buses fit beside the main one. With 3 in the preset, buses 1 to 3 get
    // their settings and buses 4 to 16 are rebuilt without any, which clears what an earlier
    // preset left; with 20, the last 4 are not used.
    const auto numBusSettings = juce::jmin (instrument.getBusSettings().size(), numBuses - 1);

    for (int i = 0; i < numBusSettings; ++i)
        buses.getUnchecked (i + 1)->effectsChain.rebuild (instrument.getBusSettings().getUnchecked (i)->effectSettings);

    for (int i = numBusSettings + 1; i < numBuses; ++i)
        buses.getUnchecked (i)->effectsChain.rebuild();

    globalModulationEngine.rebuild (instrument.getModulatorsSection(), getSampleRate(), VLModulationEngine::globalScope);
    // Costs little if the rebuild has already reported its bindings through the callback, because
    // an unchanged shape returns at once.
    updateModulationDataShape();

    for (int i = 0; i < getNumVoices(); ++i)
        getSamplerVoice (i)->prepare();

    extraVoices->prepare();
    rebuildPlayerEffects();

    // The preset's zones are in: selection uses the index from the first note on.
    if (juce::MessageManager::existsAndIsCurrentThread())
        zoneIndex.rebuild();
}

std::vector<const VLGroup*> VLMPESampler::getGroupList() const
{
    std::vector<const VLGroup*> groups;

    for (auto* group : instrument.getGroups())
        groups.push_back (group);

    return groups;
}

void VLMPESampler::rebuildPlayerEffects()
{
    const auto groups = getGroupList();

    for (auto* player : wavePlayers)
    {
        // Chains are first made or refreshed for the current groups; retainGroupEffects then
        // limits the player to that list, so groups of an earlier preset do not linger.
        for (auto* group : groups)
            player->updateGroupEffects (*group);

        player->retainGroupEffects (groups);
    }

    oscillatorPlayers.updateGroupEffects (groups);
    oscillatorSounds.update (instrument.getGroups());
}

void VLMPESampler::groupAdded (const VLGroup& group)
{
    // The chains come first: by the time the voices get the new group's oscillator sounds, the
    // players already have its effects.
    groupEffectsChanged (group);
    oscillatorSounds.update (instrument.getGroups());
}

void VLMPESampler::groupRemoved (const VLGroup& group)
{
    for (auto* player : wavePlayers)
        player->removeGroupEffects (group);

    oscillatorPlayers.removeGroupEffects (group);
    // The list is made from the instrument's groups, so the instrument must have let go of this
    // group before calling.
    oscillatorSounds.update (instrument.getGroups());
}

void VLMPESampler::groupEffectsChanged (const VLGroup& group)
{
    for (auto* player : wavePlayers)
        player->updateGroupEffects (group);

    oscillatorPlayers.updateGroupEffects (group);
}

void VLMPESampler::updateModulationDataShape()
{
    // The shape is slices per block by global bindings, so this must run after any change to
    // blockSize or to the global modulators.
    const auto slices = VLModulationData::getNumSlicesForBlock (blockSize);
    const auto bindings = globalModulationEngine.getNumBindings();

    if (slices == publishedSlices && bindings == publishedBindings)
        return;

    // The audio thread adopts the new data at its next block; the old one is freed here later.
    modulationDataSlot.publish (std::make_unique<SharedModulationData> (std::make_shared<VLModulationData> (slices, bindings)));
    publishedSlices = slices;
    publishedBindings = bindings;

    // Each voice's data holds the global values before its own.
    for (int i = 0; i < getNumVoices(); ++i)
        getSamplerVoice (i)->updateModulationDataShape();

    extraVoices->updateModulationDataShape();
}

//==============================================================================
void VLMPESampler::prepare (double newSampleRate, int newBlockSize)
{
    setCurrentPlaybackSampleRate (newSampleRate);

    // A block size of zero or less becomes 1, so the buffers sized from it below are not empty.
    blockSize = juce::jmax (1, newBlockSize);
    globalModulationEngine.blockSize = blockSize;
    playerScratch.reserve (blockSize, VLWavePlayer::streamExtraFrames);

    for (auto* player : wavePlayers)
        player->setPlaybackSettings (newSampleRate, blockSize);

    oscillatorPlayers.prepare (newSampleRate, blockSize);

    holdClock.setSampleRate (newSampleRate);

    for (int i = 0; i < getNumVoices(); ++i)
        getSamplerVoice (i)->prepare();

    extraVoices->prepare();
    applyAutoEngineMode();

    for (auto* bus : buses)
        bus->effectsChain.prepare (newSampleRate, blockSize, 2, false);

    prepareBuses (blockSize);

    // A different rate reaches every global modulator; the rebuild keeps their state.
    if (newSampleRate > 0.0 && (int) newSampleRate != globalModulationEngine.getSampleRate())
        globalModulationEngine.rebuild (instrument.getModulatorsSection(), newSampleRate, VLModulationEngine::globalScope);

    // Comes last because both the new block size and the rebuild above can change the shape.
    updateModulationDataShape();
}

//==============================================================================
void VLMPESampler::registerRoundRobin (int seqLength, int triggerType, int seqMode, int seqPosition)
{
    roundRobinTable.registerSequence (seqLength, triggerType, seqMode, seqPosition);
}

void VLMPESampler::advanceRoundRobin (int triggerType) noexcept
{
    roundRobinTable.advance (triggerType);
}

int VLMPESampler::getRoundRobinColumn (int zoneTrigger) noexcept
{
    if (zoneTrigger == VLSamplerSound::legatoTrigger)
        return VLSamplerSound::attackTrigger;

    // Only 0 to numTriggerColumns - 1 are columns; -1 tells callers that the trigger has no place
    // in the table.
    return juce::isPositiveAndBelow (zoneTrigger, numTriggerColumns) ? zoneTrigger : -1;
}

VLMPESampler::RoundRobinEntry VLMPESampler::getRoundRobinEntry (int row, int triggerType, int seqMode) const
{
    return roundRobinTable.getEntry (row, triggerType, seqMode);
}

//==============================================================================
int VLMPESampler::getNumSamplerSounds() const
{
    const juce::ScopedLock sl (wavePlayerLock);
    return sounds.size();
}

VLSamplerSound::Ptr VLMPESampler::getSamplerSound (int index) const
{
    const juce::ScopedLock sl (wavePlayerLock);
    // The returned pointer takes its reference before the lock is released, so the zone outlives a
    // removal that follows. An index out of range gives null.
    return sounds[index];
}

bool VLMPESampler::containsSound (const VLSamplerSound* zone) const
{
    const juce::ScopedLock sl (wavePlayerLock);
    return sounds.contains (zone);
}

VLSamplerSound::Ptr VLMPESampler::getSamplerSoundUnchecked (int index) const noexcept
{
    const juce::ScopedLock sl (wavePlayerLock);
    // The index is checked here too, despite the name: a walk that runs past a list shortened
    // meanwhile gets null.
    return sounds[index];
}

void VLMPESampler::samplerSoundChanged (VLSamplerSound* zone)
{
    // Builds at once on the calling thread, unlike samplerSoundPreloadStale, which leaves the work
    // to the pool.
    if (zone != nullptr)
        initPreloadBuffer (*zone);
}

void VLMPESampler::samplerSoundMappingChanged (VLSamplerSound*)
{
    // Mapping decides which notes reach a zone, not what audio it needs, so the preload stays as
    // it is.
    zoneIndex.zonesChanged();
}

void VLMPESampler::samplerSoundPreloadStale (VLSamplerSound* zone)
{
    if (zone == nullptr)
        return;

    {
        const juce::ScopedLock sl (staleZonesLock);
        // A zone that goes stale several times before the job runs is listed, and built, once. The
        // list holds a reference, so the zone survives until then even if it is removed.
        staleZones.addIfNotAlreadyThere (zone);
    }

    rebuildStalePreloads();
}

void VLMPESampler::rebuildStalePreloads()
{
    wavePlayerPool->addJob (*preloadRebuild);
}

void VLMPESampler::buildStalePreloadsNow()
{
    // The zones were handed over when they went stale, under a lock of their own: the
    // audio thread takes wavePlayerLock, and a worker must never make it wait.
    juce::ReferenceCountedArray<VLSamplerSound> zones;

    {
        const juce::ScopedLock sl (staleZonesLock);
        // Zones that go stale during this pass land in the emptied list and wait for the next run.
        zones.swapWith (staleZones);
    }

    for (auto* zone : zones)
    {
        if (preloadRebuild->shouldExit())
            break;

        // Zones still setting up get theirs when the set-up finishes.
        if (zone->isPreloadReady() || ! zone->isFileInfoLoaded() || zone->isRetired())
            continue;

        // Passing false leaves the file's whole-file buffer alone and rebuilds the zone's preload
        // only if it is still stale.
        if (const auto file = zone->getWaveFile(); file != nullptr && file->isOpen)
            buildPreload (*zone, false);
    }

    // A zone removed meanwhile may be held only here; zones are taken apart on the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([held = std::move (zones)] {});
}

void VLMPESampler::initPreloadBuffer (VLSamplerSound& zone)
{
    buildPreload (zone, true);
}

void VLMPESampler::buildPreload (VLSamplerSound& zone, bool applyWholeFile)
{
    // A zone's own memory mode wins over the engine; with any other value the engine's mode
    // decides. A zone set to 1 under a streaming engine is therefore read from memory.
    const auto mode = zone.getPlaybackMode() == memoryMode ? (int) memoryMode : getEngineMode();

    // Loading errors and lack of memory end here, so one bad sample does not stop the preset
    // loader or the pool's worker. Other exceptions pass through.
    try
    {
        if (mode == memoryMode)
        {
            if (applyWholeFile)
                zone.setPreloadSize (0);
            else
                zone.setPreloadSizeIfStale (0);

            // Zones can share a file, so one that another zone has already loaded is not decoded
            // again.
            if (const auto file = zone.getWaveFile(); applyWholeFile && file != nullptr && ! file->preloadLoaded)
                file->loadPreloadBuffer();
        }
        else
        {
            // The preload is at least as long as a read buffer: a preload setting of 44000 with
            // read buffers of 65536 gives 65536 frames.
            const auto size = juce::jmax (getPreloadBufferSize(), getReadBufferSize());

            if (applyWholeFile)
                zone.setPreloadSize (size);
            else
                zone.setPreloadSizeIfStale (size);

            // Another zone of the same file may still play it from memory.
            if (const auto file = zone.getWaveFile(); applyWholeFile && file != nullptr && file->preloadLoaded && ! needsWholeFile (file.get()))
                file->releasePreloadBuffer();
        }
    }
    catch (const VLSamplerSound::LoadingError& error)
    {
        VLLogger::getInstance()->logError ("initPreloadBuffer(): " + error.fileName + ": " + error.message
                                           + " The sample is not ready and will not play.");
    }
    catch (const std::bad_alloc&)
    {
        VLLogger::getInstance()->logError ("initPreloadBuffer(): " + zone.getFileName()
                                           + ": out of Memory! The sample is not ready and will not play.");
    }
}
