#pragma once

#include "engine/players/VLLinearSmoother.h"
#include "engine/samples/VLLoopCrossfade.h"
#include "signal/modulation/VLModulationData.h"
#include "engine/players/VLOutputRoutes.h"
#include "engine/players/VLPanLaw.h"
#include "engine/players/VLPlayerEffectChains.h"
#include "engine/players/VLPlayerOutput.h"
#include "engine/players/VLPlayerScratch.h"
#include "signal/realtime/VLPrefetch.h"
#include "engine/players/VLSliceControls.h"
#include "engine/samples/VLSampleLoader.h"
#include "engine/players/VLSoundPlayer.h"
#include "signal/realtime/VLTagIndexList.h"
#include "engine/samples/VLZoneReadSettings.h"

#include <array>
#include <limits>
#include <memory>
#include <vector>

class VLBlockNoteTuning;
class VLGroup;
class VLEngineInstrument;
class VLSamplerSound;

/** Plays one note of one sample zone.

    The sampler keeps a pool of these; a voice takes one, starts it on a zone,
    renders it every sub-block and stops it at note-off or when tags silence it.
    A note reads its zone from the file's whole-file buffer (memory mode) or
    streams it through the player's loader (disk-streaming mode), resamples it
    with linear interpolation at a pitch computed once per 64-sample slice, and
    applies the amplitude envelope, velocity, a three-stage constant-power pan and
    the zone volume as 64-step gain ramps. The block then runs through the
    player's copy of the group's effects, takes the group gain with its modulation
    and the tag volumes, and is added to the zone's output routes.

    Everything here runs on the audio thread and allocates nothing once the
    player has been prepared for the host's block size, except the effects-chain
    updates, which run on the message thread. */
class VLWavePlayer : public VLSoundPlayer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VLWavePlayer>;

    enum EngineMode { noMode = 0, memoryMode = 1, streamingMode = 2 };

    /** Notes of looping zones without an amplitude envelope fade out over this
        long when released, instead of looping on until they are stolen. */
    static constexpr double releaseFadeSeconds = 0.01;

    /** Source frames carried from one streaming block to the next. */
    static constexpr int historyFrames = 5;

    /** Source frames a streamed block may read beyond its samples' share: the
        history, and what its estimate of the frames needed may add. */
    static constexpr int streamExtraFrames = historyFrames + 2;

    VLWavePlayer (VLMPESampler* sampler, VLNoteTuning* tuningManager, VLTempoManager* tempoManager,
                  std::shared_ptr<VLJobPool> pool, int playerIndex);
    ~VLWavePlayer() override;

    //==============================================================================
    /** Starts a note; heldSeconds is how long the key was held, for release triggers. */
    void startNote (int midiNote, float velocity, juce::SynthesiserSound* soundToPlay,
                    float pitchBendSemitones, int serial, float heldSeconds);

    /** Ends the note; a release time above 0 replaces the zone's. */
    void stopNote (bool allowTailOff, float releaseTime);

    /** What one block renders into, and with which modulation: the same for every player
        of a voice, so the voice fills it in once and hands each player a reference. */
    struct Block
    {
        juce::AudioBuffer<float>& output;
        VLBusBuffers buses;
        int startSample, numSamples;
        const std::shared_ptr<VLModulationData>& modulation;
    };

    /** Renders numSamples and adds them from startSample on to the zone's routes:
        the main and auxiliary outputs in output (two channels each, main first)
        and the sampler's bus buffers. */
    void render (const Block& block);

    void render (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                 const std::shared_ptr<VLModulationData>& modulation)
    {
        render (Block { output, buses, startSample, numSamples, modulation });
    }

    /** Frees the player at once. */
    void reset();

    /** A rate of 0 or less keeps the current one. Not on the audio thread. */
    void setPlaybackSettings (double newSampleRate, int newBlockSize);

    /** Sizes the streaming buffers for the block size. Not on the audio thread. */
    void prepare();

    void setPitchBend (double semitones) noexcept       { pitchBend = semitones; }
    void setVoice (VLPlayerVoice* newVoice) noexcept    { voice = newVoice; }

    bool isFree (bool considerReleasing) const noexcept;
    bool canPlaySound (juce::SynthesiserSound* candidate) const noexcept;

    /** Restarts the zone on the player (a retrigger). */
    void applyZoneTiming (VLSamplerSound& zone);

    //==============================================================================
    /** Makes or rebuilds the player's copy of the group's effects. Message thread. */
    void updateGroupEffects (const VLGroup& group);

    /** Forgets the effects of every group not listed. Message thread. */
    void retainGroupEffects (const std::vector<const VLGroup*>& groups);

    /** Forgets the effects of the group, which has left the preset. Message thread. */
    void removeGroupEffects (const VLGroup& group);

    VLPlayerEffectChains& getEffectChains() noexcept     { return effectChains; }

    /** The zone the player plays (its sound as a zone), or null. */
    VLSamplerSound* getZone() const noexcept             { return playingZone; }
    VLSampleLoader& getLoader() noexcept                 { return loader; }

    /** Asks the cache for the frames the player's next block reads, as its last block
        left them, just before it renders. Audio thread. */
    forcedinline void prefetchNextFrames() const noexcept { framesAhead.prefetchBeforeRender(); }

    //==============================================================================
    int engineMode = noMode;
    int blockSize = 32;
    int effectsChannels = 2;
    double memoryPosition = 0.0;
    double streamPosition = 0.0;
    int samplesPlayed = 0;
    int startDelaySamples = 0;
    bool retriggerEnabled = false;
    int retriggerCountdown = -1;
    bool waitingForRetrigger = false;
    float releaseAttenuation = 1.0f;
    bool ampEnvEnabled = true;

