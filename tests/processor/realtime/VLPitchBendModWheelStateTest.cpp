/*
 * Drives a pair of wheel positions from both of its sides: MIDI blocks given to processMidiBuffer,
 * and on-screen moves given to the queue functions with a time stamp in milliseconds. Events in a
 * block set the positions and tell listeners of changes. Queued moves set and tell at once, then
 * go out as MIDI events in the next block. When the lock is held elsewhere, a block still sets the
 * positions but leaves the telling and the queued moves to a later block.
 */
#include "processor/realtime/VLPitchBendModWheelState.h"
#include "support/VLLockHeldElsewhere.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// One call to the listener, kept so that a test can check how many came, in which order and with
// what values.
struct Told
{
    // True for the pitch wheel, false for the mod wheel.
    bool pitch = false;
    int channel = 0;
    float value = 0.0f;
};

// Both callbacks append to the same list, so the order between the two wheels is kept as well.
struct RecordingListener : VLPitchBendModWheelState::Listener
{
    void pitchBendChanged (VLPitchBendModWheelState&, int channel, float value) override { told.push_back ({ true, channel, value }); }
    void modWheelChanged (VLPitchBendModWheelState&, int channel, float value) override  { told.push_back ({ false, channel, value }); }

    std::vector<Told> told;
};

// Holds its own copy of the message, so it stays valid after the buffer is cleared or changed.
struct Event
{
    // Sample offset within the block.
    int position;
    juce::MidiMessage message;
};

// A MidiBuffer iterates in order of sample position, so indices into the result follow time.
std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> events;
    for (const auto metadata : midi)
        events.push_back ({ metadata.samplePosition, metadata.getMessage() });
    return events;
}

// The rows run in order against one state, so what a row expects depends on the rows before it.
TEST (PitchBendModWheelState, ReadsWheelAndControllerOneFromTheBlockAndTellsChangesOnly)
{
    struct Case
    {
        juce::MidiMessage message;
        // Positions after the message. A message moves one wheel at most, and the other keeps its
        // value from the row before.
        float pitchBend, modWheel;
        int toldChannel; // 0: nobody told
    };

    // Wheel values 0 to 16383 map to -1 to 1 by value * 2 / 16383 - 1. The MIDI centre 8192
    // therefore reads as about 0.00006 and not 0, and since the comparison is exact the table
    // spells out the expression. The repeated controller value comes on channel 4 after channel 3
    // and still tells nobody: the position is shared by the channels.
    const Case cases[] = {
        { juce::MidiMessage::pitchWheel (1, 16383), 1.0f, 0.0f, 1 },
        { juce::MidiMessage::pitchWheel (5, 0), -1.0f, 0.0f, 5 },
        { juce::MidiMessage::pitchWheel (5, 0), -1.0f, 0.0f, 0 },                          // unchanged
        { juce::MidiMessage::pitchWheel (16, 8192), 8192.0f * 2.0f / 16383.0f - 1.0f, 0.0f, 16 },
        { juce::MidiMessage::controllerEvent (3, 1, 127), 8192.0f * 2.0f / 16383.0f - 1.0f, 1.0f, 3 },
        { juce::MidiMessage::controllerEvent (4, 1, 127), 8192.0f * 2.0f / 16383.0f - 1.0f, 1.0f, 0 }, // repeated value
        { juce::MidiMessage::controllerEvent (3, 7, 10), 8192.0f * 2.0f / 16383.0f - 1.0f, 1.0f, 0 },  // another controller
        { juce::MidiMessage::controllerEvent (3, 1, 0), 8192.0f * 2.0f / 16383.0f - 1.0f, 0.0f, 3 },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8192.0f * 2.0f / 16383.0f - 1.0f, 0.0f, 0 },
    };

    VLPitchBendModWheelState state;
    RecordingListener listener;
    state.addListener (&listener);

    for (const auto& c : cases)
    {
        // Emptied for each row so that the count below covers this message alone.
        listener.told.clear();
        juce::MidiBuffer midi;
        // An offset other than 0 shows whether the event keeps its place in the block.
        midi.addEvent (c.message, 7);

        state.processMidiBuffer (midi, 64);

        SCOPED_TRACE (c.message.getDescription());
        EXPECT_EQ (state.getPitchBend(), c.pitchBend);
        EXPECT_EQ (state.getModWheel(), c.modWheel);
        // Has to stop the test on failure, because the first element is read below.
        ASSERT_EQ (listener.told.size(), c.toldChannel != 0 ? 1u : 0u);

        if (c.toldChannel != 0)
        {
            EXPECT_EQ (listener.told[0].pitch, c.message.isPitchWheel());
            EXPECT_EQ (listener.told[0].channel, c.toldChannel);
            EXPECT_EQ (listener.told[0].value, c.message.isPitchWheel() ? c.pitchBend : c.modWheel);
        }

        // The block's own events pass on unchanged.
        const auto events = eventsOf (midi);
        // A second event here would mean that a wheel move read from the block had been written
        // back into it.
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].position, 7);
        // The sizes are compared first so that memcmp cannot read past the shorter message.
        EXPECT_TRUE (events[0].message.getRawDataSize() == c.message.getRawDataSize()
                     && std::memcmp (events[0].message.getRawData(), c.message.getRawData(), (size_t) c.message.getRawDataSize()) == 0);
    }

    // The listener is destroyed before the state, having been declared after it, so it is taken
    // off the list while both still exist.
    state.removeListener (&listener);
}

