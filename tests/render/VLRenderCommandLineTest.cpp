/*
 * Runs the vlrender program as a child process and judges it by its exit code, the lines it prints
 * and the WAV file it leaves. The tests share one demo preset and MIDI file, written on first use
 * and only read afterwards, while everything a test makes itself goes into its own temporary
 * folder. Refusals are checked through tables of argument lists: exit code 1 stands for a file
 * that is refused, 2 for a command line that is. Files a preset merely refers to are different,
 * since their failure gives warnings and exit code 0. Option parsing is also tested in-process,
 * without starting the program.
 */
#include "VLFixturePresets.h"
#include "VLRenderOptions.h"
#include "support/VLCommandRunner.h"
#include "support/VLStandardMidiFile.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace
{
/** Runs vlrender with the arguments and collects what it wrote to stderr. */
vltest::CommandOutcome runRenderer (const juce::StringArray& arguments)
{
    // The program's path has to come first, with the arguments after it in the caller's order.
    juce::StringArray command { VL_VLRENDER_PATH };
    command.addArray (arguments);
    return vltest::runCommand (command);
}

/** The demo fixture once per test process. */
const juce::File& demoFolder()
{
    // The lambda runs on the first call only, and the language makes that initialisation
    // thread-safe. Later calls return the same folder, so a test that changed a file in it would
    // affect the tests after it.
    static const auto folder = []
    {
        auto f = vltest::getTestRoot().getChildFile ("render-demo");
        juce::String error;
        VLFixturePresets::writeDemo (f, error);
        return f;
    }();

    return folder;
}
} // namespace

