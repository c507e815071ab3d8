// Standard MIDI Files turned into note sequences: how notes pair and scale, which track is
// taken, how damaged files are refused, and an imported sequence played by a binding.

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/sequences/VLMidiSequenceImport.h"

#include "support/VLStandardMidiFile.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
using Track = std::vector<juce::MidiMessage>;

// The time stamp is in ticks, because juce::MidiFile writes a track's time stamps as tick
// positions. The cast to uint8 selects the overload that takes a velocity of 0 to 127, not the one
// that takes a float from 0 to 1. With velocity 0 the message still has a note-on status byte,
// which the velocity-0 case depends on.
juce::MidiMessage on (double tick, int key, int velocity, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, key, (juce::uint8) velocity).withTimeStamp (tick);
}

juce::MidiMessage off (double tick, int key, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, key).withTimeStamp (tick);
}

/** A type-1 file written by JUCE, one track per entry. */
juce::File writeMidiFile (const juce::File& file, int ticksPerQuarter, const std::vector<Track>& tracks)
{
    juce::MidiFile midi;
    // This becomes the time format in the file's header, the divisor the importer needs to turn
    // ticks into steps.
    midi.setTicksPerQuarterNote (ticksPerQuarter);

    for (const auto& events : tracks)
    {
        juce::MidiMessageSequence track;

        // addEvent inserts by time stamp and puts an event after those already at the same tick,
        // so notes starting together keep the order in which the test lists them.
        for (const auto& event : events)
            track.addEvent (event);

        midi.addTrack (track);
    }

    // A juce::FileOutputStream opened on an existing file appends to it. The table test reuses
    // case.mid, so without the deletion the importer would read the first case's file again at the
    // front of the later ones.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

// Stores the bytes as they are, so a test can build files that JUCE's writer would not produce,
// such as one cut short or one with a key byte beyond 127.
juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// One imported note in the form the tests compare. Velocity is compared exactly, so an expected
// value must be the stored double to the last bit. For velocity 100 that is 100 / 127 rounded to a
// float and then widened, 0.787401556968689, where a division in doubles would give
// 0.7874015748....
struct Note
{
    int position, length, key;
    double velocity;

    bool operator== (const Note& other) const
    {
        return position == other.position && length == other.length && key == other.key && velocity == other.velocity;
    }

    // GoogleTest prints a failed comparison through this operator. Seventeen decimals make visible
    // a velocity that differs only by float rounding.
    friend std::ostream& operator<< (std::ostream& out, const Note& note)
    {
        return out << "{" << note.position << ", " << note.length << ", " << note.key << ", "
                   << juce::String (note.velocity, 17) << "}";
    }
};

// Keeps the children's order, so comparing the result also checks the order in which the importer
// added the notes. A missing property reads as 0, because an empty var converts to 0.
std::vector<Note> notesOf (const juce::ValueTree& sequence)
{
    std::vector<Note> notes;

    for (const auto& note : sequence)
        notes.push_back ({ (int) note[VLIds::position], (int) note[VLIds::length], (int) note[VLIds::note], (double) note[VLIds::velocity] });

    return notes;
}

class VLMidiSequenceImportTest : public ::testing::Test
{
protected:
    // Returns an empty string on success and otherwise the message that explains the refusal. The
    // default of four steps per quarter note makes one step a sixteenth.
    juce::String import (const juce::File& file, int stepsPerQuarterNote = 4)
    {
        return VLMidiSequenceImport::importFile (file, stepsPerQuarterNote, sequences, &undoManager);
    }

    vltest::ScopedTempFolder temp;
    // The parent node that receives imported sequences. It is shared by the imports within one
    // test, so a test that imports repeatedly has to clear it or allow for what is already there.
    juce::ValueTree sequences { VLIds::noteSequences };
    juce::UndoManager undoManager;
};
} // namespace

