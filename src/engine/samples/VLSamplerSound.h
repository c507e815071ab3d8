#pragma once

#include "effects/modulators/VLEnvelopeParameters.h"
#include "engine/samples/VLPreloadSlot.h"
#include "signal/realtime/VLTagIndexList.h"
#include "engine/samples/VLWaveCacheFile.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

class VLEngineHost;
class VLEffectSetting;
class VLGroup;
class VLEngineInstrument;

/** A sample zone: one "sample" node of the preset, mapping one sample file over a
    range of keys, velocities and controller values, with its playback settings.

    Every setting is read from the zone's own node, else its group's node, else the
    "groups" node, else a default, and read again whenever it changes on any of the
    three. The zone attaches to a shared file of the sample-file cache when it reads
    "path"; once the file is open it finishes its set-up on the message thread.

    Settings are written on the message thread and read by the audio thread without
    locks, so each is a single atomic value. */
class VLSamplerSound : public juce::SynthesiserSound,
                       public juce::ValueTree::Listener,
                       public VLWaveCacheFile::Listener,
                       public juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VLSamplerSound>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void samplerSoundChanged (VLSamplerSound* sound) = 0;

        /** Its keys, velocities, controller trigger ranges, trigger type or sequence changed. */
        virtual void samplerSoundMappingChanged (VLSamplerSound* /*sound*/) {}

        /** Its start, loop or crossfade settings changed, so its preload no longer
            matches them and needs building again. Called where the setting changed. */
        virtual void samplerSoundPreloadStale (VLSamplerSound* /*sound*/) {}
    };

    /** Raised while preloaded frames are built (file name, then message). */
    struct LoadingError
    {
        juce::String fileName;
        juce::String message;
    };

    struct Route
    {
        int target;
        float volume;
    };

    struct ControllerRange
    {
        int low;
        int high;
        bool contains (int value) const noexcept { return low <= value && value < high; }
    };

    enum Trigger { attackTrigger = 1, releaseTrigger = 2, ccTrigger = 3, firstTrigger = 4, legatoTrigger = 5, continuousTrigger = 6 };
    enum SeqMode { seqAlways = 0, seqRoundRobin = 1, seqTrueRandom = 2, seqRandom = 3 };
    enum TimeUnit { unitSeconds = 0, unitBeats = 1, unitSamples = 2 };

    static constexpr int numRoutes = 8;
    static constexpr int noLegatoInterval = -99;

    VLSamplerSound (VLEngineHost* owner, VLEngineInstrument* instrument, VLGroup* group,
                    const juce::ValueTree& sampleTree, juce::ValueTree* groupTree, const juce::ValueTree& groupsTree);
    ~VLSamplerSound() override;

    //==============================================================================
    /** Makes the node the zone's own and reads every setting that does not depend on the file. */
    void setTree (const juce::ValueTree& newSampleTree);

    /** Reads one attribute; inherit consults the group and "groups" nodes too. */
    void readAttribute (const juce::Identifier& name, bool inherit);

    /** Rebuilds both controller tables from every "loCC"/"hiCC"/"onLoCC"/"onHiCC" name of the three nodes. */
    void readTriggerConditions();

    /** Reads "path" with inheritance: attaches to (and opens) the file it names. */
    void reloadPath();

    /** Attaches to the file registered under this path, opening it when needed.

        The loading thread calls this with the path and the path revision read beforehand
        on the message thread, so it never reads the tree itself; when "path" has been
        read again since (the revision moved on), that newer reading stands and the call
        does nothing. */
    void attachToPath (const juce::String& samplePath, int expectedPathRevision = -1);

    /** Counts the readings of "path". */
    int getPathRevision() const noexcept        { return pathRevision; }

    bool isFileValid() const;
    void detachFromWaveFile();

    VLWaveCacheFile::Ptr getWaveFile() const;
    juce::String getFileName() const;
    bool isFileInfoLoaded() const noexcept      { return fileInfoLoaded; }

    juce::var getAttribute (const juce::Identifier& name, bool inherit, const juce::var& defaultValue) const;
    juce::StringArray getAttributeTokens (const juce::Identifier& name, bool inherit) const;

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    const juce::ValueTree& getSampleTree() const noexcept   { return sampleTree; }
    VLGroup* getGroup() const noexcept                      { return group; }
    /** The instrument, while the zone belongs to one (null once it has been retired). */
    VLEngineInstrument* getInstrument() const noexcept            { return retired ? nullptr : instrument; }

    /** Called on the message thread when the zone's node or group goes while the zone
        may live on in a voice or a queued task: it keeps its file and settings for whoever
        still plays it, but inherits nothing, follows no tree, attaches to no other file
        and runs no more set-ups, so it never reaches the group, instrument or processor. */
    void retire();
    bool isRetired() const noexcept             { return retired; }

    //==============================================================================
    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    bool velocityInRange (float velocity) const noexcept;
    bool controllersInRange (const int* controllerValues) const noexcept;
    bool controllerTriggers (int controller, int value) const noexcept;
    bool previousNotesMatch (const bool* soundingNotes) const noexcept;
    bool legatoIntervalMatches (const bool* soundingNotes, int newNote) const noexcept;
    bool canPlayFrom (juce::int64 position) const;

    //==============================================================================
    int getLoNote() const noexcept              { return loNote; }
    int getHiNote() const noexcept              { return hiNote; }
    juce::BigInteger getKeys() const;
    float getLoVel() const noexcept             { return loVel; }
    float getHiVel() const noexcept             { return hiVel; }
    ControllerRange getControllerRange (int controller) const noexcept;
    ControllerRange getControllerTriggerRange (int controller) const noexcept;
    bool hasPreviousNote (int note) const noexcept;
    int getLegatoInterval() const noexcept      { return legatoInterval; }
    const VLTagIndexList& getTagIndices() const noexcept            { return tagIndices; }
    const VLTagIndexList& getSilencedByTagIndices() const noexcept  { return silencedByTagIndices; }

    bool isEnabled() const noexcept             { return enabled; }
    int getRootNote() const noexcept            { return rootNote; }
    double getTuning() const noexcept           { return tuning; }
    float getPitchKeyTrack() const noexcept     { return pitchKeyTrack; }
    float getVolume() const noexcept            { return volume; }
    float getPan() const noexcept               { return pan; }
    float getAmpVelTrack() const noexcept       { return ampVelTrack; }
    int getPlaybackMode() const noexcept        { return playbackMode; }
    bool isLoopEnabled() const noexcept         { return loopEnabled; }
    int getLoopCrossfadeMode() const noexcept   { return loopCrossfadeMode; }
    VLEnvelopeParameters getEnvelope() const noexcept;
    bool isAmpEnvEnabled() const noexcept       { return ampEnvEnabled; }
    float getGlideTime() const noexcept         { return glideTime; }
    int getGlideMode() const noexcept           { return glideMode; }
    float getDelay() const noexcept             { return delay; }
    int getDelayUnit() const noexcept           { return delayUnit; }
    bool isRetriggerEnabled() const noexcept    { return retriggerEnabled; }
    float getRetriggerInterval() const noexcept { return retriggerInterval; }
    int getRetriggerIntervalUnit() const noexcept { return retriggerIntervalUnit; }
    int getTrigger() const noexcept             { return trigger; }
    float getReleaseTriggerDecay() const noexcept { return releaseTriggerDecay; }
    int getSeqMode() const noexcept             { return seqMode; }
    int getSeqLength() const noexcept           { return seqLength; }
    int getSeqPosition() const noexcept         { return seqPosition; }
    int getSilencingMode() const noexcept       { return silencingMode; }
    float getSilencingDecay() const noexcept    { return silencingDecay; }

    /** Route 1..8: its bus index and gain; any other number gives 0 and 0. */
    int getOutputTarget (int route) const noexcept
    {
        return (route >= 1 && route <= numRoutes) ? outputTargets[(size_t) route - 1].load() : 0;
    }

    float getOutputVolume (int route) const noexcept
    {
        return (route >= 1 && route <= numRoutes) ? outputVolumes[(size_t) route - 1].load() : 0.0f;
    }

    /** Bit route - 1 is set for each route with a target: a player asks only those for
        their target and gain. A route's target is stored before its bit, so whoever sees
        the bit sees the target; a bit left over from a route just turned off leads to a
        target of none, which the player skips. */
    juce::uint32 getRoutesInUse() const noexcept   { return routesInUse.load (std::memory_order_acquire); }

    /** Moves on after every change of a start, end, loop or crossfade setting or of an
        output route, once the new value is stored: a playing note keeps what it worked
        out of them from block to block until this moves. */
    juce::uint32 getPlaybackRevision() const noexcept { return playbackRevision.load (std::memory_order_acquire); }

    int getGroupTagCount() const noexcept;
    const VLTagIndexList* getGroupTags() const noexcept;
    int getGroupIndex() const noexcept;
    const juce::Array<std::shared_ptr<VLEffectSetting>>* getGroupEffectSettings() const noexcept;

    /** Frame positions limited by the file and by each other, computed on every call. */
    int getEnd() const;
    int getStart() const;
    int getLoopEnd() const;
    int getLoopStart() const;
    int getLoopCrossfade() const;
    int getStoredEnd() const noexcept           { return end; }

    //==============================================================================
    /** True while the preload matches the start, loop and crossfade settings. Lock-free,
        so a voice never waits for a preload being built. */
    bool isPreloadReady() const noexcept        { return preloadReady; }

    /** Rebuilds the preload: size frames from the start (-1: all of them, 0: none, for
        memory mode), with the loop unrolled and crossfaded where the span reaches it.
        Holds the zone's lock throughout, file reads included, so never call it on the
        audio thread. Throws LoadingError when memory for the buffers is short; the zone
        is then not ready. */
    void setPreloadSize (int size);

    /** setPreloadSize, unless the preload is ready by the time the zone's lock is taken:
        a rebuild queued for a change that another thread has built meanwhile does not
        take a ready preload away from a note about to start. */
    void setPreloadSizeIfStale (int size);
    int getRequestedPreloadSize() const noexcept { return requestedPreloadSize; }

    /** The current preload, or null. Not on the audio thread. */
    VLZonePreload::Ptr getPreload() const       { return preloadSlot.get(); }

    /** The current preload for the audio thread; false (and no preload) while a new one
        is being published. */
    bool tryGetPreload (VLZonePreload::Ptr& result) const noexcept { return preloadSlot.tryGet (result); }

    /** The start, end and loop settings as the getters limit them, taken together. */
    VLZoneReadSettings getReadSettings() const noexcept { return limitReadSettings (nullptr); }

    /** The same settings limited by the length of a file the caller holds (the one its note
        plays), for the audio thread: it takes neither the file lock nor a reference to the file. */
    VLZoneReadSettings getReadSettings (int playedFileLength) const noexcept
    {
        return VLZoneReadSettings::limitToFile (getStoredReadValues(), playedFileLength);
    }

    /** Writes the zone's frames position .. position + count - 1 into the destination
        from destStart on, crossfaded at the loop end when asked. Not on the audio thread. */
    void readFrames (juce::AudioBuffer<float>& destination, int count, juce::int64 position, int destStart, bool crossfade) const;

    /** Writes count frames from frame 0 of the destination on, wrapping around the loop;
        returns the position after the last frame. Not on the audio thread. */
    juce::int64 readFramesLooped (juce::AudioBuffer<float>& destination, int count, juce::int64 position) const;

    //==============================================================================
    void setStart (int value);
    void setLoopStart (int value);
    void setLoopEnd (int value);
    void setLoopCrossfade (int value);
    void setLoopCrossfadeMode (int value);
    void setLoopEnabled (bool value);
    void setPlaybackMode (int value);
    void setEnd (int value);
    void setPan (float value);
    void setGlideTime (float value);
    void setDelay (float value);
    void setRetriggerInterval (float value);
    void setSeqLength (int value);
    void setRootNote (int value)                { rootNote = value; }
    void setTuning (double value)               { tuning = value; }
    void setSeqPosition (int value)             { seqPosition = value; }
    void setGlideMode (int value)               { glideMode = value; }
    void setDelayUnit (int value)               { delayUnit = value; }
    void setRetriggerEnabled (bool value)       { retriggerEnabled = value; }
    void setRetriggerIntervalUnit (int value)   { retriggerIntervalUnit = value; }
    void setSilencingMode (int value)           { silencingMode = value; }

    /** Guards start, loop and crossfade settings, the playback mode and the preload state. */
    juce::CriticalSection lock;

    /** A property of the zone's group node or of the "groups" section changed; the zone
        may inherit it. Called by the group and the instrument, on the thread that edits. */
    void inheritedPropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) { valueTreePropertyChanged (tree, property); }

