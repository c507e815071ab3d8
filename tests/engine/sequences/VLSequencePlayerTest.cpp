/*
 * Plays sequences in blocks and compares the MIDI that comes out, as note events at absolute
 * samples, with lists worked out by hand. start hands a sequence and its settings to the player,
 * run calls processBlock until the asked number of samples is done, and elapsed carries the sample
 * count from one run to the next. A test that plays several cases in one fixture resets the player
 * and elapsed itself where it needs to. Many timings rest on one figure: at 48 kHz, 120 BPM and
 * rate 4 a step is 24000 / 4 = 6000 samples.
 */
#include <engine/sequences/VLNoteSequences.h>
#include <engine/sequences/VLSequencePlayer.h>
#include <foundation/bindings/VLBindingSettings.h>
#include <foundation/ids/VLIds.h>

#include <support/VLAllocationCounter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// An off is stored with velocity 0 whatever its message carried, so for offs a comparison rests on
// note and time.
struct Event
{
    int sample; // from the start of the run
    bool on;
    int note;
    int velocity;

    bool operator== (const Event& other) const
    {
        return sample == other.sample && on == other.on && note == other.note && velocity == other.velocity;
    }
};

// GoogleTest prints events through this when a comparison fails, for example as "on 60 v127
// @6000".
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " @" << e.sample;
}

Event on (int sample, int note, int velocity = 127) { return { sample, true, note, velocity }; }
Event off (int sample, int note) { return { sample, false, note, 0 }; }

// Makes a source that belongs to no VLNoteSequences list, for tests that do not edit the sequence
// while it plays.
std::shared_ptr<const VLSequenceSource> compileXml (const char* xml)
{
    return std::make_shared<VLSequenceSource> (juce::ValueTree::fromXml (xml));
}

using Mode = VLBindingSeqLoopMode;

class SequencePlayerTest : public ::testing::Test
{
protected:
    SequencePlayerTest()
    {
        tempo.setSampleRate (48000.0); // 120 BPM: 24000 samples per beat
    }

    // Leaves elapsed alone, so events after a second start are still counted from the first run
    // unless the test sets elapsed back to 0.
    void start (std::shared_ptr<const VLSequenceSource> sequence,
                int loopMode = Mode::forward,
                int startOffset = 0,
                bool followTempo = true,
                float playbackRate = 1.0f,
                int transpose = 0,
                float velocityScale = 1.0f)
    {
        player.setSequence (std::move (sequence), playbackRate, transpose, velocityScale, loopMode, startOffset, followTempo);
    }

    /** Runs the player in blocks and returns its events at samples counted from the
        first of these blocks (continuing where an earlier run stopped). */
    std::vector<Event> run (int numSamples, int blockSize = 512)
    {
        std::vector<Event> events;

        for (int done = 0; done < numSamples;)
        {
            // The last block is cut to fit: 13000 samples in blocks of 512 are 25 full ones and
            // one of 200.
            const auto length = std::min (blockSize, numSamples - done);
            juce::MidiBuffer midi;
            player.processBlock (midi, length);

            for (const auto meta : midi)
            {
                const auto message = meta.getMessage();
                EXPECT_EQ (message.getChannel(), 1);
                // A note-on of velocity 0 stays a note-on.
                events.push_back ({ elapsed + meta.samplePosition, message.isNoteOn (true), message.getNoteNumber(),
                                    message.isNoteOn (true) ? (int) message.getVelocity() : 0 });
            }

            done += length;
            elapsed += length;
        }

        return events;
    }

    /** The notes of the note-ons, in order. */
    static std::vector<int> startedNotes (const std::vector<Event>& events)
    {
        std::vector<int> notes;

        for (const auto& e : events)
            if (e.on)
                notes.push_back (e.note);

        return notes;
    }

    // Declared before the player, which is given it on construction and follows its later changes.
    // This order also destroys the player first.
    VLTempoManager tempo;
    VLSequencePlayer player { tempo };
    int elapsed = 0;
};

// Four steps, one note each (60 + step), one step long.
constexpr auto fourSteps = R"(<sequence rate="4" length="4">
                                  <note position="0" note="60"/><note position="1" note="61"/>
                                  <note position="2" note="62"/><note position="3" note="63"/>
                              </sequence>)";
} // namespace

