/*
 * Compares the 128 note frequencies printed by the tuning command with values computed separately
 * for a set of known tunings. Scale and mapping texts are written to files and passed as options,
 * and the printed table is parsed back line by line before the numbers are compared. The second
 * test checks that bad files and bad options are refused with a message that names the cause.
 */
#include "VLDevCommandRunner.h"
#include "support/VLExactTunings.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The printed frequency of every note, or the first line that does not read as one. */
std::vector<double> readFrequencies (const juce::String& printed, juce::String& badLine)
{
    std::vector<double> frequencies;

    // The trailing newline is cut off first, as it would otherwise count as an empty last line.
    for (const auto& line : juce::StringArray::fromLines (printed.trimEnd()))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");

        // A line must hold a note number, a tab and a frequency, and the number must equal the
        // count read so far. A skipped, repeated or misplaced note therefore ends the reading at
        // that line.
        if (fields.size() != 2 || fields[0].getIntValue() != (int) frequencies.size())
        {
            badLine = line;
            // Returns what was read so far. The caller sees a size other than 128 and can show the
            // bad line in its message.
            return frequencies;
        }

        frequencies.push_back (fields[1].getDoubleValue());
    }

    return frequencies;
}
} // namespace

TEST (VLDevTuning, PrintsEveryNotesFrequencyAsAnIndependentComputationGivesIt)
{
    vltest::ScopedTempFolder folder;

    for (const auto& tuning : vltest::getExactTunings())
    {
        juce::StringArray arguments;

        // A null text means that the tuning has no such file, so the option is left out and the
        // command falls back on its default. The mapping below works in the same way.
        if (tuning.scaleText != nullptr)
        {
            folder.getChildFile ("scale.scl").replaceWithText (tuning.scaleText);
            arguments.addArray ({ "--scl", folder.getChildFile ("scale.scl").getFullPathName() });
        }

        if (tuning.mappingText != nullptr)
        {
            folder.getChildFile ("mapping.kbm").replaceWithText (tuning.mappingText);
            arguments.addArray ({ "--kbm", folder.getChildFile ("mapping.kbm").getFullPathName() });
        }

        // Zero or less stands for a tuning that sets no reference of its own.
        if (tuning.a4 > 0.0)
            arguments.addArray ({ "--a4", juce::String (tuning.a4) });

        const auto result = vltest::runVLDevCommand ("tuning", arguments);
        ASSERT_EQ (result.exitCode, 0) << tuning.name << ": " << result.err;

        juce::String badLine;
        const auto frequencies = readFrequencies (result.out, badLine);
        // The size has to be asserted before the loop, which indexes up to 127.
        ASSERT_EQ (frequencies.size(), 128u) << tuning.name << ": unexpected line \"" << badLine << "\"";

        // The tolerance grows with the frequency: at 440 Hz it is 0.00000044 Hz, so low and high
        // notes are held to the same relative precision.
        for (int note = 0; note < 128; ++note)
            ASSERT_NEAR (frequencies[(size_t) note], tuning.frequency (note), tuning.frequency (note) * 1e-9)
                << tuning.name << ", MIDI note " << note;
    }

    // Without files: equal temperament, and A4 432 puts note 69 at 432 Hz.
    juce::String badLine;
    // Note 57 is an octave below 69 and gets 432 / 2 = 216 Hz; note 60 is nine semitones below and
    // gets about 256.87 Hz.
    const auto a432 = readFrequencies (vltest::runVLDevCommand ("tuning", { "--a4", "432" }).out, badLine);
    ASSERT_EQ (a432.size(), 128u);
    EXPECT_NEAR (a432[69], 432.0, 1e-9);
    EXPECT_NEAR (a432[57], 216.0, 1e-9);
    EXPECT_NEAR (a432[60], 432.0 * std::pow (2.0, -9.0 / 12.0), 1e-6);
}

TEST (VLDevTuning, RefusesBadFilesAndArgumentsSayingWhy)
{
    vltest::ScopedTempFolder folder;
    const auto badScale = folder.getChildFile ("bad.scl");
    // The text announces two tones, but abc on its third line is not one, and the message has to
    // name that line.
    badScale.replaceWithText ("desc\n 2\n abc\n 2/1\n");

    const auto unreadable = vltest::runVLDevCommand ("tuning", { "--scl", badScale.getFullPathName() });
    // A file that exists but cannot be understood gives 1, while the missing file in the table
    // below counts as a bad argument and gives 2.
    EXPECT_EQ (unreadable.exitCode, 1);
    EXPECT_EQ (unreadable.err, "vldev tuning: Invalid tone in SCL file.Line 3. Line is ' abc'.\n");
    EXPECT_EQ (unreadable.out, "");

    struct Case
    {
        juce::StringArray arguments;
        const char* complaint;
    };

    // 40 lies below the accepted range. -440 must be taken as the value of --a4 despite its
    // leading minus, and a final --a4 must be noticed as having none.
    const Case cases[] = {
        { { "--scl", folder.getChildFile ("missing.scl").getFullPathName() }, "missing.scl: no such file" },
        { { "--a4", "40" }, "--a4 takes a frequency from 50 to 1000 Hz, not \"40\"" },
        { { "--a4", "-440" }, "not \"-440\"" },
        { { "--a4" }, "--a4 needs a value" },
        { { "--cents", "5" }, "unknown option \"--cents\"" },
    };

    for (const auto& c : cases)
    {
        const auto result = vltest::runVLDevCommand ("tuning", c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.err.contains (c.complaint)) << result.err;
    }
}