TEST_F (VLMidiSequenceImportTest, NotesPairByKeyAndScaleFromTicksToSteps)
{
    // 100 / 127 and 64 / 127 as floats widened to double; see Note for why they are written out in
    // full.
    constexpr double velocity100 = 0.787401556968689, velocity64 = 0.5039370059967041;

    const struct
    {
        const char* what;
        // A tick becomes tick * stepsPerQuarterNote / ticksPerQuarter steps: tick 240 at 480 and 4
        // is step 2. A step count of -1 leaves positions and lengths in ticks. In the rounding
        // case, tick 60 is 0.5 and goes up to 1, while the 50 ticks up to the note-off are about
        // 0.42 and become length 0.
        int ticksPerQuarter, stepsPerQuarterNote;
        // Pairing goes by key and ignores the channel. In the two-channel case the note-on at tick
        // 120 ends the first note of key 64 after one step, and the channel 1 note-off at 240 ends
        // the note that channel 2 began.
        Track events;
        // Notes are listed as they end, not as they start. A note with no note-off comes last: key
        // 62 starts first but follows key 60, and it is stretched to tick 960, which is 960 * 4 /
        // 480 = 8 steps.
        std::vector<Note> notes;
        // The length of the whole sequence in steps, measured to the end of its last note. At 96
        // ticks and 2 steps per quarter, an end at tick 96 gives 2.0.
        double length;
        // Steps per quarter note as stored in the sequence. When the import keeps ticks, this is
        // the file's own resolution, hence 480 in the second case.
        int rate;
    } cases[] = {
        { "a sixteenth at 1/16", 480, 4, { on (240, 60, 100), off (480, 60) }, { { 2, 2, 60, velocity100 } }, 4.0, 4 },
        { "the same in ticks", 480, -1, { on (240, 60, 100), off (480, 60) }, { { 240, 240, 60, velocity100 } }, 480.0, 480 },
        { "half a step rounds up, 50 ticks to none", 480, 4, { on (60, 60, 100), off (110, 60) }, { { 1, 0, 60, velocity100 } }, 1.0, 4 },
        { "one key on two channels", 480, 4, { on (0, 64, 127, 1), on (120, 64, 64, 2), off (240, 64, 1) },
          { { 0, 1, 64, 1.0 }, { 1, 1, 64, velocity64 } }, 2.0, 4 },
        { "an unended note lasts to the last note event", 480, 4, { on (0, 62, 100), on (0, 60, 100), off (960, 60) },
          { { 0, 8, 60, velocity100 }, { 0, 8, 62, velocity100 } }, 8.0, 4 },
        { "notes in the order they end", 480, 4, { on (0, 60, 100), on (0, 62, 100), off (240, 62), off (480, 60) },
          { { 0, 2, 62, velocity100 }, { 0, 4, 60, velocity100 } }, 4.0, 4 },
        { "a note-on of velocity 0 ends a note; a stray note-off is ignored", 96, 2, { off (0, 50), on (48, 60, 100), on (96, 60, 0) },
          { { 1, 1, 60, velocity100 } }, 2.0, 2 },
    };

    for (const auto& c : cases)
    {
        // Leaves the new import as child 0. No undo manager is passed, because this clearing is
        // not part of what is tested.
        sequences.removeAllChildren (nullptr);
        const auto file = writeMidiFile (temp.getChildFile ("case.mid"), c.ticksPerQuarter, { c.events });
        // Fatal, because the lines below read child 0 and would otherwise report a string of
        // misleading differences.
        ASSERT_EQ (import (file, c.stepsPerQuarterNote), juce::String()) << c.what;
        ASSERT_EQ (sequences.getNumChildren(), 1) << c.what;

        const auto sequence = sequences.getChild (0);
        EXPECT_EQ (notesOf (sequence), c.notes) << c.what;
        // The type is checked apart from the value, because the cast below would turn a stored int
        // into the same double without complaint.
        EXPECT_TRUE (sequence[VLIds::length].isDouble()) << c.what;
        EXPECT_EQ ((double) sequence[VLIds::length], c.length) << c.what;
        EXPECT_TRUE (sequence[VLIds::rate].isInt()) << c.what;
        EXPECT_EQ ((int) sequence[VLIds::rate], c.rate) << c.what;
    }
}