TEST_F (SequencePlayerTest, StepsLandOnExactSamplesWhateverTheBlockSize)
{
    // Rates 1 and 4 at 120 BPM and 48 kHz: a step is a sixteenth note, 6000 samples.
    const auto sequence = compileXml (R"(<sequence rate="4" length="16">
                                             <note position="0" note="C3" length="2" velocity="1"/>
                                             <note position="1" note="62"/>
                                         </sequence>)");
    // Note 60 lasts two steps and note 62 one, so both end at step 2, sample 12000.
    const std::vector<Event> expected { on (0, 60), on (6000, 62), off (12000, 60), off (12000, 62) };

    // 97 does not divide a step, 6000 puts each step on the first sample of a block, and 13000
    // holds the whole run in one block.
    for (const auto blockSize : { 512, 97, 6000, 13000 })
    {
        SCOPED_TRACE (blockSize);
        elapsed = 0;
        start (sequence);
        EXPECT_EQ (player.getSamplesPerStep(), 6000.0f);
        EXPECT_EQ (run (13000, blockSize), expected);
    }
}

TEST_F (SequencePlayerTest, StartOffsetPlacesTheFirstStep)
{
    const auto sequence = compileXml (R"(<sequence rate="4"><note position="0" note="60"/></sequence>)");

    // A negative offset counts as 0, and 511 is the last sample of the first block.
    const struct { int offset, firstStep; } cases[] = { { 100, 100 }, { 0, 0 }, { -50, 0 }, { 511, 511 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset);
        player.clear();
        elapsed = 0;
        start (sequence, Mode::forward, c.offset);
        // Just long enough for the latest case: its note-off falls on 511 + 6000 = 6511, the last
        // sample of the run.
        const auto events = run (512 + 6000);
        ASSERT_GE (events.size(), 2u);
        EXPECT_EQ (events[0], on (c.firstStep, 60));
        EXPECT_EQ (events[1], off (c.firstStep + 6000, 60));
    }
}

TEST_F (SequencePlayerTest, FractionalStepsDoNotDrift)
{
    // 24000 / 7 samples per step is not a whole number.
    start (compileXml (R"(<sequence rate="7" length="1"><note position="0" note="60"/></sequence>)"));
    const auto stepLength = (double) player.getSamplesPerStep();
    const auto events = run (48000 * 20, 480);

    int step = 0;

    for (const auto& e : events)
    {
        if (! e.on)
            continue;

        // A step is about 3428.57 samples. Rounding it to 3429 would put the notes about 120
        // samples late after 280 steps, so the position has to carry its fraction. The tolerance
        // of one sample covers the rounding of a single event.
        EXPECT_NEAR (e.sample, step * stepLength, 1.0) << "step " << step;
        ++step;
    }

    EXPECT_EQ (step, (int) std::ceil (48000 * 20 / stepLength));
}

TEST_F (SequencePlayerTest, NotesAreReadTransposedAndScaled)
{
    // The note is checked twice, before and after transposing: 128 - 12 = 116 would be a valid
    // note but stays silent, and so does 127 + 5 = 132. A velocity that is not a number counts as
    // full.
    const struct
    {
        const char* noteAttributes;
        int transpose;
        float velocityScale;
        int expectedNote, expectedVelocity; // -1: nothing plays
    } cases[] = {
        { R"(note="C3")", 0, 1.0f, 60, 127 },
        { R"(note="Bb2")", 0, 1.0f, 58, 127 },
        { R"(note="60")", 12, 1.0f, 72, 127 },
        { R"(note="127")", 5, 1.0f, -1, -1 },       // transposed out of range
        { R"(note="0")", -1, 1.0f, -1, -1 },
        { R"(note="128")", -12, 1.0f, -1, -1 },     // out of range before transposition
        { R"(note="Hz")", 0, 1.0f, -1, -1 },        // names no note
        { R"(note="")", 0, 1.0f, -1, -1 },
        { R"(velocity="0.5")", 0, 1.0f, -1, -1 },   // no note attribute: -1
        { R"(note="60" velocity="0.5")", 0, 1.0f, 60, 64 }, // 63.5 goes to the even 64
        { R"(note="60" velocity="2")", 0, 1.0f, 60, 127 },
        { R"(note="60" velocity="-1")", 0, 1.0f, 60, 0 },   // sent as a note-on of velocity 0
        { R"(note="60" velocity="nan")", 0, 1.0f, 60, 127 },
        { R"(note="60")", 0, 0.5f, 60, 64 },
        { R"(note="60")", 0, 3.0f, 60, 127 },       // scale clamped to 1
        { R"(note="60" position="-1")", 0, 1.0f, -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noteAttributes);
        auto xml = juce::String ("<sequence rate=\"4\"><note position=\"0\" ") + c.noteAttributes + "/></sequence>";

        // An XML element cannot carry the same attribute twice, so a case with its own position
        // gets markup without the fixed one.
        if (juce::String (c.noteAttributes).contains ("position"))
            xml = juce::String ("<sequence rate=\"4\"><note ") + c.noteAttributes + "/></sequence>";

        player.clear();
        elapsed = 0;
        start (std::make_shared<VLSequenceSource> (juce::ValueTree::fromXml (xml)), Mode::forward, 0, true, 1.0f,
               c.transpose, c.velocityScale);
        // The extra sample takes in the note-off at 6000; a run of 6000 would end at sample 5999.
        const auto events = run (6001);

        if (c.expectedNote < 0)
            EXPECT_TRUE (events.empty());
        else
            EXPECT_EQ (events, (std::vector<Event> { on (0, c.expectedNote, c.expectedVelocity), off (6000, c.expectedNote) }));
    }
}

