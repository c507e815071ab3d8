/*
 * Checks that a note sequence stored in a preset can be picked by name and played at exact sample
 * positions. One small preset is played twice, by the renderer called directly and by the
 * command-line program, and a third test covers only the parsing of the options. Both playing
 * tests compare text lines of sample position, event, note and velocity, so a shift of one sample
 * or a changed order of events fails them.
 */
#include "VLOfflineRenderer.h"
#include "VLRenderOptions.h"
#include "support/VLCommandRunner.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A preset with nothing to play but two note sequences. */
juce::File writeSequencePreset (const juce::File& folder)
{
    const auto file = folder.getChildFile ("sequences.vlpreset");
    // The first note spells out its length and velocity and the other two leave them out, which
    // brings the defaults into the expected events: one step long, velocity 127. The 0.5 becomes
    // 64, from 63.5 rounded up.
    file.replaceWithText (R"(<Vellichordium>
                                 <noteSequences>
                                     <sequence name="arp" rate="4" length="3">
                                         <note position="0" note="C3" length="2" velocity="0.5"/>
                                         <note position="1" note="64"/>
                                         <note position="2" note="67"/>
                                     </sequence>
                                     <sequence name="other"/>
                                 </noteSequences>
                             </Vellichordium>)");
    return file;
}

// The file holds one track without events, so whatever sounds comes from the sequence. JUCE's file
// stream appends to a file that exists, so the path must be new; the stream closes on return,
// before the command reads the file.
juce::File writeEmptyMidiFile (const juce::File& file)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (juce::MidiMessageSequence());
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

juce::StringArray describeAll (const VLRenderSequence& sequence)
{
    juce::StringArray lines;

    for (const auto& event : sequence.getEvents())
        lines.add (VLRenderSequence::describe (event));

    return lines;
}
} // namespace

TEST (RenderSequenceTest, ANamedSequencePlaysOnExactSamples)
{
    vltest::ScopedTempFolder temp;
    VLOfflineRenderer renderer;
    ASSERT_EQ (renderer.loadPreset (writeSequencePreset (temp.getFolder())), juce::String());

    // Names match by case: "ARP" does not find "arp", and the failed start leaves the event list
    // empty.
    EXPECT_TRUE (renderer.startSequence ("ARP", 1.0f, 1).contains ("no note sequence named \"ARP\""));
    EXPECT_EQ (renderer.getSequence()->getEvents().size(), 0u);

    renderer.prepare (48000.0, 512);
    ASSERT_EQ (renderer.startSequence ("arp", 1.0f, 1), juce::String());

    juce::AudioBuffer<float> block (2, 512);

    // Runs 38 blocks, 19456 samples: past the wrap at 18000 but short of the step at 24000, so the
    // list ends with the first note's second start. At 12000 the two note-offs come before the new
    // note-on.
    for (int done = 0; done < 19000; done += 512)
        renderer.renderBlock (block, 512);

    // 120 BPM at 48 kHz with rate 4: a step every 6000 samples, wrapping after three.
    EXPECT_EQ (describeAll (*renderer.getSequence()),
               juce::StringArray ({ "0 note_on 60 64", "6000 note_on 64 127", "12000 note_off 60 0", "12000 note_off 64 0",
                                    "12000 note_on 67 127", "18000 note_off 67 0", "18000 note_on 60 64" }));
}

TEST (RenderSequenceTest, TheCommandLineDumpsTheSequenceItPlays)
{
    vltest::ScopedTempFolder temp;
    const auto dump = temp.getChildFile ("notes.txt");
    const auto out = temp.getChildFile ("out.wav");

    // The MIDI file is empty, so the 0.3 s tail sets the length: 14400 samples at 48 kHz. That
    // holds the steps at 0, 6000 and 12000 and ends before 18000, where the last note would be
    // turned off.
    const auto outcome = vltest::runCommand ({ VL_VLRENDER_PATH, writeSequencePreset (temp.getFolder()).getFullPathName(),
                                               writeEmptyMidiFile (temp.getChildFile ("empty.mid")).getFullPathName(),
                                               out.getFullPathName(), "--rate", "48000", "--tail", "0.3",
                                               "--sequence", "arp", "--sequence-rate", "2", "--sequence-loop", "reverse",
                                               "--bpm", "60", "--dump-midi", dump.getFullPathName() },
                                             vltest::CapturedStreams::outputAndError);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

    // 60 BPM and rates 2 and 4: 6000 samples a step; reverse plays 0, 2, 1.
    EXPECT_EQ (juce::StringArray::fromLines (dump.loadFileAsString().trimEnd()),
               juce::StringArray ({ "0 note_on 60 64", "6000 note_on 67 127", "12000 note_off 60 0", "12000 note_off 67 0",
                                    "12000 note_on 64 127" }));
    EXPECT_TRUE (out.existsAsFile());
}

TEST (RenderSequenceTest, SequenceOptionsAreChecked)
{
    VLRenderOptions options;
    ASSERT_EQ (VLRenderOptions::parse ({ "p.vlpreset", "m.mid", "o.wav", "--sequence", "arp", "--sequence-rate", "0.5",
                                         "--sequence-loop", "random_no_repeat", "--bpm", "90", "--dump-midi", "d.txt" }, options),
               juce::String());
    EXPECT_EQ (options.sequenceName, "arp");
    EXPECT_EQ (options.sequencePlaybackRate, 0.5f);
    // The loop mode is the position of its name in the list none, forward, reverse, random,
    // random_no_repeat, counted from 0.
    EXPECT_EQ (options.sequenceLoopMode, 4);
    EXPECT_EQ (options.bpm, 90.0);
    EXPECT_EQ (options.midiDumpFile.getFileName(), "d.txt");

    // The first three cases also lack a --sequence, yet the message must name the bad value. A
    // tempo of exactly 1000 is already refused.
    const struct { juce::StringArray extra; const char* mention; } cases[] = {
        { { "--sequence-loop", "sideways" }, "none, forward, reverse, random or random_no_repeat" },
        { { "--sequence-rate", "0" }, "0.001 to 10000" },
        { { "--bpm", "1000" }, "above 0 and below 1000" },
        { { "--dump-midi", "d.txt" }, "--dump-midi needs a --sequence" },
    };

    for (const auto& c : cases)
    {
        // New options for each case, so nothing parsed for one can affect the next.
        VLRenderOptions rejected;
        auto arguments = juce::StringArray { "p.vlpreset", "m.mid", "o.wav" };
        arguments.addArray (c.extra);
        EXPECT_TRUE (VLRenderOptions::parse (arguments, rejected).contains (c.mention)) << c.extra.joinIntoString (" ");
    }
}