TEST (RenderCommandLineTest, BadFilesAndOptionsEndWithOneClearLineAndANonZeroExit)
{
    vltest::ScopedTempFolder temp;
    const auto preset = demoFolder().getChildFile ("demo.vlpreset").getFullPathName();
    const auto midi = demoFolder().getChildFile ("demo.mid").getFullPathName();
    const auto out = temp.getChildFile ("out.wav").getFullPathName();

    // The groups element is never closed before its parent is, so the parser itself has to fail.
    temp.getChildFile ("broken.vlpreset").replaceWithText ("<Vellichordium><groups></Vellichordium>");
    temp.getChildFile ("empty.vlpreset").replaceWithText ("");
    // Well-formed XML, so it gets past the parser and only the check of the root element can
    // refuse it.
    temp.getChildFile ("other.vlpreset").replaceWithText ("<SomethingElse/>");
    // Begins with the four bytes of a real MIDI header, so looking at those alone would not be
    // enough to refuse it.
    temp.getChildFile ("notmidi.mid").replaceWithText ("MThd but not really");
    temp.getChildFile ("folder.vlpreset").createDirectory();

    // The mention is a part of the expected line, not all of it, which leaves room for paths in
    // the message.
    struct Case { juce::StringArray arguments; int exitCode; const char* mention; };
    // Each row spoils one thing and keeps the other arguments valid, so the message can only be
    // about that. The --rate row ends with the option so that no value follows it, and the last
    // row leaves out the output file.
    const Case cases[] = {
        { { temp.getChildFile ("missing.vlpreset").getFullPathName(), midi, out }, 1, "no such file" },
        { { temp.getChildFile ("folder.vlpreset").getFullPathName(), midi, out }, 1, "it is a folder" },
        { { temp.getChildFile ("broken.vlpreset").getFullPathName(), midi, out }, 1, "is not valid XML" },
        { { temp.getChildFile ("empty.vlpreset").getFullPathName(), midi, out }, 1, "is not valid XML" },
        { { temp.getChildFile ("other.vlpreset").getFullPathName(), midi, out }, 1, "root element is <SomethingElse>" },
        { { preset, temp.getChildFile ("missing.mid").getFullPathName(), out }, 1, "no such file" },
        { { preset, temp.getChildFile ("notmidi.mid").getFullPathName(), out }, 1, "is not a Standard MIDI File" },
        { { preset, midi, out, "--loud" }, 2, "unknown option --loud" },
        { { preset, midi, out, "--block", "0" }, 2, "bad value \"0\" for --block" },
        { { preset, midi, out, "--mode", "ram" }, 2, "memory or streaming" },
        { { preset, midi, out, "--channels", "3" }, 2, "an even count" },
        { { preset, midi, out, "--rate" }, 2, "needs a value" },
        { { preset, midi }, 2, "got 2 file argument(s)" },
    };

    for (const auto& c : cases)
    {
        const auto outcome = runRenderer (c.arguments);
        // The trailing newline is trimmed first; otherwise it would count as a second, empty line
        // and the check for exactly one line would fail.
        const auto lines = juce::StringArray::fromLines (outcome.output.trimEnd());
        const auto description = c.arguments.joinIntoString (" ");

        EXPECT_EQ (outcome.exitCode, c.exitCode) << description;
        EXPECT_EQ (lines.size(), 1) << description << "\n" << outcome.output;
        // If nothing was printed, lines[0] is still allowed: a JUCE StringArray returns an empty
        // string for an index out of range, and the check fails normally.
        EXPECT_TRUE (lines[0].startsWith ("vlrender: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.mention)) << description << "\n" << lines[0];
    }

    // All rows name the same output path, so this one check after the loop covers the whole table:
    // no refused run may leave a file behind.
    EXPECT_FALSE (juce::File (out).exists());
}

namespace
{
/** A format-0 Standard MIDI File with this header division and one note whose
    note-off comes offDelta ticks after its note-on. */
juce::MemoryBlock makeOneNoteMidi (int division, juce::uint32 offDelta)
{
    // A delta of 0 and a note-on for note 60 at velocity 100 on the first channel. The encoded
    // offDelta has to follow directly, as the delta of the note-off.
    std::vector<juce::uint8> track { 0x00, 0x90, 60, 100 };

    // The delta as a variable-length quantity: seven bits a byte, the first ones flagged.
    juce::uint8 bytes[5];
    int count = 0;

    // Splits off the lowest seven bits first. The do-while gives a delta of 0 its one byte, and 32
    // bits need at most five. For 960 it stores 0x40, then 0x07.
    do { bytes[count++] = (juce::uint8) (offDelta & 0x7f); offDelta >>= 7; } while (offDelta != 0);

    // Writes the bytes back highest first and flags all but the last, so 960 becomes 0x87 0x40.
    while (--count >= 0)
        track.push_back ((juce::uint8) (bytes[count] | (count > 0 ? 0x80 : 0)));

    // The note-off completes the event whose delta was just written. After it come a delta of 0
    // and the end-of-track event.
    track.insert (track.end(), { 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 });
    return vltest::makeStandardMidiFile (track, division);
}
} // namespace

// Files a hostile user might hand over: each is refused at once with one line, before
// anything is rendered or allocated for it.
TEST (RenderCommandLineTest, HostileFilesAreRefusedWithOneLine)
{
    vltest::ScopedTempFolder temp;
    const auto preset = demoFolder().getChildFile ("demo.vlpreset").getFullPathName();
    const auto midi = demoFolder().getChildFile ("demo.mid").getFullPathName();
    const auto out = temp.getChildFile ("out.wav").getFullPathName();

    const auto fifo = temp.getChildFile ("pipe.vlpreset");
    // Opening a pipe for reading normally waits until something opens it for writing, and nothing
    // here does. The program has to recognise the file type before such an open, or the run would
    // hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // The 10000 elements are never closed, so the text is not valid XML either. The row below
    // expects the message about depth, which means the nesting has to be judged before the missing
    // end tags are.
    juce::String deep;
    for (int i = 0; i < 10000; ++i) deep << "<a>";
    temp.getChildFile ("deep.vlpreset").replaceWithText ("<Vellichordium>" + deep + "</Vellichordium>");

    // Writes the file and returns its path, so the table below can create its MIDI files inside
    // its own rows.
    const auto writeMidi = [&] (const char* name, int division, juce::uint32 offDelta)
    {
        const auto bytes = makeOneNoteMidi (division, offDelta);
        const auto file = temp.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file.getFullPathName();
    };

    struct Case { juce::StringArray arguments; int exitCode; const char* mention; };
    // In 0xe700 the high byte is -25 as a signed number, meaning 25 frames per second, and the low
    // byte gives 0 ticks. Without a tempo event a quarter note lasts half a second, so 960 ticks
    // at 96 per quarter are 5 s, over the limit of 1 s. The delta 0x0fffffff, the largest the
    // format allows, comes to about 1.4 million seconds. /dev/zero never ends, so reading it to
    // its end would not finish.
    const Case cases[] = {
        { { fifo.getFullPathName(), midi, out }, 1, "not a regular file" },
        { { preset, "/dev/zero", out }, 1, "not a regular file" },
        { { temp.getChildFile ("deep.vlpreset").getFullPathName(), midi, out }, 1, "nested more than 256 levels deep" },
        { { preset, writeMidi ("zero.mid", 0, 96), out }, 1, "time division of 0 ticks per quarter note" },
        { { preset, writeMidi ("smpte.mid", 0xe700, 96), out }, 1, "SMPTE time division of 25 frames per second and 0 ticks" },
        { { preset, writeMidi ("long.mid", 96, 0x0fffffff), out }, 1, "more than the limit of 3600 s" },
        { { preset, writeMidi ("short.mid", 96, 960), out, "--max-seconds", "1" }, 1, "more than the limit of 1 s" },
        { { preset, midi, out, "--max-seconds", "0" }, 2, "1 to 86400 seconds" },
    };

    for (const auto& c : cases)
    {
        const auto outcome = runRenderer (c.arguments);
        const auto lines = juce::StringArray::fromLines (outcome.output.trimEnd());
        const auto description = c.arguments.joinIntoString (" ");

        EXPECT_EQ (outcome.exitCode, c.exitCode) << description;
        EXPECT_EQ (lines.size(), 1) << description << "\n" << outcome.output;
        EXPECT_TRUE (lines[0].contains (c.mention)) << description << "\n" << lines[0];
    }

    EXPECT_FALSE (juce::File (out).exists());
}

// What cannot load is named on standard error, one line each; the rest still renders.
TEST (RenderCommandLineTest, MissingAndBrokenFilesAreReportedWhileTheRestPlays)
{
    vltest::ScopedTempFolder temp;
    const auto midi = demoFolder().getChildFile ("demo.mid").getFullPathName();
    const auto out = temp.getChildFile ("out.wav");
    temp.getChildFile ("broken.hsshot").replaceWithText ("SSHOT001 but nothing after it");

    const auto preset = temp.getChildFile ("partial.vlpreset");
    // One source for each kind of file that can fail, and a sine that needs no file. The warnings
    // are expected in the order of these elements.
    preset.replaceWithText ("<Vellichordium><groups><group>"
                            "<sample path=\"gone.wav\"/>"
                            "<oscillator waveform=\"wavetable\" wavetableFile=\"gone-table.wav\"/>"
                            "<oscillator waveform=\"harmonic_snapshot\" snapshotFile=\"broken.hsshot\"/>"
                            "<oscillator waveform=\"sine\"/>"
                            "</group></groups></Vellichordium>");

    const auto outcome = runRenderer ({ preset.getFullPathName(), midi, out.getFullPathName() });
    const auto lines = juce::StringArray::fromLines (outcome.output.trimEnd());

    EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
    // Asserted because the checks below pick lines by position, which means little with another
    // count.
    ASSERT_EQ (lines.size(), 3) << outcome.output;
    EXPECT_TRUE (lines[0].startsWith ("vlrender: warning: sample ") && lines[0].contains ("gone.wav")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("vlrender: warning: wavetable gone-table.wav: no wavetable file at")) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("vlrender: warning: snapshot broken.hsshot: ")) << lines[2];

    const auto rendered = vltest::decodeAudioFile (out);
    // With the other three sources unable to load, only the sine can lift the peak above this
    // threshold.
    EXPECT_GT (rendered.samples.getMagnitude (0, 0, (int) rendered.frames), 0.01f) << "the sine still plays";
}

TEST (RenderCommandLineTest, OptionsReachTheirFields)
{
    VLRenderOptions options;
    // The three file names are scattered among the options on purpose of the check: they must be
    // told apart by their order alone, preset, MIDI file, output, wherever the options stand.
    const auto error = VLRenderOptions::parse ({ "p.vlpreset", "--rate", "48000", "m.mid", "--block", "1", "--channels", "34",
                                                 "--mode", "memory", "--preload", "20000", "--read", "30000", "--max-voices", "8",
                                                 "--max-oscillator-voices", "3",
                                                 "--bits", "32", "--tail", "0.5", "--auto-mode", "--stats", "--no-global-effects",
                                                 "--no-voice-effects", "--idle-effects-off", "o.wav" }, options);
    ASSERT_TRUE (error.isEmpty()) << error;

    // Only the names are compared, so the folder that relative paths are resolved against does not
    // matter.
    EXPECT_EQ (options.presetFile.getFileName(), "p.vlpreset");
    EXPECT_EQ (options.midiFile.getFileName(), "m.mid");
    EXPECT_EQ (options.outputFile.getFileName(), "o.wav");
    EXPECT_EQ (options.sampleRate, 48000.0);
    EXPECT_EQ (options.blockSize, 1);
    EXPECT_EQ (options.outputChannels, 34);
    // The word memory is stored as the number 1.
    EXPECT_EQ (options.engineMode, 1);
    EXPECT_EQ (options.preloadBufferSize, 20000);
    EXPECT_EQ (options.readBufferSize, 30000);
    EXPECT_EQ (options.maxVoices, 8);
    EXPECT_EQ (options.maxOscillatorVoices, 3);
    EXPECT_EQ (options.bitsPerSample, 32);
    // An exact comparison works here because 0.5 has an exact binary form.
    EXPECT_EQ (options.tailSeconds, 0.5);
    EXPECT_TRUE (options.autoEngineMode && options.printStats && options.disableGlobalEffects
                 && options.disableVoiceLevelEffects && options.disableEffectsWhenNotInUse);
}

TEST (RenderCommandLineTest, StatsReportTheRealTimeFactor)
{
    vltest::ScopedTempFolder temp;
    const auto out = temp.getChildFile ("out.wav");

    // Calls runCommand directly, since runRenderer does not ask for both streams and the
    // statistics are looked for in standard output and standard error together.
    const auto outcome = vltest::runCommand ({ VL_VLRENDER_PATH, demoFolder().getChildFile ("demo.vlpreset").getFullPathName(),
                                               demoFolder().getChildFile ("demo.mid").getFullPathName(),
                                               out.getFullPathName(), "--stats", "--tail", "0.1" },
                                             vltest::CapturedStreams::outputAndError);

    EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
    // Only the label is checked, as the figure itself depends on the speed of the machine.
    EXPECT_TRUE (outcome.output.contains ("real-time factor")) << outcome.output;
    EXPECT_TRUE (out.existsAsFile());
}

// The same files give the same WAV file, byte for byte, also when the samples stream from disk.
TEST (RenderCommandLineTest, StreamedRendersRepeatByteForByte)
{
    vltest::ScopedTempFolder temp;
    juce::Array<juce::MemoryBlock> outputs;

    for (const auto* name : { "first.wav", "second.wav" })
    {
        const auto out = temp.getChildFile (name);
        // Both runs get identical arguments apart from the output name. Writing 32 bits keeps
        // small differences between the runs that rounding to fewer bits could hide.
        const auto outcome = runRenderer ({ demoFolder().getChildFile ("demo.vlpreset").getFullPathName(),
                                            demoFolder().getChildFile ("demo.mid").getFullPathName(),
                                            out.getFullPathName(), "--mode", "streaming", "--preload", "4096",
                                            "--read", "4096", "--block", "128", "--bits", "32" });
        ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

        juce::MemoryBlock data;
        ASSERT_TRUE (out.loadFileAsData (data));
        outputs.add (data);
    }

    // Two files holding little more than a header would also be equal, so the size is checked
    // before the comparison can count for anything.
    EXPECT_GT (outputs[0].getSize(), 100000u);
    EXPECT_TRUE (outputs[0] == outputs[1]);
}