TEST_F (VLMidiSequenceImportTest, TheFirstTrackThatSoundsANoteIsTakenAndTheSequenceIsNamedAfterTheFile)
{
    juce::MidiMessageSequence tempoOnly;
    // The first track has no notes, and the second opens with a controller and a velocity-0
    // note-on, which does not count as sounding. Its real note at tick 480 still makes it the
    // chosen track, although the third track has a note at tick 0. Position and length are both
    // 480 * 4 / 480 = 4.
    const auto file = writeMidiFile (temp.getChildFile ("Groove 01.mid"), 480,
                                     { { juce::MidiMessage::tempoMetaEvent (500000), juce::MidiMessage::timeSignatureMetaEvent (4, 4) },
                                       { juce::MidiMessage::controllerEvent (1, 7, 100), on (0, 36, 0), on (480, 38, 100), off (960, 38) },
                                       { on (0, 72, 100), off (480, 72) } });

    ASSERT_EQ (import (file), juce::String());
    ASSERT_EQ (sequences.getNumChildren(), 1);

    const auto sequence = sequences.getChild (0);
    EXPECT_EQ (sequence.getType(), VLIds::sequence);
    EXPECT_EQ (sequence[VLIds::name].toString(), "Groove 01");
    EXPECT_EQ (notesOf (sequence), (std::vector<Note> { { 4, 4, 38, 0.787401556968689 } }));

    // The properties in the order they are set, each note's too.
    EXPECT_EQ (sequence.getPropertyName (0), VLIds::name);
    // getPropertyName goes by insertion index, so setting two properties in another order fails
    // here even when their values are right. The same order decides how the attributes appear when
    // the tree is written as XML.
    EXPECT_EQ (sequence.getPropertyName (1), VLIds::length);
    EXPECT_EQ (sequence.getPropertyName (2), VLIds::rate);
    const auto note = sequence.getChild (0);
    EXPECT_EQ (note.getType(), VLIds::note);
    EXPECT_EQ (note.getPropertyName (0), VLIds::position);
    EXPECT_EQ (note.getPropertyName (1), VLIds::velocity);
    EXPECT_EQ (note.getPropertyName (2), VLIds::note);
    EXPECT_EQ (note.getPropertyName (3), VLIds::length);
}

