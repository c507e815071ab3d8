#pragma once

#include "effects/modulators/VLModulationEngine.h"
#include "effects/modulators/VLModulatorHost.h"
#include "engine/voices/VLBlockNoteTuning.h"
#include "engine/voices/VLControllerMessages.h"
#include "engine/voices/VLControllerTable.h"
#include "engine/buses/VLInstrumentGain.h"
#include "signal/realtime/VLJobPool.h"
#include "signal/modulation/VLModulationData.h"
#include "engine/voices/VLNoteHoldClock.h"
#include "engine/players/VLOscillatorPlayerPool.h"
#include "engine/voices/VLOscillatorSoundList.h"
#include "engine/players/VLOutputRoutes.h"
#include "engine/players/VLPlayerScratch.h"
#include "signal/realtime/VLRealtimeHandover.h"
#include "engine/voices/VLRoundRobinTable.h"
#include "engine/buses/VLSamplerBus.h"
#include "engine/samples/VLSamplerSound.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "engine/voices/VLZoneIndexKeeper.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

class VLEngineHost;
class VLEngineInstrument;
struct VLScopeBuffer;
class VLTempoManager;
class VLNoteTuning;
class VLMPESamplerVoice;
class VLWavePlayer;
class VLExtraVoices;
class VLGroup;

/** The sampler engine: an MPE synthesiser whose voices render nothing themselves but
    start and stop pooled players, which render into seventeen stereo buses. Each
    block the buses pass their effects chains on the way to the host outputs, and the
    instrument's gain comes last.

    Around that road it keeps the preset's zones with the round-robin table that
    chooses among them, the MIDI controller table, the global modulation engine and
    its per-block data, and the engine settings (memory or streaming mode, buffer
    sizes, pool sizes, effect switches).

    Threads: construction, setters and rebuildFromInstrument on the message thread,
    prepare on the host's thread while no block renders, addSound on the preset
    loader's thread, everything under renderNextBlockWithBuses on the audio thread. */
