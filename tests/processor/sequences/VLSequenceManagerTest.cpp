/*
 * Drives the sequence manager as a host would: starts and stops are requested under a name, then a
 * block is rendered and its note events are compared by sample position. Requests take effect in
 * the next processed block, so a test must render before it looks at players or names. The manager
 * holds a fixed set of players, and much of what is checked is which player a name leads to and
 * when that link ends. The tempo manager shared with the fixture supplies the sample rate and the
 * host's play state.
 */
#include "processor/sequences/VLSequenceManager.h"

#include "support/VLAllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// One note event with its sample position in the block. Channel and velocity are left out, so the
// tests do not compare them.
struct Event
{
    int position;
    bool on;
    int note;
};

// Keeps the buffer's order, which matters where a note-off and a note-on share a sample; messages
// other than notes are skipped.
std::vector<Event> notesOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> events;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOnOrOff())
            events.push_back ({ metadata.samplePosition, message.isNoteOn(), message.getNoteNumber() });
    }
    return events;
}

bool operator== (const Event& a, const Event& b)
{
    return a.position == b.position && a.on == b.on && a.note == b.note;
}

// Lets GoogleTest print events in words when a comparison of vectors fails.
std::ostream& operator<< (std::ostream& stream, const Event& e)
{
    return stream << (e.on ? "on " : "off ") << e.note << " @" << e.position;
}

// At 48 kHz and 120 BPM a beat is 24000 samples; rate 100 makes a step 240 samples.
std::shared_ptr<VLSequenceSource> makeSequence (const char* xml)
{
    return std::make_shared<VLSequenceSource> (juce::ValueTree::fromXml (xml));
}

// The note lasts 64 steps of 240 samples, which is 15360 samples or 30 blocks of 512. Tests that
// render a few blocks never reach its end, so a note-off there comes from a stop or a restart.
const char* const oneLongNote = R"(<sequence rate="100" length="64"><note note="60" position="0" length="64"/></sequence>)";

class SequenceManagerTest : public ::testing::Test
{
protected:
    SequenceManagerTest()
    {
        tempo.setSampleRate (48000.0);
    }

    void start (const juce::String& name, int position, std::shared_ptr<const VLSequenceSource> sequence = nullptr)
    {
        manager.addSequence (sequence != nullptr ? sequence : melody, true, name, 1.0f, 0, 1.0f, 1, position, true);
    }

    // A stop carries no sequence; the name alone says what is meant.
    void stop (const juce::String& name, int position)
    {
        manager.addSequence (nullptr, false, name, 1.0f, 0, 1.0f, 1, position, true);
    }

    std::vector<Event> render (int numSamples = 512)
    {
        juce::MidiBuffer midi;
        manager.processBlock (midi, numSamples);
        return notesOf (midi);
    }

    int stateOf (int player) const { return manager.getPlayer (player).getState(); }

    // Declared before the manager, which is constructed with it and so must also be destroyed
    // first.
    VLTempoManager tempo;
    VLSequenceManager manager { tempo, nullptr };
    std::shared_ptr<VLSequenceSource> melody = makeSequence (oneLongNote);
};

TEST_F (SequenceManagerTest, StartsAndStopsAtTheRequestedSampleOfTheBlock)
{
    start ("MIDI_NOTE_60_SEQUENCE_0", 37);
    EXPECT_EQ (render(), (std::vector<Event> { { 37, true, 60 } }));
    EXPECT_EQ (manager.findPlayerFor ("MIDI_NOTE_60_SEQUENCE_0"), 0);
    EXPECT_EQ (stateOf (0), VLSequencePlayer::playing);

    stop ("MIDI_NOTE_60_SEQUENCE_0", 301);
    EXPECT_EQ (render(), (std::vector<Event> { { 301, false, 60 } }));
    EXPECT_EQ (stateOf (0), VLSequencePlayer::stopped);
    EXPECT_EQ (manager.findPlayerFor ("MIDI_NOTE_60_SEQUENCE_0"), -1);

    // Positions outside the block are brought into it.
    start ("late", 9000);
    start ("early", -5);
    // In a block of 64 samples, 9000 becomes 63 and -5 becomes 0. The events come out by position,
    // so "early" is first although it was requested last.
    EXPECT_EQ (render (64), (std::vector<Event> { { 0, true, 60 }, { 63, true, 60 } }));
}