TEST_F (VLMidiSequenceImportTest, DamagedOrUnsuitableFilesAreRefusedWithTheirMessageAndAddNothing)
{
    const std::vector<juce::uint8> oneNote { 0x00, 0x90, 0x3c, 0x64, 0x83, 0x60, 0x80, 0x3c, 0x00, 0x00, 0xff, 0x2f, 0x00 };
    const auto valid = vltest::makeStandardMidiFile (oneNote, 96);
    // Without its last five bytes the file stops inside the track data. It has to be refused
    // outright, not imported as far as it goes.
    const juce::MemoryBlock truncated (valid.getData(), valid.getSize() - 5);

    // Format 1, no tracks, 96 ticks per quarter.
    const juce::uint8 trackless[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 0x60 };

    // A folder whose name has the right extension, so the name alone cannot make it pass as a
    // file.
    temp.getChildFile ("x.mid").createDirectory();

    // The files are written while this table is being initialised, before the first import runs,
    // so each needs a name of its own. The path removed.mid is deliberately never written. A time
    // format of 0 is refused along with SMPTE time, since it offers no ticks per quarter note to
    // divide by.
    const struct
    {
        const char* what;
        juce::File file;
        const char* message;
    } cases[] = {
        { "SMPTE time", writeBytes (temp.getChildFile ("smpte.mid"), vltest::makeStandardMidiFile (oneNote, 0xe728)),
          VLMidiSequenceImport::incompatibleTimeMessage },
        { "time format 0", writeBytes (temp.getChildFile ("zero.mid"), vltest::makeStandardMidiFile (oneNote, 0)),
          VLMidiSequenceImport::incompatibleTimeMessage },
        { "an empty file", writeBytes (temp.getChildFile ("empty.mid"), {}), VLMidiSequenceImport::unreadableMessage },
        { "a truncated file", writeBytes (temp.getChildFile ("truncated.mid"), truncated), VLMidiSequenceImport::unreadableMessage },
        { "no tracks", writeBytes (temp.getChildFile ("trackless.mid"), juce::MemoryBlock (trackless, sizeof (trackless))),
          VLMidiSequenceImport::noTracksMessage },
        { "controllers only", writeBytes (temp.getChildFile ("controllers.mid"),
                                          vltest::makeStandardMidiFile ({ 0x00, 0xb0, 0x07, 0x64, 0x60, 0xb0, 0x0a, 0x40, 0x00, 0xff, 0x2f, 0x00 })),
          VLMidiSequenceImport::noNotesMessage },
        { "only keys beyond 127", writeBytes (temp.getChildFile ("keys.mid"),
                                              vltest::makeStandardMidiFile ({ 0x00, 0x90, 0x80, 0x64, 0x60, 0x80, 0x80, 0x00, 0x00, 0xff, 0x2f, 0x00 })),
          VLMidiSequenceImport::noNotesMessage },
        { "a removed file", temp.getChildFile ("removed.mid"), VLMidiSequenceImport::unreadableMessage },
        { "a folder", temp.getChildFile ("x.mid"), VLMidiSequenceImport::unreadableMessage },
    };

    // The tree and the undo manager are not reset between cases, so a leftover from one refusal
    // would also show in the cases after it.
    for (const auto& c : cases)
    {
        EXPECT_EQ (import (c.file), c.message) << c.what;
        EXPECT_EQ (sequences.getNumChildren(), 0) << c.what;
        // A refusal must not leave an undoable action behind, or the user's next undo would appear
        // to do nothing.
        EXPECT_FALSE (undoManager.canUndo()) << c.what;
    }

    // The valid file itself imports.
    EXPECT_EQ (import (writeBytes (temp.getChildFile ("valid.mid"), valid)), juce::String());
    // Twenty steps at four per quarter note are five quarters, or 480 ticks at this file's 96 per
    // quarter: 480 * 4 / 96 = 20.
    EXPECT_EQ (notesOf (sequences.getChild (0)), (std::vector<Note> { { 0, 20, 60, 0.787401556968689 } }));
}

TEST_F (VLMidiSequenceImportTest, NoteEventsWithKeysBeyond127AreSkipped)
{
    // Key 60 from 0 to 480 ticks around a note-on and note-off of key 200 (0xc8).
    const auto file = writeBytes (temp.getChildFile ("damaged.mid"),
                                  vltest::makeStandardMidiFile ({ 0x00, 0x90, 0x3c, 0x64, 0x00, 0x90, 0xc8, 0x64, 0x83, 0x60, 0x80, 0x3c, 0x00,
                                                                  0x83, 0x60, 0x80, 0xc8, 0x00, 0x00, 0xff, 0x2f, 0x00 }, 480));

    ASSERT_EQ (import (file), juce::String());
    const auto sequence = sequences.getChild (0);
    // The bad note-on falls inside key 60's note and must not end it, so that note keeps its 480 *
    // 4 / 480 = 4 steps. Counting the bad note-off at tick 960 would have made the sequence 8
    // steps long.
    EXPECT_EQ (notesOf (sequence), (std::vector<Note> { { 0, 4, 60, 0.787401556968689 } }));
    EXPECT_EQ ((double) sequence[VLIds::length], 4.0);   // the skipped note-off at 960 is no note event
}