class VLMPESampler : public juce::MPESynthesiser,
                     public VLSamplerSound::Listener,
                     public VLModulatorHost
{
public:
    using RoundRobinEntry = VLRoundRobinTable::Entry;

    /** When the last note-on of a note happened and how hard it was, after the velocity curve. */
    struct NoteOnRecord
    {
        juce::int64 timeMs = 0;
        float velocity = 0.0f;
    };

    using Bus = VLSamplerBus;
    using SharedModulationData = std::shared_ptr<VLModulationData>;

    /** Told about every controller message the engine receives, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void samplerNoteOn (int /*note*/, float /*velocity*/) {}
        virtual void samplerNoteOff (int /*note*/, float /*velocity*/) {}
        virtual void samplerControllerChanged (int channel, int controller, int value) = 0;
    };

    enum EngineMode { memoryMode = 1, streamingMode = 2 };

    static constexpr int numRoundRobinRows = VLRoundRobinTable::numRows;
    static constexpr int numTriggerColumns = VLRoundRobinTable::numColumns;
    static constexpr int numSeqModes = VLRoundRobinTable::numModes;
    static constexpr int numBuses = 17;
    static constexpr int numMpeVoices = 15;
    static constexpr int streamingChunkSize = 32;
    static constexpr int autoModeBufferSize = 16384;

    VLMPESampler (VLEngineHost& processor, VLEngineInstrument& instrument, VLScopeBuffer& scopeRecord,
                  VLNoteTuning& tuningManager, VLTempoManager& tempoManager);
    ~VLMPESampler() override;

    //==============================================================================
    // Set-up (never on the audio thread)

    /** Gives the engine, its voices and its bus chains the host's rate and block size. */
    void prepare (double sampleRate, int blockSize);

    /** Registers the zone's sequence, joins its listeners and appends it to the sounds. */
    void addSound (const VLSamplerSound::Ptr& zone);

    /** Takes one zone out of the sounds (its group's node lost it); the round-robin table stays. */
    void removeSound (VLSamplerSound* zone);

    /** Takes a group's zones out of the sounds in one pass (the group left the preset). */
    void removeSounds (const juce::ReferenceCountedArray<VLSamplerSound>& zones);

    /** Leaves every zone and empties the sounds and the round-robin table. */
    void removeAllSounds();

    /** Silences every voice, drops every zone, empties the bus chains and drops the
        global modulators, before a preset is loaded. */
    void clearAll();

    /** After a preset has been loaded into the instrument: rebuilds the bus chains,
        the global modulators and the modulation data. */
    void rebuildFromInstrument();

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    //==============================================================================
    // Engine settings

    void setEngineMode (int mode);
    void setPreloadBufferSize (int frames);
    void setReadBufferSize (int frames);
    void setAutoEngineMode (bool shouldBeAutomatic);
    void applyAutoEngineMode();
    void setMaxVoices (int numPlayers);
    void setMaxOscillatorVoices (int numPlayers);
    void setDisableEffectsWhenNotInUse (bool shouldDisable);
    void setDisableGlobalEffects (bool shouldDisable)        { disableGlobalEffects = shouldDisable; }

    /** (Re)builds the sample buffers after a mode or size change: the players' read
        buffers, then every zone's preload or whole-file buffer. */
    void updateWavePlayerBuffers();
    void initPreloadBuffers();
    void refreshBuffersIfDirty();
    void setDisableVoiceLevelEffects (bool shouldDisable)    { disableVoiceLevelEffects = shouldDisable; }

    int getEngineMode() const noexcept                  { return engineMode; }
    int getPreloadBufferSize() const noexcept           { return preloadBufferSize; }
    int getReadBufferSize() const noexcept              { return readBufferSize; }
    bool isAutoEngineMode() const noexcept              { return autoEngineMode; }
    int getMaxVoices() const noexcept                   { return maxVoices; }
    int getMaxOscillatorVoices() const noexcept         { return maxOscillatorVoices; }
    int getBlockSize() const noexcept                   { return blockSize; }
    bool areGlobalEffectsDisabled() const noexcept      { return disableGlobalEffects; }
    bool areVoiceLevelEffectsDisabled() const noexcept  { return disableVoiceLevelEffects; }
    bool getDisableEffectsWhenNotInUse() const noexcept { return disableEffectsWhenNotInUse; }

    /** The block buffers every wave player of this sampler renders through, one player after another. */
    VLPlayerScratch& getPlayerScratch() noexcept        { return playerScratch; }

    /** Set when a mode or buffer size changed; the processor rebuilds the buffers and clears it. */
    std::atomic<bool> buffersDirty { true };

    /** How zones without a playback mode of their own are read: 1 memory, 2 disk streaming. */
    std::atomic<int> engineMode { streamingMode };

    /** Written on the message thread; the bus rendering skips the bus effects while it is on. */
    std::atomic<bool> disableGlobalEffects { false };

    /** Written on the message thread; the wave players skip their effects while it is on. */
    std::atomic<bool> disableVoiceLevelEffects { false };

    /** Blocks rendered so far. Once it has moved on twice, no render that began before
        a moment is still under way, so what it read then may be freed. */
    juce::uint32 getRenderedBlockCount() const noexcept { return renderedBlocks.load (std::memory_order_acquire); }

    //==============================================================================
    // Audio thread

    /** Renders one block into the output (two channels per host bus, main first,
        already cleared): MIDI through the voices, players into the buses, bus effects,
        routing to the host pairs and the instrument gain. */
    void renderNextBlockWithBuses (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples);

    void turnOffAllVoices (bool allowTailOff) override;

    /** As JUCE's, but the voices are turned off without holding the voices lock: JUCE
        would take its note tracker's lock inside the voices lock, the reverse of the
        order its note callbacks use. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;

    /** Whether a zone answers a note: enabled, of the trigger type, on the key and
        channel, within its controller and velocity ranges, its held-note conditions
        met, all its tags enabled and its sequence position due. */
    bool zoneMatchesNote (VLSamplerSound& zone, int channel, int note, float velocity, int triggerType,
                          const bool* heldNotes) const noexcept;

    /** The same against controller values taken beforehand, for a trigger that tests many zones. */
    bool zoneMatchesNote (VLSamplerSound& zone, int channel, int note, float velocity, int triggerType,
                          const bool* heldNotes, const int* anyChannelControllers) const noexcept;

    /** The last value of every controller on any channel. */
    void copyAnyChannelControllers (int (&values)[VLControllerTable::numControllers]) const noexcept;

    /** A free wave player, else the one started longest ago; null with an empty pool. */
    VLWavePlayer* takeWavePlayer() noexcept;
    int getNumWavePlayers() const noexcept;
    VLWavePlayer* getWavePlayer (int index) const noexcept;

    /** Copies up to capacity players of the pool, in pool order, under one lock; returns
        how many. The pool keeps them alive: it shrinks only with every voice stopped. */
    int copyWavePlayers (VLWavePlayer** destination, int capacity) const noexcept;

    /** A free oscillator player, else the one started longest ago; null with an empty pool. */
    VLOscillatorPlayer* takeOscillatorPlayer() noexcept;
    int getNumOscillatorPlayers() const noexcept;
    VLOscillatorPlayer* getOscillatorPlayer (int index) const noexcept;

    /** The oscillator sounds of every group, in group order. Audio thread only. */
    const VLOscillatorSoundList::Sounds& getOscillatorSoundsForVoices() noexcept { return oscillatorSounds.current(); }

    /** Hands the groups' current oscillator sounds to the voices; called when a group
        or an oscillator sound comes or goes. Not on the audio thread. */
    void oscillatorSoundsChanged();

    /** A group came or went after the preset was built: every player gets the new
        group's effect chains or lets go of the old one's, and the voices get the
        current oscillator sounds. Not on the audio thread. */
    void groupsChanged();

    /** One group came, or left, or changed its effects list, after the preset was built:
        only that group's effect chains are made, rebuilt or dropped in each player, so an
        edit costs the same in a large preset as in a small one. Not on the audio thread. */
    void groupAdded (const VLGroup& group);
    void groupRemoved (const VLGroup& group);
    void groupEffectsChanged (const VLGroup& group);

    /** Whether an oscillator sound answers a note: enabled, on the key, within its
        velocity range and, once its sequence is registered, its position due. */
    bool oscillatorMatchesNote (VLOscillatorSound& sound, int note, float velocity) noexcept;

    /** A zone of the sound list on the audio thread, or null past its end. */
    VLSamplerSound::Ptr getSamplerSoundUnchecked (int index) const noexcept;

    /** Counts rendered samples; release zones learn from it how long their key was held. */
    VLNoteHoldClock& getHoldClock() noexcept            { return holdClock; }

    /** The last value of a controller: channel 0 on any channel, 1..16 on that channel. */
    int getControllerValue (int channel, int controller) const noexcept final;

    /** Blocks until no wave player waits for a disk refill. Offline rendering calls it
        before each block so streamed renders repeat exactly; a host never waits. Fills
        queued to wait for a later block's wake are woken now, unless left to that wake,
        as they would be played live: then it waits only for the fills under way. */
    void waitForPendingRefills (bool includingFillsLeftToWait = true);

    /** The workers that fill the wave players' read buffers. */
    const VLJobPool& getWavePlayerPool() const noexcept      { return *wavePlayerPool; }

    /** Frames the wave players read from their files on the audio thread because a fill
        was late (or a read was longer than a buffer), since they were made. */
    juce::int64 getFramesReadOnAudioThread() const;

    /** Writes the voice and player counts into the processor's scope record. */
    void updateVoiceStatistics();

    //==============================================================================
    // Zones and their sequences

    /** Makes the sequence of a zone or oscillator sound known to the round-robin table. */
    void registerRoundRobin (int seqLength, int triggerType, int seqMode, int seqPosition);

    /** Moves the sequences of a trigger's column on, before its zones are matched. Audio thread. */
    void advanceRoundRobin (int triggerType) noexcept;

    /** The round-robin column a zone's trigger plays in: legato zones share the attack
        column (a legato start is an attack with another key held); continuous zones have none. */
    static int getRoundRobinColumn (int zoneTrigger) noexcept;

    /** Whether a zone answers a controller: enabled, on the channel, the value within
        its trigger range for the controller and its sequence position due. */
    bool zoneMatchesController (VLSamplerSound& zone, int channel, int controller, int value) const noexcept;

    /** Whether a zone's sequence position is due now, from the zone's sequence settings
        as the zone index copies them. */
    bool isSequenceDue (int seqLength, int zoneTrigger, int seqMode, int seqPosition) const noexcept
    {
        return roundRobinTable.isDue (seqLength, getRoundRobinColumn (zoneTrigger), seqMode, seqPosition);
    }

    /** The zones grouped by key and controller, or null while it does not describe the
        zones as they are (callers then walk every zone). Audio thread safe. */
    std::shared_ptr<const VLZoneIndex> getZoneIndex() const noexcept  { return zoneIndex.getCurrentIndex(); }

    /** Calls reader with the zone index, or with null while it is stale, and returns what
        it returns; the index lives while reader runs. Allocates nothing and counts no
        reference: a note-on reads it so. */
    template <typename Reader>
    decltype (auto) readZoneIndex (Reader&& reader) const noexcept (noexcept (reader (static_cast<const VLZoneIndex*> (nullptr))))
    {
        return zoneIndex.readCurrentIndex (std::forward<Reader> (reader));
    }

    /** Builds the zone index now. Message thread. */
    void rebuildZoneIndex()                             { zoneIndex.rebuild(); }

    /** The controller voices and the continuous voice. */
    VLExtraVoices& getExtraVoices() const noexcept      { return *extraVoices; }

    RoundRobinEntry getRoundRobinEntry (int row, int triggerType, int seqMode) const;

    int getNumSamplerSounds() const;
    VLSamplerSound::Ptr getSamplerSound (int index) const;
    bool containsSound (const VLSamplerSound* zone) const;

    void samplerSoundChanged (VLSamplerSound* zone) override;
    void samplerSoundMappingChanged (VLSamplerSound* zone) override;
    void samplerSoundPreloadStale (VLSamplerSound* zone) override;

    /** Builds the zone's preload for its engine mode: none in memory mode, where the
        file is decoded whole instead; the larger streaming buffer size otherwise. Runs
        on the thread that adds the zone or finishes its set-up. A zone whose preload
        cannot be built stays not ready, and the log says why. */
    void initPreloadBuffer (VLSamplerSound& zone);

    /** Builds again, on the wave players' pool, the preload of every zone whose start
        or loop settings changed since its preload was built; returns at once. */
    void rebuildStalePreloads();

    //==============================================================================
    VLEngineHost& getProcessor() const noexcept         { return processor; }
    VLEngineInstrument& getInstrument() const noexcept  { return instrument; }
    VLNoteTuning& getTuningManager() const noexcept     { return tuningManager; }
    VLTempoManager& getTempoManager() const noexcept final { return tempoManager; }
    const VLWaveformTables& getWaveformTables() const noexcept { return waveformTables; }
    Bus& getBus (int index) const noexcept              { return *buses.getUnchecked (index); }
    juce::OwnedArray<Bus>& getBuses() noexcept          { return buses; }
    VLModulationEngine& getGlobalModulationEngine() noexcept { return globalModulationEngine; }

    /** The global modulation data of the current block. Audio thread. */
    const SharedModulationData& getModulationData() noexcept { return *modulationDataSlot.current(); }

    /** Guards the sounds and the wave players. */
    juce::CriticalSection wavePlayerLock;

    /** Guards the oscillator players. */
    juce::CriticalSection oscillatorPlayerLock;

    // Read and written by the voices.
    int playerStartCounter = 0;
    int lastTriggeredNote = -1;
    std::array<NoteOnRecord, 128> noteOnRecords {};