TEST_F (SequenceManagerTest, ARepeatedStartLetsTheOldPlayerGoAndPlaysOnTheNextIdleOne)
{
    start ("MIDI_NOTE_60_SEQUENCE_0", 10);
    start ("MIDI_NOTE_62_SEQUENCE_0", 10);
    render();
    EXPECT_EQ (manager.findPlayerFor ("MIDI_NOTE_62_SEQUENCE_0"), 1);

    // Player 0 falls free at the same sample, yet the new start goes to player 2. The note-off
    // must come before the note-on, or the old player would cut the new note.
    start ("MIDI_NOTE_60_SEQUENCE_0", 20);
    EXPECT_EQ (render(), (std::vector<Event> { { 20, false, 60 }, { 20, true, 60 } }));
    EXPECT_EQ (stateOf (0), VLSequencePlayer::stopped);
    EXPECT_EQ (stateOf (1), VLSequencePlayer::playing);
    EXPECT_EQ (stateOf (2), VLSequencePlayer::playing);
    EXPECT_EQ (manager.findPlayerFor ("MIDI_NOTE_60_SEQUENCE_0"), 2);
}

TEST_F (SequenceManagerTest, WithEveryPlayerBusyAStartIsDroppedAndItsStopDoesNothing)
{
    for (int i = 0; i < VLSequenceManager::numPlayers; ++i)
        start ("player" + juce::String (i), 0);

    start ("one too many", 0);
    // Every player sends one note-on, so the number of events shows that the extra start made no
    // sound.
    EXPECT_EQ (render().size(), (size_t) VLSequenceManager::numPlayers);
    EXPECT_EQ (manager.findPlayerFor ("one too many"), -1);

    stop ("one too many", 0);
    EXPECT_TRUE (render().empty());

    for (int i = 0; i < VLSequenceManager::numPlayers; ++i)
        EXPECT_EQ (stateOf (i), VLSequencePlayer::playing);
}

TEST_F (SequenceManagerTest, TheHostStoppingLetsEverySequenceGoAndForgetsTheNames)
{
    start ("a", 0);
    start ("b", 5);
    render();

    // The transport is set running first so that turning it off is a change.
    tempo.setPlaying (true);
    tempo.setPlaying (false); // the manager hears it through the tempo manager
    // Both notes end at sample 0 of the next block, whatever position their starts had.
    EXPECT_EQ (render(), (std::vector<Event> { { 0, false, 60 }, { 0, false, 60 } }));
    EXPECT_EQ (stateOf (0), VLSequencePlayer::stopped);
    EXPECT_EQ (manager.findPlayerFor ("a"), -1);

    // A stop with nothing running, and a stop-all over idle players, change nothing.
    stop ("a", 0);
    manager.stopAll();
    EXPECT_TRUE (render().empty());
    start ("c", 0);
    // The name is not known yet, because the start is still waiting for a block.
    EXPECT_EQ (manager.findPlayerFor ("c"), -1);
    render();
    EXPECT_EQ (manager.findPlayerFor ("c"), 0);
}

TEST_F (SequenceManagerTest, AStopUnderANameNeverReachesASequenceThatTookItsPlayerOver)
{
    // The first sequence has no node: its player turns idle by itself.
    start ("old", 0, std::make_shared<VLSequenceSource>());
    render();
    EXPECT_EQ (stateOf (0), VLSequencePlayer::stopped);

    start ("new", 0);
    render();
    ASSERT_EQ (manager.findPlayerFor ("new"), 0);

    // "old" was never stopped by name, and player 0 now belongs to "new". If the name still led to
    // that player, this stop would silence the wrong sequence.
    stop ("old", 100);
    EXPECT_TRUE (render().empty());
    EXPECT_EQ (stateOf (0), VLSequencePlayer::playing);
    EXPECT_EQ (manager.findPlayerFor ("new"), 0);
}