TEST_F (VLMidiSequenceImportTest, AWholeImportUndoesAsOneStepEvenWithFiftyThousandNotes)
{
    Track events;

    for (int i = 0; i < 50000; ++i)
    {
        // One note per sixteenth, each released 60 ticks before the next begins. The keys cycle
        // from 36 to 83, so no note overlaps another and 50000 pairs must give exactly 50000
        // notes.
        events.push_back (on (i * 120.0, 36 + i % 48, 100));
        events.push_back (off (i * 120.0 + 60.0, 36 + i % 48));
    }

    const auto file = writeMidiFile (temp.getChildFile ("long.mid"), 480, { events });

    sequences.appendChild (juce::ValueTree (VLIds::sequence), &undoManager);
    // Closes the transaction holding the earlier sequence. Otherwise an import that opened no
    // transaction of its own would join it, and a single undo would remove both.
    undoManager.beginNewTransaction();

    ASSERT_EQ (import (file), juce::String());
    ASSERT_EQ (sequences.getNumChildren(), 2);
    EXPECT_EQ (sequences.getChild (1).getNumChildren(), 50000);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (sequences.getNumChildren(), 1);   // the sequence before the import stays

    // Redo has to bring back the notes as well as the sequence node, so the children are counted
    // again.
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (sequences.getChild (1).getNumChildren(), 50000);
}

TEST (VLImportedSequencePlaybackTest, AnImportedSequencePlaysThroughANoteSequenceBindingAtItsSteps)
{
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    auto& instrument = processor.instrument;

    // The binding names sequence 0 while the list is still empty, and the import further down
    // supplies it, so the index has to be resolved after loading. Input velocity is switched off
    // for the binding, so the notes should sound with the file's velocities 127 and 64, not the
    // trigger's 100.
    instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (R"(
        <Vellichordium>
          <noteSequences/>
          <midi>
            <note note="60"><binding level="instrument" type="note_sequence" seqIndex="0" seqTrackMidiInputVelocity="0"/></note>
          </midi>
        </Vellichordium>)"));

    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);
    // The test reads the played notes back from the buffer it hands to processBlock, so MIDI
    // output has to be on.
    processor.midiOutputEnabled = true;

    // Three sixteenths: key 62 on step 0 for two steps, key 64 on step 2 for one.
    const auto file = writeMidiFile (temp.getChildFile ("Riff.mid"), 480,
                                     { { on (0, 62, 127), off (240, 62), on (240, 64, 64), off (360, 64) } });
    ASSERT_EQ (VLMidiSequenceImport::importFile (file, 4, instrument.noteSequencesTree, &processor.undoManager), juce::String());

    // 120 BPM at 48 kHz with four steps a quarter: a step every 6000 samples.
    juce::StringArray heard;
    juce::AudioBuffer<float> buffer (2, blockSize);

    // The last block starts at 15872, so playback passes step 2 at sample 12000 but stops short of
    // step 3 at 18000. That is why no note-off for key 64 is expected.
    for (int start = 0; start < 16000; start += blockSize)
    {
        juce::MidiBuffer midi;

        // The trigger is pressed in the first block and never released, so the sequence runs on
        // through the later blocks.
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        processor.processBlock (buffer, midi);

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            // Key 60 is the trigger and not part of the sequence, so it is left out. Adding the
            // block's start makes positions absolute: sample 12000 is offset 224 in the block
            // starting at 11776.
            if (message.isNoteOnOrOff() && message.getNoteNumber() != 60)
                heard.add (juce::String (start + metadata.samplePosition) + (message.isNoteOn() ? " on " : " off ")
                           + juce::String (message.getNoteNumber()) + " " + juce::String (message.getVelocity()));
        }
    }

    // Key 62 lasts two steps, 2 * 6000 samples, and ends on the very sample where key 64 starts.
    // The list also fixes the order there: the note-off comes before the note-on.
    EXPECT_EQ (heard, juce::StringArray ({ "0 on 62 127", "12000 off 62 0", "12000 on 64 64" })) << heard.joinIntoString (", ");
}