TEST (PitchBendModWheelState, SysexAndShortOrMalformedMessagesPassUnharmed)
{
    VLPitchBendModWheelState state;
    RecordingListener listener;
    state.addListener (&listener);

    const juce::uint8 sysex[] = { 0xf0, 0x7d, 0x01, 0x02, 0xf7 };
    // A pitch wheel message with its second data byte missing, so there is no complete value to
    // read.
    const juce::uint8 shortWheel[] = { 0xe0, 0x7f };
    // The low seven bits of each data byte are 127, which makes 127 + 127 * 128 = 16383, the top
    // of the range. Used whole, the bytes would give a position beyond 1.
    const juce::uint8 wildWheel[] = { 0xe0, 0xff, 0xff }; // data bytes with the top bit set
    juce::MidiBuffer midi;
    // Each message has its own sample position, 0 to 3, which fixes the order in which they are
    // checked below.
    midi.addEvent (sysex, 5, 0);
    midi.addEvent (shortWheel, 2, 1);
    midi.addEvent (wildWheel, 3, 2);
    midi.addEvent (juce::MidiMessage::midiClock(), 3);

    state.processMidiBuffer (midi, 32);

    EXPECT_EQ (state.getPitchBend(), 1.0f); // the wild wheel read within its 14 bits
    // Only the wild wheel message counts as a move; reading the short one as well could have
    // caused a second call.
    EXPECT_EQ (listener.told.size(), 1u);
    const auto events = eventsOf (midi);
    ASSERT_EQ (events.size(), 4u);
    EXPECT_TRUE (events[0].message.isSysEx());
    EXPECT_EQ (events[0].message.getRawDataSize(), 5);
    EXPECT_EQ (events[1].message.getRawDataSize(), 2);
    EXPECT_TRUE (events[3].message.isMidiClock());

    state.removeListener (&listener);
}

TEST (PitchBendModWheelState, QueuedWheelMovesAreSpreadOverTheNextBlockWithoutBeingReadAgain)
{
    VLPitchBendModWheelState state;
    RecordingListener listener;
    state.addListener (&listener);

    // The on-screen wheels store and tell at once.
    state.queuePitchBend (1.0f, 1000);
    state.queueModWheel (0.5f, 1050);
    state.queuePitchBend (-1.0f, 1099);
    ASSERT_EQ (listener.told.size(), 3u);
    EXPECT_EQ (listener.told[1].pitch, false);
    // On-screen moves carry no channel of their own and are told as channel 1.
    EXPECT_EQ (listener.told[1].channel, 1);
    EXPECT_EQ (state.getPitchBend(), -1.0f);
    EXPECT_EQ (state.getModWheel(), 0.5f);

    // Emptied so that the check after the block can show that the moves are not told a second
    // time.
    listener.told.clear();
    juce::MidiBuffer midi;
    state.processMidiBuffer (midi, 100);

    // 100 ms of moves over 100 samples: time stamps map one to one.
    const auto events = eventsOf (midi);
    ASSERT_EQ (events.size(), 3u);
    // The stamps 1000, 1050 and 1099 land on samples 0, 50 and 99, counted from the oldest move.
    EXPECT_EQ (events[0].position, 0);
    EXPECT_TRUE (events[0].message.isPitchWheel());
    EXPECT_EQ (events[0].message.getPitchWheelValue(), 16383);
    EXPECT_EQ (events[1].position, 50);
    EXPECT_TRUE (events[1].message.isControllerOfType (1));
    // 0.5 * 127 is 63.5, and the fraction is cut off.
    EXPECT_EQ (events[1].message.getControllerValue(), 63);
    EXPECT_EQ (events[2].position, 99);
    EXPECT_EQ (events[2].message.getPitchWheelValue(), 0);
    EXPECT_EQ (events[2].message.getChannel(), 1);
    // The moves were told when they were queued. Reading them again from the block they were just
    // written into would tell them twice.
    EXPECT_TRUE (listener.told.empty());
    EXPECT_EQ (state.getNumQueuedEvents(), 0);

    // A single move lands on the block's first sample.
    state.queueModWheel (1.0f, 5000);
    // The buffer still holds the three events of the block before.
    midi.clear();
    state.processMidiBuffer (midi, 16);
    ASSERT_EQ (eventsOf (midi).size(), 1u);
    EXPECT_EQ (eventsOf (midi)[0].position, 0);

    state.removeListener (&listener);
}