TEST_F (SequenceManagerTest, AResetIsAppliedByTheAudioSideAndDropsWhatWasAskedBeforeIt)
{
    start ("running", 0);
    render();

    start ("asked before", 0);
    // The reset comes from another thread, as from a loader, and the join fixes its place between
    // the two starts.
    std::thread loader ([this] { manager.reset(); });
    loader.join();
    start ("asked after", 3);

    // Nothing changed until the next block.
    EXPECT_EQ (stateOf (0), VLSequencePlayer::playing);

    // The reset itself sends no note-off; the new sequence on the cleared player
    // restarts the note that player still counted as sounding.
    EXPECT_EQ (render(), (std::vector<Event> { { 3, false, 60 }, { 3, true, 60 } }));
    EXPECT_EQ (manager.findPlayerFor ("running"), -1);
    EXPECT_EQ (manager.findPlayerFor ("asked before"), -1);
    EXPECT_EQ (manager.findPlayerFor ("asked after"), 0);
    // With player 0 busy, "asked before" would have gone to player 1, so a stopped player 1
    // confirms that the request was dropped.
    EXPECT_EQ (stateOf (1), VLSequencePlayer::stopped);
}

TEST_F (SequenceManagerTest, OddSequencesAndRatesStayHarmless)
{
    struct Case
    {
        const char* xml;
        float playbackRate;
    };

    const Case cases[] = {
        { R"(<sequence rate="100"/>)", 1.0f },                 // no notes
        { oneLongNote, 0.0f },
        { oneLongNote, -3.0f },
        { oneLongNote, std::numeric_limits<float>::quiet_NaN() },
        { oneLongNote, 1.0e9f },
        { R"(<sequence rate="1e30" length="-4"><note note="200" position="0"/><note note="C4" position="0"/></sequence>)", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        // Clears the players between cases, so that one odd sequence cannot hold a player or the
        // name during the next.
        manager.reset();
        manager.addSequence (makeSequence (c.xml), true, "odd", c.playbackRate, 0, 1.0f, 1, 0, true);

        size_t events = 0;
        for (int block = 0; block < 8; ++block)
            events += render().size();

        // At most a note-off and a note-on per sample.
        EXPECT_LE (events, (size_t) 2 * 8 * 512);
    }
}

TEST_F (SequenceManagerTest, StartingAndPlayingAllocateNothingOnceWarm)
{
    juce::MidiBuffer midi;
    // Room is reserved up front so that growth of the test's own buffer is not counted against the
    // manager.
    midi.ensureSize (65536);

    // The names are built before the counting, because putting strings together allocates.
    const auto names = [] { juce::StringArray s; for (int i = 0; i < 8; ++i) s.add ("key" + juce::String (i)); return s; }();

    const auto play = [&]
    {
        for (int block = 0; block < 50; ++block)
        {
            // Every third request is a stop and the eight names come round again, which mixes
            // starts, restarts and stops. Positions reach 49 times 7, or 343, and so stay inside
            // the block.
            manager.addSequence (melody, block % 3 != 2, names[block % 8], 1.0f, block % 5, 0.8f, 1, block * 7, true);

            if (block == 40)
                manager.stopAll();

            midi.clear();
            manager.processBlock (midi, 512);
        }
    };

    // The first run lets everything that grows on first use reach its size; the second repeats the
    // same requests under the counter.
    play();

    const vltest::ScopedAllocationCounter counter;
    play();
    EXPECT_EQ (counter.getAllocations(), 0u);
}
} // namespace
