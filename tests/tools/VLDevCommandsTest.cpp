/*
 * Checks the settings and translate commands against one fixture preset, comparing exit codes and
 * printed text. The tests call the commands through runVLDevCommand, so no separate tool is
 * started. They only read the fixture and share no changing state, so their order does not matter.
 */
#include "VLDevCommand.h"
#include "VLDevCommandRunner.h"
#include "VLDevSettingsPrinter.h"

#include <gtest/gtest.h>

namespace
{
const juce::File fixtureFolder = juce::File (VL_TEST_DATA_DIR).getChildFile ("fixtures/settings-demo");
const juce::File fixturePreset = fixtureFolder.getChildFile ("settings-demo.vlpreset");

TEST (VLDevSettings, PrintsTheFixturePresetAsCheckedByHand)
{
    // The expected text was checked field by field against the fixture; the
    // fixture folder stands in for its absolute path.
    const auto expected = fixtureFolder.getChildFile ("settings-demo.expected.txt").loadFileAsString()
                              .replace ("{presetFolder}", fixtureFolder.getFullPathName());

    const auto result = vltest::runVLDevCommand ("settings", { fixturePreset.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.err, "");

    const auto actualLines = juce::StringArray::fromLines (result.out);
    const auto expectedLines = juce::StringArray::fromLines (expected);
    // The sizes must agree before lines are compared in pairs. Going line by line names the lines
    // that differ instead of printing two whole texts.
    ASSERT_EQ (actualLines.size(), expectedLines.size());

    for (int i = 0; i < expectedLines.size(); ++i)
        EXPECT_EQ (actualLines[i], expectedLines[i]) << "line " << i + 1;
}

TEST (VLDevSettings, RefusesMissingFilesAndDocumentsWithoutThePresetRoot)
{
    const auto missing = vltest::runVLDevCommand ("settings", { fixtureFolder.getChildFile ("nothing.vlpreset").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.err.contains ("no such file"));

    // This file exists, so the command gets past the check for a missing file and must reject the
    // content itself.
    const auto notAPreset = vltest::runVLDevCommand ("settings", { fixtureFolder.getChildFile ("settings-demo.expected.txt").getFullPathName() });
    EXPECT_EQ (notAPreset.exitCode, 1);
    EXPECT_TRUE (notAPreset.err.contains ("not a preset"));

    // A call without arguments gives 2, which sets wrong usage apart from the 1 of an unusable
    // file.
    EXPECT_EQ (vltest::runVLDevCommand ("settings", {}).exitCode, 2);
}

TEST (VLDevTranslate, TranslatesThroughTheChosenBindingOverItsSourceRange)
{
    struct Case { juce::StringArray arguments; juce::String expected; };

    // A binding is chosen by its number or by its path. The offset is the output minus the
    // fixture's base value where both are numbers, as the table row shows with a negative result.
    // The last row passes 0 and 5 after the value and expects the input range 0..5, at whose top
    // the value 5 gives 1.
    const Case cases[] =
    {
        { { "2", "127" }, "midi/cc[0]/binding[0]: translation linear, input range 0..127\nvalue 127 ----> 1\noffset ----> 1\n" },
        { { "midi/velocity[0]/binding[0]", "0.25" },
          "midi/velocity[0]/binding[0]: translation table, input range 0..1\nvalue 0.25 ----> 0.875\noffset ----> -0.125\n" },
        { { "1", "0.3" }, "ui/tab[0]/menu[0]/option[0]/binding[0]: translation fixed_value, input range 0..1\nvalue 0.3 ----> \"false\"\noffset ----> 0\n" },
        { { "5", "1" }, "modulators/lfo[0]/binding[0]: translation linear, input range -1..1\nvalue 1 ----> 50\noffset ----> 50\n" },
        { { "0", "5", "0", "5" }, "ui/tab[0]/labeled-knob[0]/binding[0]: translation linear, input range 0..5\nvalue 5 ----> 1\noffset ----> 1\n" }
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        // The preset's path must come first, before the binding and the value.
        arguments.insert (0, fixturePreset.getFullPathName());
        const auto result = vltest::runVLDevCommand ("translate", arguments);

        EXPECT_EQ (result.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (result.out, c.expected) << c.arguments.joinIntoString (" ");
    }

    // The path is well formed but the preset has no such binding, so this fails with 1 like an
    // unusable file.
    const auto unknown = vltest::runVLDevCommand ("translate", { fixturePreset.getFullPathName(), "midi/cc[9]/binding[0]", "1" });
    EXPECT_EQ (unknown.exitCode, 1);
    EXPECT_TRUE (unknown.err.contains ("no binding"));
}
} // namespace