private:
    void updateModulationDataShape();
    using juce::MPESynthesiser::renderNextSubBlock;
    void renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    juce::MPESynthesiserVoice* findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const override;
    VLMPESamplerVoice* getSamplerVoice (int index) const noexcept;
    void createWavePlayers (int firstIndex, int lastIndex, bool withGroupEffects);
    void rebuildPlayerEffects();
    std::vector<const VLGroup*> getGroupList() const;
    bool areZoneTagsEnabled (const VLSamplerSound& zone) const noexcept;
    bool isRoundRobinDue (const VLSamplerSound& zone, int column) const noexcept;
    bool needsWholeFile (const VLWaveCacheFile* file) const;
    void buildPreload (VLSamplerSound& zone, bool applyWholeFile);
    void buildStalePreloadsNow();
    void prepareBuses (int numSamples);
    void processBusEffects (const SharedModulationData& data, bool includingMainBus);
    void wakeFillsThatWaited (int numSamples) noexcept;
    void copyControllersToModulationEngine() noexcept;
    void notifyControllerListeners (int channel, int controller, int value);

    VLEngineHost& processor;
    VLEngineInstrument& instrument;
    VLScopeBuffer& scopeRecord;
    VLNoteTuning& tuningManager;
    VLBlockNoteTuning blockTuning { tuningManager };
    VLTempoManager& tempoManager;
    const VLWaveformTables& waveformTables;

    juce::ListenerList<Listener> listeners;
    VLControllerMessages controllerMessages;

    VLRoundRobinTable roundRobinTable;
    juce::ReferenceCountedArray<VLSamplerSound> sounds;
    VLZoneIndexKeeper zoneIndex;

    VLModulationEngine globalModulationEngine;
    VLRealtimeHandover<SharedModulationData> modulationDataSlot;
    int publishedSlices = -1, publishedBindings = -1;   // the shape last handed to the audio thread

    bool disableEffectsWhenNotInUse = false;
    bool autoEngineMode = false;

    int preloadBufferSize = 44000;
    int readBufferSize = 44000;
    std::atomic<juce::uint32> renderedBlocks { 0 };
    int maxVoices = 100;
    int maxOscillatorVoices = 32;
    int blockSize = 32;

    VLInstrumentGain instrumentGain;
    juce::OwnedArray<Bus> buses;
    std::array<juce::AudioBuffer<float>*, numBuses> busBuffers {};
    juce::MidiBuffer emptyMidi;

    std::shared_ptr<VLJobPool> wavePlayerPool;
    int samplesFillsWaited = 0;   // since a fill that could wait was queued without a wake
    int wavePlayersLastSubBlock = 0;   // audio thread: how many the voices held when it began
    VLPlayerScratch playerScratch;
    struct PreloadRebuild;
    std::unique_ptr<PreloadRebuild> preloadRebuild;   // leaves the pool before the pool can go
    // Zones whose preload went stale, waiting for that job; a lock the audio thread never takes.
    juce::CriticalSection staleZonesLock;
    juce::ReferenceCountedArray<VLSamplerSound> staleZones;
    juce::ReferenceCountedArray<VLWavePlayer> wavePlayers;
    VLOscillatorPlayerPool oscillatorPlayers;
    VLOscillatorSoundList oscillatorSounds;
    VLNoteHoldClock holdClock;

    VLControllerTable ccValues;
    juce::uint32 controllerStoresCopied = 0;  // audio thread
    bool controllersCopied = false;

    // After the players, which its voices' lists refer to.
    std::unique_ptr<VLExtraVoices> extraVoices;

    JUCE_DECLARE_NON_COPYABLE (VLMPESampler)
};