// At the restart the off must come before the on at the same sample, or it would end the new note.
// Note 64 has already ended at 6000 and simply starts again. The rest element is no note, so 70 is
// not heard.
TEST_F (SequencePlayerTest, NotesOnOneStepSoundTogetherAndARestartEndsTheSoundingNote)
{
    start (compileXml (R"(<sequence rate="4" length="2">
                              <note position="0" note="60" length="3"/>
                              <note position="0" note="64" length="1"/>
                              <rest position="1" note="70"/>
                          </sequence>)"));

    // Step 2 is step 0 again while note 60 still has a step to go: it restarts.
    EXPECT_EQ (run (12001), (std::vector<Event> { on (0, 60), on (0, 64), off (6000, 64),
                                                  off (12000, 60), on (12000, 60), on (12000, 64) }));
}

TEST_F (SequencePlayerTest, LoopModesWalkTheSteps)
{
    // Reverse also begins on step 0 and then wraps to the last step, hence 60, 63, 62, 61. A
    // length of 0 or less acts like a length of 1, so the note at position 1 is not reached.
    const struct
    {
        const char* name;
        int mode;
        const char* xml;
        std::vector<int> notes; // of the first 8 steps
    } cases[] = {
        { "forward", Mode::forward, fourSteps, { 60, 61, 62, 63, 60, 61, 62, 63 } },
        { "unknown mode plays forward", 9, fourSteps, { 60, 61, 62, 63, 60, 61, 62, 63 } },
        { "reverse", Mode::reverse, fourSteps, { 60, 63, 62, 61, 60, 63, 62, 61 } },
        { "none plays once", Mode::none, fourSteps, { 60, 61, 62, 63 } },
        { "length 0 stays on step 0", Mode::forward, R"(<sequence rate="4" length="0"><note position="0" note="60"/><note position="1" note="61"/></sequence>)",
          { 60, 60, 60, 60, 60, 60, 60, 60 } },
        { "negative length stays on step 0", Mode::reverse, R"(<sequence rate="4" length="-3"><note position="0" note="60"/></sequence>)",
          { 60, 60, 60, 60, 60, 60, 60, 60 } },
        { "length 1 without repeats stays on step 0", Mode::randomNoRepeat, R"(<sequence rate="4" length="1"><note position="0" note="60"/></sequence>)",
          { 60, 60, 60, 60, 60, 60, 60, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        player.clear();
        start (compileXml (c.xml), c.mode);
        // The eighth step starts at 7 * 6000 = 42000, the last sample of this run.
        EXPECT_EQ (startedNotes (run (6000 * 7 + 1)), c.notes);
    }

    // Two steps alternate in every mode.
    for (const auto mode : { Mode::none, Mode::forward, Mode::reverse, Mode::random, Mode::randomNoRepeat })
    {
        SCOPED_TRACE (mode);
        player.clear();
        start (compileXml (R"(<sequence rate="4" length="2"><note position="0" note="60"/><note position="1" note="61"/></sequence>)"), mode);
        // Mode none plays four steps once but keeps looping two, and both random modes alternate
        // strictly, so with two steps the mode makes no difference.
        EXPECT_EQ (startedNotes (run (6000 * 5 + 1)), (std::vector<int> { 60, 61, 60, 61, 60, 61 }));
    }
}

TEST_F (SequencePlayerTest, RandomModesStayInsideTheSequence)
{
    for (const auto mode : { Mode::random, Mode::randomNoRepeat })
    {
        SCOPED_TRACE (mode);
        player.clear();
        start (compileXml (fourSteps), mode);
        // One step at sample 0 and 399 more at multiples of 6000 give 400 notes.
        const auto notes = startedNotes (run (6000 * 399 + 1, 4096));
        ASSERT_EQ (notes.size(), 400u);

        std::array<int, 4> counts {};
        bool repeated = false;

        for (size_t i = 0; i < notes.size(); ++i)
        {
            // These two end the test on failure instead of carrying on, because the note becomes
            // an index into counts.
            ASSERT_GE (notes[i], 60);
            ASSERT_LE (notes[i], 63);
            ++counts[(size_t) (notes[i] - 60)];
            repeated = repeated || (i > 0 && notes[i] == notes[i - 1]);
        }

        // An even spread gives about 100 of each note, so a limit of 40 leaves wide room for
        // chance.
        for (const auto count : counts)
            EXPECT_GT (count, 40);

        // 399 draws of which none repeats by chance is practically impossible.
        EXPECT_EQ (repeated, mode == Mode::random);
    }
}

TEST_F (SequencePlayerTest, StopEndsSoundingNotesAtTheStartOfTheNextBlock)
{
    start (compileXml (R"(<sequence rate="4"><note position="0" note="60" length="100"/><note position="1" note="67" length="100"/></sequence>)"));
    EXPECT_EQ (run (7000), (std::vector<Event> { on (0, 60), on (6000, 67) }));

    // stop() is given no MIDI buffer, so it just marks the state. The note-offs and the change to
    // stopped wait for the next processBlock.
    player.stop();
    EXPECT_EQ (player.getState(), VLSequencePlayer::stopping);
    EXPECT_EQ (run (512), (std::vector<Event> { off (7000, 60), off (7000, 67) }));
    EXPECT_EQ (player.getState(), VLSequencePlayer::stopped);
    EXPECT_TRUE (run (20000).empty());

    player.stop(); // nothing to stop
    EXPECT_EQ (player.getState(), VLSequencePlayer::stopped);
}

TEST_F (SequencePlayerTest, ClearForgetsTheSequenceWithoutNoteOffs)
{
    start (compileXml (R"(<sequence rate="4"><note position="0" note="60" length="100"/></sequence>)"));
    run (100);
    player.clear();
    EXPECT_EQ (player.getState(), VLSequencePlayer::stopped);
    EXPECT_TRUE (run (20000).empty());

    // The countdown survived: a new sequence ends the old note at its own step.
    start (compileXml (R"(<sequence rate="4"><note position="5" note="62"/></sequence>)"), Mode::none);
    // Note 60 had 100 steps to go. Step 0 of the new sequence, at 20100, takes off the first, so
    // the last goes at step 99, sample 20100 + 594000 = 614100. Steps keep counting down sounding
    // notes even after a sequence played once has run through its 16 steps.
    EXPECT_EQ (run (6000 * 99 + 1), (std::vector<Event> { on (20100 + 5 * 6000, 62), off (20100 + 6 * 6000, 62), off (20100 + 99 * 6000, 60) }));
}

TEST_F (SequencePlayerTest, AMissingSequenceStopsAtTheNextBlock)
{
    // One case has no source at all, the other a source made from an invalid tree. Both are
    // accepted at first; the player stops when a block finds nothing to play.
    for (auto source : { std::shared_ptr<const VLSequenceSource>(), std::make_shared<const VLSequenceSource> (juce::ValueTree()) })
    {
        player.clear();
        start (source);
        EXPECT_EQ (player.getState(), VLSequencePlayer::playing);
        EXPECT_TRUE (run (512).empty());
        EXPECT_EQ (player.getState(), VLSequencePlayer::stopped);
    }
}

TEST_F (SequencePlayerTest, TempoChangeStretchesStepsOnlyWhenFollowingTheHost)
{
    const auto sequence = compileXml (R"(<sequence rate="4" length="1"><note position="0" note="60"/></sequence>)");

    // The tempo halves at sample 8192, which is 2192 samples into the step begun at 6000. Those
    // samples are not rescaled: with steps of 12000 the next one comes at 6000 + 12000 = 18000.
    // When not following, steps stay at 6000 and the third comes at 12000.
    const struct { bool follow; int thirdStep; float stepAfter; } cases[] = { { true, 18000, 12000.0f }, { false, 12000, 6000.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.follow);
        // The case before leaves the tempo at 60, so it is set back first.
        tempo.setBpm (120.0f);
        player.clear();
        elapsed = 0;
        start (sequence, Mode::forward, 0, c.follow);
        EXPECT_EQ (player.getSamplesPerStep(), 6000.0f);

        auto events = run (8192);
        tempo.setBpm (60.0f);
        EXPECT_EQ (player.getSamplesPerStep(), c.stepAfter);

        const auto more = run (20000);
        events.insert (events.end(), more.begin(), more.end());
        // The run ends at 28192. Following gives steps at 0, 6000 and 18000; otherwise there are
        // five, from 0 to 24000.
        EXPECT_EQ (startedNotes (events).size(), c.follow ? 3u : 5u);
        EXPECT_EQ (std::count (events.begin(), events.end(), on (c.thirdStep, 60)), 1);
    }
}

TEST_F (SequencePlayerTest, RatesAreClamped)
{
    // The lower limit is 0.001 for either rate. A sequence rate of 1e9 is held at 24000 / 2.4 =
    // 10000, and a rate that is not a number counts as 1.
    const struct { const char* rate; float playbackRate; float expectedStep; } cases[] = {
        { "4", 1.0f, 6000.0f },
        { "4", 2.0f, 3000.0f },
        { "0", 1.0f, 24000.0f / 0.001f },
        { "-3", 1.0f, 24000.0f / 0.001f },
        { "1e9", 1.0f, 2.4f },
        { "abc", 1.0f, 24000.0f / 0.001f },  // reads as 0
        { "nan", 1.0f, 24000.0f },
        { "1", 0.0f, 24000.0f / 0.001f },
        { "1", std::numeric_limits<float>::quiet_NaN(), 24000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " x " + juce::String (c.playbackRate));
        const auto xml = juce::String ("<sequence rate=\"") + c.rate + "\"/>";
        start (std::make_shared<VLSequenceSource> (juce::ValueTree::fromXml (xml)), Mode::forward, 0, true, c.playbackRate);
        EXPECT_FLOAT_EQ (player.getSamplesPerStep(), c.expectedStep);
    }

    // A step as short as 2.4 samples still steps at most once per sample, on time.
    elapsed = 0;
    start (compileXml (R"(<sequence rate="1e9" length="1"><note position="0" note="60"/></sequence>)"));
    // Step 1000 would fall on 1000 * 2.4 = 2400, just past the end, so steps 0 to 999 are heard.
    const auto notes = startedNotes (run (2399));
    EXPECT_EQ (notes.size(), 1000u);
}

TEST_F (SequencePlayerTest, VerySlowStepsStillArrive)
{
    // 2^24 samples and more per step: a float clock would stop counting before the step.
    start (compileXml (R"(<sequence rate="0.001" length="2"><note position="0" note="60"/><note position="1" note="61"/></sequence>)"),
           Mode::forward, 0, true, 0.5f);
    const auto stepLength = player.getSamplesPerStep();
    // 24000 / 0.001 / 0.5 = 48000000: the two rates are limited one by one, since limiting their
    // product to 0.001 would give half of this. Floats of this size lie 4 apart, hence the wide
    // tolerance.
    ASSERT_NEAR (stepLength, 48000000.0f, 8.0f);
    const auto events = run (48000010, 1 << 16);
    EXPECT_EQ (startedNotes (events), (std::vector<int> { 60, 61 }));
    // On this step the off of 60 comes before the on of 61, so the last event is the note-on.
    EXPECT_NEAR (events.back().sample, stepLength, 1.0);
}

TEST_F (SequencePlayerTest, EditsOfThePresetTakeEffectAtTheNextStep)
{
    auto section = juce::ValueTree::fromXml (R"(<noteSequences>
                                                  <sequence name="a" rate="4" length="2">
                                                      <note position="0" note="60"/><note position="1" note="61"/>
                                                  </sequence>
                                              </noteSequences>)");
    VLNoteSequences sequences;
    sequences.setSection (section);

    start (sequences.findSequence ("a"));
    // The extra sample makes this run and the later ones end exactly on a step, so each edit falls
    // right after one.
    EXPECT_EQ (run (6001), (std::vector<Event> { on (0, 60), off (6000, 60), on (6000, 61) }));

    auto sequenceNode = section.getChild (0);
    sequenceNode.getChild (0).setProperty (VLIds::note, "D3", nullptr);
    sequenceNode.appendChild (juce::ValueTree::fromXml (R"(<note position="0" note="64" length="2"/>)"), nullptr);
    // The new note 64 lasts two steps. It sounds on through 15000 and ends at 18000, although the
    // rate changes in between, because lengths count steps and not samples.
    EXPECT_EQ (run (6000), (std::vector<Event> { off (12000, 61), on (12000, 62), on (12000, 64) }));

    // A new rate halves the step from the next block on.
    sequenceNode.setProperty (VLIds::rate, 8, nullptr);
    EXPECT_EQ (run (3000), (std::vector<Event> { off (15000, 62), on (15000, 61) }));
    EXPECT_EQ (player.getSamplesPerStep(), 3000.0f);

    // Removing the sequence from the preset leaves the player with its last form.
    section.removeAllChildren (nullptr);
    EXPECT_EQ (sequences.getNumSequences(), 0);
    EXPECT_EQ (run (3000), (std::vector<Event> { off (18000, 61), off (18000, 64), on (18000, 62), on (18000, 64) }));
}

TEST_F (SequencePlayerTest, PlayingAllocatesNothingAfterAnEdit)
{
    auto section = juce::ValueTree::fromXml (juce::String ("<noteSequences>") + fourSteps + "</noteSequences>");
    VLNoteSequences sequences;
    sequences.setSection (section);
    start (sequences.getSequence (0));

    juce::MidiBuffer midi;
    // Room is reserved up front and clear() keeps it, so growth of the buffer is not counted
    // against the player.
    midi.ensureSize (4096);

    for (int block = 0; block < 100; ++block)
    {
        // Each pass sets a different value, so the player meets a new record in each block. The
        // edit itself runs before the counter exists; what is counted is the switch to that
        // record, which must neither allocate nor free the old one on the playing thread.
        section.getChild (0).getChild (block % 4).setProperty (VLIds::velocity, block / 100.0, nullptr);
        midi.clear();

        vltest::ScopedAllocationCounter counter;
        player.processBlock (midi, 1000);
        EXPECT_EQ (counter.getAllocations(), 0u);
        EXPECT_EQ (counter.getDeallocations(), 0u);
    }
}

TEST_F (SequencePlayerTest, EditsWhilePlayingOnAnotherThread)
{
    // Run under TSan: the message thread edits while the audio thread plays.
    auto section = juce::ValueTree::fromXml (juce::String ("<noteSequences>") + fourSteps + "</noteSequences>");
    VLNoteSequences sequences;
    sequences.setSection (section);
    tempo.setBpm (240.0f);
    // At 240 BPM a beat is 12000 samples, and rate 4 times 100 makes a step of 30, so a block of
    // 256 holds about eight steps. The edits below move the rate between 1 and 7, which is 120
    // down to about 17 samples.
    start (sequences.getSequence (0), Mode::forward, 0, true, 100.0f);

    std::atomic<bool> done { false };
    std::atomic<int> noteOns { 0 };

    // Until the join, the player is used by this thread alone; the test thread works on the
    // section and the two atomics.
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;

        while (! done.load())
        {
            midi.clear();
            player.processBlock (midi, 256);

            for (const auto meta : midi)
                if (meta.getMessage().isNoteOn (false))
                    ++noteOns;
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        auto node = section.getChild (0);
        node.getChild (i % 4).setProperty (VLIds::note, 40 + i % 50, nullptr);
        node.setProperty (VLIds::rate, 1 + i % 7, nullptr);

        // A note without attributes changes the number of children, but having neither position
        // nor note it is left out of the record.
        if (i % 100 == 0)
            node.appendChild (juce::ValueTree (VLIds::note), nullptr);
    }

    // The edits may be over before the audio thread has played much, so this waits for ten notes
    // before ending it.
    while (noteOns.load() < 10)
        std::this_thread::yield();

    // Must come before the join, which would otherwise wait for a loop that does not end.
    done = true;
    audio.join();
    EXPECT_GE (noteOns.load(), 10);
}