private:
    /** What one note needs of its zone, taken at note start. */
    struct NoteSource
    {
        VLSamplerSound* zone = nullptr;
        VLWaveCacheFile::Ptr file;
        VLGroup* group = nullptr;
        VLEngineInstrument* instrument = nullptr;
        bool playable = false;
    };

    /** What a block's read settings were worked out from; a file length of -1: nothing
        since the note started. */
    struct ZoneSettingsKey
    {
        juce::uint32 revision = 0;
        int fileLength = -1, loadedLength = -1;

        bool operator== (const ZoneSettingsKey&) const = default;
    };

    int engineModeFor (const VLSamplerSound& zone) const noexcept;
    void startZone (VLSamplerSound& zone);
    void stopAtOnce();
    void leaveVoice();
    void applyVelocity (float velocity, float ampVelTrack);
    void startEffects (float velocity);

    /** Asked for every block: another player's longer block may have moved the storage. */
    void ensureCapacity (int numSamples)        { scratch->getSliceStorage (numSamples, slices, groupGains); }

    /** A note that has ended, or waits for its next retrigger: true when nothing is to be rendered. */
    bool handleFinished (int count)
    {
        if (! retriggerEnabled && (waitingForRetrigger || retriggerCountdown > 0))
        {
            stopAtOnce();
            return true;
        }

        if (waitingForRetrigger)
        {
            samplesPlayed += count;
            return true;
        }

        return false;
    }

    void computeSliceControls (int count, const std::shared_ptr<VLModulationData>& modulation);

    /** Works out again what blocks read of the zone's settings, as the key describes them:
        the read settings limited by the played file (and in memory mode by the frames its
        whole-file buffer holds), the loop crossfade, and the routes that lead somewhere. */
    void updateZoneSettings (const VLSamplerSound& zone, const ZoneSettingsKey& key) noexcept;

    /** After a memory-mode or streamed block of written samples: a note that played to
        its end waits for its next retrigger or stops, and so does one whose envelope ended. */
    void endModeBlock (int written, bool ended) noexcept
    {
        samplesPlayed += written;

        if (ended)
        {
            if (retriggerEnabled)
                waitingForRetrigger = true;
            else
                stopAfterBlock = true;
        }

        if (ampEnvEnabled && ! ampEnvelope.isActive() && ! retriggerEnabled)
            stopAfterBlock = true;
    }
    float incrementFor (double pitch, int rootNote, float keyTrack, double fileRate) noexcept;
    VLPanLaw panFor (float zonePan, float groupPan, float instrumentPan) noexcept;
    int renderMemory (const VLPlayerOutput& out, int count, const std::shared_ptr<VLModulationData>& modulation);
    int renderStreaming (const VLPlayerOutput& out, int count, const std::shared_ptr<VLModulationData>& modulation);

    /** The memory-mode sample loop over the block's slices. */
    template <typename Writer>
    int playMemorySlices (const Writer& out, const juce::AudioBuffer<float>& frames, bool& ended) noexcept;

    /** A streamed piece of the block: its samples from..to, the frame its stream
        position lies in and the frames from there that its samples span. */
    struct StreamPiece
    {
        int from, to;
        juce::int64 firstFrame;
        double span;
    };

    /** The piece of the block that starts at sample from, ending where its frames still
        fit in maxFrames. */
    StreamPiece findStreamPiece (int from, int count, int maxFrames) const noexcept;

    /** Streams one piece of the block, its samples from..to over the frames from firstFrame
        on that span covers, reading at most maxFrames source frames. Given field by field,
        so that they come in registers: a streamed note calls this every block. */
    int renderStreamedPiece (const VLPlayerOutput& out, int from, int to, juce::int64 firstFrame, double span, int maxFrames,
                             bool& ended) noexcept;

    /** A streamed piece's sample loop, over frames indexed from the piece's first frame. */
    template <typename Writer, typename Frames>
    int renderStreamedFrames (const Writer& out, int from, int to, const Frames& sourceLeft, const Frames& sourceRight,
                              bool isMono, juce::int64 firstFrame, int need, double& position, bool& ended) noexcept;
    void finishBlock (juce::AudioBuffer<float>& block, int written, const std::shared_ptr<VLModulationData>& modulation);

    /** Moves the group gain on over the block's count samples, slice by slice, into groupGains. */
    void computeGroupGains (int count, const std::shared_ptr<VLModulationData>& modulation);
    void applyGroupGain (juce::AudioBuffer<float>& block) const noexcept;

    /** The block's samples added straight into their one route, when nothing else needs
        them first: no effects, one route, and a group gain that holds still and is not 0. */
    VLPlayerOutput findDirectOutput (const VLOutputRoute* routes, int numRoutes, juce::AudioBuffer<float>& output,
                                     VLBusBuffers buses, int startSample, int count) const noexcept;

    // What every block reads comes first, side by side, so that a block touches as few
    // cache lines of the player as it can; what only note starts and effects use follows.
    VLEffectsChain* activeChain = nullptr;

    // The sampler's tuning, when it is the one asked: its own type, so that asking for a
    // note's pitch every block takes no virtual call.
    const VLBlockNoteTuning* blockTuning = nullptr;
    VLFramesAhead framesAhead;
    NoteSource source;
    VLSamplerSound* playingZone = nullptr;   // sound, typed once at note start
    VLZoneReadSettings blockSettings;
    VLLoopCrossfade blockFade;

    // The zone's read settings and routes change seldom while a note plays: a block works
    // them out again only when the zone's playback revision or the file's lengths have
    // moved since the block before.
    ZoneSettingsKey settingsKey;

    /** What the memory-mode loop reads of the settings, as it uses them. */
    struct MemoryBounds
    {
        double loopStart = 0.0, loopLength = 1.0;
        juce::int64 loopEnd = 0, end = 0;
        juce::int64 plainLimit = 0;     // frames before this lie short of the fade and of the loop's or the zone's end
    } memoryBounds;

    int numNoteRoutes = 0;
    VLLinearSmoother groupGainSmoother;

    // The block's slices and the group gain where each starts, and where the last one
    // ends: in the scratch the players share, which stays in the cache from one to the next.
    VLSliceControls* slices = nullptr;
    int numSlices = 0;
    float* groupGains = nullptr;
    int numGroupGains = 0;

    // Pitch and pan stay as they are for most of a note: worked out again only when an
    // input changes (NaN: at the next slice).
    struct PitchCache
    {
        double pitch = std::numeric_limits<double>::quiet_NaN(), fileRate = 0.0, rate = 0.0;
        int rootNote = 0;
        float keyTrack = 0.0f, increment = 0.0f;
    } pitchCache;

    struct PanCache
    {
        float zone = std::numeric_limits<float>::quiet_NaN(), group = 0.0f, instrument = 0.0f;
        VLPanLaw product;
    } panCache;

    VLPlayerScratch* scratch = nullptr;

    int releaseFadeLength = 0;
    int releaseFadeRemaining = -1;
    bool stopAfterBlock = false;

    // Last of what every block reads: most zones use one or two of the routes, and the
    // rest, with the streaming members below, lies on lines a memory-mode block leaves alone.
    std::array<VLOutputRoute, 8> noteRoutes;

    // The source frames a streamed block ends on, which the next one starts with: the
    // history, and one more for the frame the block's estimate of its frames may add.
    static constexpr int historyCapacity = historyFrames + 1;
    float history[2][historyCapacity] {};
    juce::int64 historyStart = 0;
    int historyLength = 0;

    std::unique_ptr<VLPlayerScratch> ownScratch;    // only without a sampler
    VLPlayerEffectChains effectChains;
    VLPlayerEffectChains::ChainPtr noteChain;
    std::array<int, VLTagIndexList::capacity> noteTags {};
    int noteTagCount = 0;
    juce::MidiBuffer emptyMidi;

    /** An empty chain, prepared with the player; notes without group effects run through it.
        It stays empty: the block takes that for granted and never asks it. */
    VLEffectsChain effectsChain;

    VLSampleLoader loader;

    JUCE_DECLARE_NON_COPYABLE (VLWavePlayer)
};