private:
    /** Stores a start, loop or crossfade setting; a change makes the preload stale and tells the listeners. */
    template <typename Value, typename Stored>
    void storeReadSetting (Stored& stored, Value value);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void waveCacheFileChanged (VLWaveCacheFile* file) override;
    void handleAsyncUpdate() override;

    bool readPlainAttribute (const juce::Identifier& name, bool inherit);
    void readNotes (bool inherit);
    void readVelocities (bool inherit);
    void readControllerRange (int controller, bool trigger, bool inherit);
    void updateAnyControllerRange() noexcept;
    void readPreviousNotes (bool inherit);
    void readTags (VLTagIndexList& list, const juce::Identifier& name, bool inherit);
    bool readRoute (const juce::Identifier& name, bool inherit);
    void updateRoutesInUse() noexcept;
    void notePlaybackChange() noexcept          { playbackRevision.fetch_add (1, std::memory_order_release); }
    void readFileDependent (const juce::Identifier& name, bool inherit);
    void recordFileFacts (const VLWaveCacheFile& file);
    void repairPath (const VLWaveCacheFile& file);
    juce::ValueTree getInheritedGroupsTree() const;
    void setPreviousNote (int note);
    void notifyMappingChanged();
    VLZoneReadSettings limitReadSettings (juce::StringArray* adjustments) const;
    VLZoneReadSettings::StoredValues getStoredReadValues() const noexcept
    {
        VLZoneReadSettings::StoredValues stored;
        stored.start = start;
        stored.end = end;
        stored.loopEnabled = loopEnabled;
        stored.loopStart = loopStart;
        stored.loopEnd = loopEnd;
        stored.loopCrossfade = loopCrossfade;
        stored.crossfadeMode = loopCrossfadeMode;
        return stored;
    }

    VLEngineHost* owner;
    VLEngineInstrument* instrument;
    std::atomic<VLGroup*> group;
    juce::ValueTree sampleTree;
    std::atomic<juce::ValueTree*> groupTree;
    juce::ValueTree groupsTree;

    // Swapped on the loading and message threads and copied by the audio thread, so it
    // is guarded by a spin lock held only for the pointer copy.
    VLWaveCacheFile::Ptr waveFile;
    mutable juce::SpinLock waveFileLock;

    // One attachment at a time: the loading thread and a tree edit may both attach.
    juce::CriticalSection attachLock;
    std::atomic<int> pathRevision { 0 };
    std::atomic<bool> retired { false };
    juce::String fileName;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    std::atomic<bool> fileInfoLoaded { false };

    // Mapping.
    std::atomic<int> loNote { 0 }, hiNote { -1 };
    std::atomic<float> loVel { 0.0f }, hiVel { 0.0f };
    std::array<std::atomic<juce::int64>, 128> ccRanges;
    std::array<std::atomic<juce::int64>, 128> ccTriggerRanges;
    std::array<std::atomic<bool>, 128> previousNotes {};
    // Whether any controller range above narrows the zone, or any previous note is named:
    // most zones have neither, and a note-on then skips the 128 checks of each table.
    std::atomic<bool> anyControllerRange { false }, anyPreviousNote { false };
    std::atomic<int> legatoInterval { noLegatoInterval };
    VLTagIndexList tagIndices;
    VLTagIndexList silencedByTagIndices;

    // Playback.
    std::atomic<bool> enabled { true };
    std::atomic<int> rootNote { 0 };
    std::atomic<double> tuning { 0.0 };
    std::atomic<float> pitchKeyTrack { 1.0f };
    std::atomic<float> volume { 1.0f };
    std::atomic<float> pan { 0.0f };
    std::atomic<float> ampVelTrack { 1.0f };
    std::atomic<int> playbackMode { 0 };
    std::atomic<int> start { 0 };
    std::atomic<int> end { -1 };
    std::atomic<bool> loopEnabled { false };
    std::atomic<int> loopStart { 0 }, loopEnd { 0 }, loopCrossfade { 0 };
    std::atomic<int> loopCrossfadeMode { 1 };
    std::array<std::atomic<float>, 7> envelope;
    std::atomic<bool> ampEnvEnabled { true };
    std::atomic<float> glideTime { 0.0f };
    std::atomic<int> glideMode { 1 };
    std::atomic<float> delay { 0.0f };
    std::atomic<int> delayUnit { unitSeconds };
    std::atomic<bool> retriggerEnabled { false };
    std::atomic<float> retriggerInterval { 4.0f };
    std::atomic<int> retriggerIntervalUnit { unitBeats };
    std::atomic<int> trigger { attackTrigger };
    std::atomic<float> releaseTriggerDecay { 0.0f };
    std::atomic<int> seqMode { seqAlways };
    std::atomic<int> seqLength { 0 };
    std::atomic<int> seqPosition { 1 };
    std::atomic<int> silencingMode { 1 };
    std::atomic<float> silencingDecay { 0.0f };
    std::array<std::atomic<int>, numRoutes> outputTargets;
    std::array<std::atomic<float>, numRoutes> outputVolumes;
    std::atomic<juce::uint32> routesInUse { 0 };
    std::atomic<juce::uint32> playbackRevision { 0 };

    std::atomic<bool> preloadReady { false };
    std::atomic<int> requestedPreloadSize { -1 };
    VLPreloadSlot preloadSlot;

    JUCE_DECLARE_NON_COPYABLE (VLSamplerSound)
};