TEST (PitchBendModWheelState, MovesOlderThanHalfASecondAreDroppedAndTheQueueStaysBounded)
{
    VLPitchBendModWheelState state;

    // The counter wraps between the moves; ages are still right.
    const juce::uint32 start = 0xffffff00u;
    // The start lies 256 ms before the 32-bit counter wraps, so start + 600 is stored as 344.
    // Unsigned subtraction still gives an age of 600.
    state.queuePitchBend (0.1f, start);
    state.queuePitchBend (0.2f, start + 200);
    // Ages are measured against the newest stamp: the first move is 600 ms old and goes, the
    // second is 400 ms old and stays.
    state.queuePitchBend (0.3f, start + 600); // the first is now 600 ms old
    EXPECT_EQ (state.getNumQueuedEvents(), 2);
    // The two remaining moves are now 1100 and 700 ms old, so only the new one is left.
    state.queuePitchBend (0.4f, start + 1300);
    EXPECT_EQ (state.getNumQueuedEvents(), 1);

    // These share one time stamp, so age removes none of them and only the capacity limits the
    // queue.
    for (int i = 0; i < 3 * VLPitchBendModWheelState::queueCapacity; ++i)
        state.queueModWheel ((float) (i % 128) / 127.0f, start + 1300);

    EXPECT_EQ (state.getNumQueuedEvents(), VLPitchBendModWheelState::queueCapacity);

    juce::MidiBuffer midi;
    state.processMidiBuffer (midi, 512);
    EXPECT_EQ (midi.getNumEvents(), VLPitchBendModWheelState::queueCapacity);
    // The newest moves are the ones kept.
    int last = -1;
    for (const auto metadata : midi)
        last = metadata.getMessage().getControllerValue();
    // Goes through the same float division and multiplication as the queued value, because cutting
    // off the fraction after rounding could give one less than the original number.
    EXPECT_EQ (last, (int) ((float) ((3 * VLPitchBendModWheelState::queueCapacity - 1) % 128) / 127.0f * 127.0f));
}

TEST (PitchBendModWheelState, TheAudioSideNeverWaitsForAWheelHoldingTheLock)
{
    VLPitchBendModWheelState state;
    RecordingListener listener;
    state.addListener (&listener);
    state.queueModWheel (0.25f, 10);
    // Drops the call made when the move was queued; the move itself is still waiting for a block.
    listener.told.clear();

    vltest::LockHeldElsewhere wheel (state.lock);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 16383), 0);
    state.processMidiBuffer (midi, 64);

    // The position is read at once; the telling and the queued move wait.
    EXPECT_EQ (state.getPitchBend(), 1.0f);
    EXPECT_TRUE (listener.told.empty());
    // Only the block's own wheel event is there. The queued move could not be fetched without the
    // lock, and waiting for it would hold up the audio.
    EXPECT_EQ (midi.getNumEvents(), 1);

    wheel.release();

    // With the buffer empty, the pitch change told next can only be the one left over from the
    // locked block.
    midi.clear();
    state.processMidiBuffer (midi, 64);
    ASSERT_EQ (listener.told.size(), 1u);
    EXPECT_TRUE (listener.told[0].pitch);
    // The channel is remembered together with the change that was put off.
    EXPECT_EQ (listener.told[0].channel, 2);
    EXPECT_EQ (listener.told[0].value, 1.0f);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isControllerOfType (1));

    state.removeListener (&listener);
}
} // namespace

TEST (PitchBendModWheelState, PositionsBecomeWheelValuesAroundTheMidiCentre)
{
    // There are 8192 steps below the centre but 8191 above it, so half way down is 4096 and half
    // way up is 12287. Positions outside the range stop at its ends. A NaN fails any comparison,
    // so limiting alone would not catch it; it gives the centre.
    const struct { float position; int value; } cases[] = {
        { -1.0f, 0 }, { -0.5f, 4096 }, { 0.0f, 8192 }, { 0.5f, 12287 }, { 1.0f, 16383 },
        { -3.0f, 0 }, { 3.0f, 16383 }, { std::numeric_limits<float>::quiet_NaN(), 8192 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLPitchBendModWheelState::wheelValueFromPitchBend (c.position), c.value) << c.position;

    // A queued return to the centre carries 8192: LSB 0, MSB 0x40.
    VLPitchBendModWheelState state;
    state.queuePitchBend (0.5f, 100);
    state.queuePitchBend (0.0f, 120);
    juce::MidiBuffer midi;
    state.processMidiBuffer (midi, 32);
    std::vector<int> values;

    for (const auto metadata : midi)
        values.push_back (metadata.getMessage().getPitchWheelValue());

    EXPECT_EQ (values, (std::vector<int> { 12287, 8192 }));
}
