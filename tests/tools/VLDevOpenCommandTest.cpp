/*
 * Runs the open command on one preset that loads and on three paths that do not, and checks the
 * exit code and chosen lines of the printed report. The files are written first, and a table then
 * pairs an argument with the code and lines it must give.
 */
#include "VLDevCommandRunner.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

TEST (VLDevOpen, PrintsTheResultTheStatusAndTheLoadingMessages)
{
    vltest::ScopedTempFolder folder;
    vltest::AudioFileSpec spec;
    spec.frames = 2000;
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("tone.wav"), spec));

    const auto preset = folder.getChildFile ("Soft Keys.vlpreset");
    // One sample exists and the other does not. The preset is still expected to load with exit
    // code 0, with the lost sample reported on an error line.
    preset.replaceWithText ("<Vellichordium><groups><group><sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/>"
                            "<sample path='lost.wav' loNote='0' hiNote='127' rootNote='61'/></group></groups></Vellichordium>");
    // This is well-formed XML, so it is the root element that makes it fail.
    folder.getChildFile ("broken.vlpreset").replaceWithText ("<NotAPreset/>");

    struct Case { juce::String argument; int exitCode; juce::StringArray lines; };
    // The first case passes a file URL, in which the space of the name is escaped, and expects the
    // plain name Soft Keys back. Neither missing.vlpreset nor notes.txt is written, yet the first
    // counts as failed and the second as nothing loaded.
    const Case cases[] =
    {
        { juce::URL (preset).toString (false), 0,
          { "succeeded: yes", "temporary: no", "status: complete (12)", "preset: Soft Keys", "message: tone.wav: OK", "error: lost.wav: ERROR" } },
        { folder.getChildFile ("missing.vlpreset").getFullPathName(), 1,
          { "succeeded: no", "status: failed (5)", "error: Unable to open the Vellichordium preset file: "
                                              + folder.getChildFile ("missing.vlpreset").getFullPathName() } },
        { folder.getChildFile ("broken.vlpreset").getFullPathName(), 1, { "succeeded: no", "status: failed (5)" } },
        { folder.getChildFile ("notes.txt").getFullPathName(), 1, { "succeeded: no", "status: nothing loaded (0)" } },
    };

    for (const auto& c : cases)
    {
        const auto result = vltest::runVLDevCommand ("open", { c.argument });
        EXPECT_EQ (result.exitCode, c.exitCode) << c.argument << "\n" << result.out << result.err;

        const auto printed = juce::StringArray::fromLines (result.out);

        // A line must match as a whole, but other lines may stand around it and the order is free.
        for (const auto& line : c.lines)
            EXPECT_TRUE (printed.contains (line)) << c.argument << ": no line \"" << line << "\" in\n" << result.out;
    }

    EXPECT_EQ (vltest::runVLDevCommand ("open", {}).exitCode, 2);
}
