#pragma once

#include "signal/modulation/VLTempoManager.h"
#include "engine/sequences/VLSequencePlayer.h"
#include "processor/realtime/VLRequestQueue.h"
#include "processor/sequences/VLSequenceName.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

class VLInstrument;

/** Plays the preset's note sequences on a fixed pool of 128 sequence players, each
    started and stopped under a name ("MIDI_NOTE_60_SEQUENCE_0", or a binding's own
    player name).

    Starts, stops and resets may come from any thread (note bindings on the audio
    thread, controls on the message thread, the end of a load on the loading thread).
    They are queued and applied by the audio thread in processBlock, in the order they
    were made, each at its own sample of the block, so a sequence starts or lets go of
    its notes exactly where the note that asked for it fell. Nothing here locks or
    allocates on the audio thread. */
class VLSequenceManager final : public VLTempoManager::Listener
{
public:
    static constexpr int numPlayers = 128;
    static constexpr int requestCapacity = 1024;

    /** Builds the players; not on the audio thread. The instrument is kept for the
        binding code that starts sequences; it may be null. */
    VLSequenceManager (VLTempoManager& tempoManager, VLInstrument* instrument);
    ~VLSequenceManager() override;

    /** Stops the player running under the name (it lets its sounding notes end), then,
        when start is set, plays the sequence from its first step on the first idle
        player, at the given sample of the block. With every player busy the start is
        dropped and the name stays unknown. Any thread. */
    void addSequence (std::shared_ptr<const VLSequenceSource> sequence,
                      bool start,
                      const juce::String& name,
                      float playbackRate,
                      int transpose,
                      float velocityScale,
                      int loopMode,
                      int samplePosition,
                      bool followHostTempo);

    /** The same under a name made beforehand (VLSequenceName::ofNoteSequence). */
    void addSequence (std::shared_ptr<const VLSequenceSource> sequence,
                      bool start,
                      const VLSequenceName& name,
                      float playbackRate,
                      int transpose,
                      float velocityScale,
                      int loopMode,
                      int samplePosition,
                      bool followHostTempo);

    /** Every playing player lets its notes end; no name is known any more. Any thread. */
    void stopAll();

    /** Every player forgets its sequence and turns idle, without note-offs; applied at
        the start of the next block, before anything asked for afterwards. Any thread. */
    void reset();

    /** Applies what was asked for and lets every player add this block's notes. Audio thread. */
    void processBlock (juce::MidiBuffer& midi, int numSamples);

    void tempoChanged (float, float) override {}

    /** The host stopped: stop all. */
    void playStateChanged (bool isPlaying) override;

    //==============================================================================
    const VLSequencePlayer& getPlayer (int index) const    { return *players.getUnchecked (index); }

    /** The index of the player running under the name, or -1. Audio thread (and tests). */
    int findPlayerFor (const juce::String& name) const noexcept;

    /** Requests lost because the queue was full. */
    int getNumDroppedRequests() const noexcept              { return droppedRequests.load (std::memory_order_relaxed); }

    VLInstrument* const instrument;

private:
    enum class RequestType { none, start, stop, stopAll };

    struct Request
    {
        RequestType type = RequestType::none;
        std::shared_ptr<const VLSequenceSource> sequence;
        VLSequenceName name;
        float playbackRate = 1.0f;
        int transpose = 0;
        float velocityScale = 1.0f;
        int loopMode = 1;
        int samplePosition = 0;
        bool followHostTempo = true;
        juce::uint32 resetCount = 0;    // the resets asked for before this request
    };

    void queue (Request&& request);
    void applyResetsUpTo (juce::uint32 count);
    void apply (Request& request);
    void renderPlayers (juce::MidiBuffer& midi, int startSample, int numSamples);
    int findPlayerFor (const VLSequenceName& name) const noexcept;

    VLTempoManager& tempoManager;
    juce::OwnedArray<VLSequencePlayer> players;

    // The name each player was started under, while it has one; audio thread only.
    std::array<VLSequenceName, numPlayers> playerNames {};
    std::array<bool, numPlayers> playerNamed {};

    // Whether a player may be running: a stopped one starts again only in apply, and a
    // block with none running visits none. Audio thread only.
    bool anyPlayerRunning = false;

    VLRequestQueue<Request, requestCapacity> requests;
    std::atomic<juce::uint32> resetsRequested { 0 };
    juce::uint32 resetsApplied = 0;
    std::atomic<int> droppedRequests { 0 };

    // The block's requests in sample order, and the players' events of one part of a block.
    static constexpr int maxRequestsPerBlock = 256;
    std::array<Request, maxRequestsPerBlock> blockRequests;
    juce::MidiBuffer partEvents;

    JUCE_DECLARE_NON_COPYABLE (VLSequenceManager)
};
