/*
 * Saves MPE curve presets to disk, reads them back and checks the names they may be stored under.
 * Writing is held to an exact byte image, including line ends and attribute order, while reading
 * is lenient: odd root names, missing attributes and bad numbers still give usable values. Input
 * that is no XML document, is nested too deeply or is too large gives an empty optional. Names are
 * judged before a path is built from them, and failed writes must leave the folder as it was. Most
 * tests work inside a ScratchFolder.
 */
#include "processor/curves/VLMPECurvePresetFiles.h"

#include "foundation/files/VLGuardedFileReader.h"

#include <gtest/gtest.h>

namespace PresetFiles = VLMPECurvePresetFiles;
using Values = PresetFiles::Values;

namespace
{
// The reference bytes for a saved preset. Any change to the written format, even in white space,
// has to be matched in this file.
const juce::File fixture = juce::File (VL_TEST_DATA_DIR).getChildFile ("processor/curves/saved-preset.vlmpecurvesettings");

/** A fresh folder of the test's own, removed afterwards. */
struct ScratchFolder
{
    // The folder name is fixed, so leftovers of a run that was cut short are deleted before the
    // folder is made anew.
    ScratchFolder()     { folder.deleteRecursively(); folder.createDirectory(); }
    ~ScratchFolder()    { folder.deleteRecursively(); }

    juce::File write (const juce::String& fileName, const juce::String& text) const
    {
        const auto file = folder.getChildFile (fileName);
        // Writes the text as given: no UTF-16, no byte order mark and no conversion of line ends.
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("mpe-curve-presets");
};

juce::String presetText (const juce::String& root, const juce::String& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " " + attributes + "/>\n";
}
} // namespace

TEST (VLMPECurvePresetFiles, aSavedPresetIsTheFixtureByteForByteAndWellFormedXml)
{
    ScratchFolder scratch;
    // The order is timbre sensitivity, pressure sensitivity, timbre minimum and maximum, then
    // pressure minimum and maximum. The fixture holds these same numbers.
    const Values values { -42.5f, 17.0f, 0.3f, 1.0f, 0.0f, 0.75f };
    const auto target = scratch.folder.getChildFile ("Mine.vlmpecurvesettings");

    ASSERT_TRUE (PresetFiles::write (values, target));

    juce::MemoryBlock saved, expected;
    ASSERT_TRUE (target.loadFileAsData (saved));
    ASSERT_TRUE (fixture.loadFileAsData (expected)) << fixture.getFullPathName();
    EXPECT_EQ (saved, expected) << saved.toString();

    // What the format promises, spelled out: the declaration, CRLF, the attribute order, 0.3 widened.
    const auto text = saved.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MPECurveSettings timbreSensitivity=\"-42.5\""));
    // With every CRLF pair taken out, a remaining line feed would be one written without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // 0.3f has no exact binary form, so as a double it prints as 0.300000011920929. Printing the
    // short 0.3 would break the match with the fixture.
    EXPECT_TRUE (text.contains ("timbreMin=\"0.300000011920929\""));
    EXPECT_LT (text.indexOf ("pressureSensitivity"), text.indexOf ("timbreMin"));
    EXPECT_LT (text.indexOf ("timbreMax"), text.indexOf ("pressureMin"));
    EXPECT_EQ (text, PresetFiles::toXmlText (values));

    juce::ChildProcess xmllint;
    // Needs the xmllint program on the machine that runs the tests; without it the test stops
    // here.
    ASSERT_TRUE (xmllint.start (juce::StringArray { "xmllint", "--noout", target.getFullPathName() }));
    // Reads until the process closes its output, so the exit code is asked for after it has
    // finished writing.
    const auto output = xmllint.readAllProcessOutput();
    EXPECT_EQ (xmllint.getExitCode(), 0u) << output;

    // Read back, the values are the ones written; only the preset is left in the folder.
    EXPECT_EQ (PresetFiles::read (target), std::optional<Values> (values));
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // A pattern that starts with a dot looks for hidden entries, which the count above leaves out.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST (VLMPECurvePresetFiles, readingTakesAnyRootFillsMissingValuesAndClampsTheRest)
{
    // Three kinds of bad value end differently. A missing attribute, or one that is not finite,
    // such as nan, inf or the overflowing 1e999, takes its default, so timbreMax becomes 1. Text
    // without a number counts as 0, so a timbreMax of "high" becomes 0, while "0.5kg" keeps its
    // leading 0.5. Finite numbers out of range are clamped, as 250 is to 100.
    const struct { const char* name; juce::String text; Values expected; } cases[] = {
        { "another root name", presetText ("SomethingElse", "timbreSensitivity=\"12\" pressureSensitivity=\"-3\" timbreMin=\"0.25\" timbreMax=\"0.5\" pressureMin=\"0.1\" pressureMax=\"0.9\""),
          { 12.0f, -3.0f, 0.25f, 0.5f, 0.1f, 0.9f } },
        { "timbreMax missing", presetText ("MPECurveSettings", "timbreSensitivity=\"5\" timbreMin=\"0.2\""), { 5.0f, 0.0f, 0.2f, 1.0f, 0.0f, 1.0f } },
        { "out of range", presetText ("MPECurveSettings", "timbreSensitivity=\"250\" pressureSensitivity=\"-1000\" pressureMin=\"-3\" pressureMax=\"7\""),
          { 100.0f, -100.0f, 0.0f, 1.0f, 0.0f, 1.0f } },
        { "no numbers", presetText ("MPECurveSettings", "timbreSensitivity=\"abc\" timbreMax=\"high\" pressureMin=\"0.5kg\""), { 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f } },
        { "nan and inf", presetText ("MPECurveSettings", "timbreSensitivity=\"nan\" timbreMax=\"NaN\" pressureSensitivity=\"-inf\" pressureMax=\"inf\" timbreMin=\"1e999\""),
          {} },
        { "no attributes", presetText ("MPECurveSettings", ""), {} },
    };

    ScratchFolder scratch;

    for (const auto& c : cases)
    {
        const auto values = PresetFiles::read (scratch.write ("case.vlmpecurvesettings", c.text));
        ASSERT_TRUE (values.has_value()) << c.name;
        EXPECT_EQ (*values, c.expected) << c.name;
    }
}

TEST (VLMPECurvePresetFiles, filesThatAreNoPresetsReadAsNothing)
{
    ScratchFolder scratch;

    juce::String deep;
    // Opens 50 elements more than the reader's depth limit allows.
    for (int i = 0; i < VLGuardedFileReader::maxXmlDepth + 50; ++i)
        deep << "<a>";

    juce::String huge = presetText ("MPECurveSettings", "timbreSensitivity=\"1\"");
    // The padding comment is 16 characters long, so this many copies exceed maxFileBytes even
    // without the preset in front. That preset is well formed, which leaves the size as the reason
    // to refuse the file.
    huge << juce::String::repeatedString ("<!-- padding -->", (int) (PresetFiles::maxFileBytes / 16) + 1);

    const struct { const char* name; juce::String text; } cases[] = {
        { "empty", "" },
        { "malformed", "<MPECurveSettings timbreSensitivity=\"1" },
        { "text", "timbreSensitivity=1" },
        { "deeply nested", deep },
        { "huge", huge },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (PresetFiles::read (scratch.write ("bad.vlmpecurvesettings", c.text)).has_value()) << c.name;

    EXPECT_FALSE (PresetFiles::read (scratch.folder.getChildFile ("missing.vlmpecurvesettings")).has_value());
    // A folder exists but cannot be read as a file, so it must give nothing as well.
    EXPECT_FALSE (PresetFiles::read (scratch.folder).has_value());
}

TEST (VLMPECurvePresetFiles, namesAreCheckedBeforeTheyBecomePathsInsideTheFolder)
{
    // The length limit is 255 bytes of UTF-8, not characters: 128 letters of two bytes each make
    // 256 bytes and are refused, while 255 single-byte letters pass. Blank names count as empty
    // rather than invalid, which selects the other message. A leading space is accepted and kept,
    // a leading dot is not.
    const struct { juce::String name; PresetFiles::NameCheck expected; } cases[] = {
        { "", PresetFiles::NameCheck::empty },
        { "   ", PresetFiles::NameCheck::empty },
        { "\t", PresetFiles::NameCheck::empty },
        { "a/b", PresetFiles::NameCheck::invalid },
        { "a\\b", PresetFiles::NameCheck::invalid },
        { "../escape", PresetFiles::NameCheck::invalid },
        { ".", PresetFiles::NameCheck::invalid },
        { "..", PresetFiles::NameCheck::invalid },
        { ".hidden", PresetFiles::NameCheck::invalid },
        { "line\nbreak", PresetFiles::NameCheck::invalid },
        { juce::String ("bell") + juce::String::charToString (7), PresetFiles::NameCheck::invalid },
        { juce::String::repeatedString ("x", 256), PresetFiles::NameCheck::invalid },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128), PresetFiles::NameCheck::invalid },
        { juce::String::repeatedString ("x", 255), PresetFiles::NameCheck::valid },
        { "Soft pads 2.0", PresetFiles::NameCheck::valid },
        { " leading space", PresetFiles::NameCheck::valid },
        { juce::String::fromUTF8 ("Cr\xc3\xa8me"), PresetFiles::NameCheck::valid },
        { "Default", PresetFiles::NameCheck::valid },
    };

    // Serves for comparing paths; nothing is read from or written to it.
    const juce::File folder ("/presets/MPECurveSettings");

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetFiles::checkName (c.name), c.expected) << c.name;
        const auto file = PresetFiles::fileForName (folder, c.name);

        if (c.expected == PresetFiles::NameCheck::valid)
        {
            EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
            EXPECT_EQ (file.getFileName(), c.name + ".vlmpecurvesettings");
        }
        else
        {
            // A refused name gives an empty File, so callers have to check for that before they
            // use the result.
            EXPECT_EQ (file, juce::File()) << c.name;
        }
    }

    EXPECT_EQ (PresetFiles::messageForName (PresetFiles::NameCheck::empty), "Preset name cannot be empty.");
    EXPECT_EQ (PresetFiles::messageForName (PresetFiles::NameCheck::invalid), "Invalid preset name.");
}

TEST (VLMPECurvePresetFiles, aWriteThatCannotFinishLeavesNoTemporaryFileBehind)
{
    ScratchFolder scratch;

    // A folder with the preset's name cannot be replaced by a file.
    const auto blocked = scratch.folder.getChildFile ("Blocked.vlmpecurvesettings");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    EXPECT_FALSE (PresetFiles::write ({}, blocked));
    EXPECT_TRUE (blocked.isDirectory());

    // The parent folder does not exist, and the write has to fail without creating it.
    EXPECT_FALSE (PresetFiles::write ({}, scratch.folder.getChildFile ("missing/x.vlmpecurvesettings")));
    // The one entry left is the blocking folder, so neither failed write added anything beside it.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // Moving replaces in one step, and a missing source moves nothing.
    const auto a = scratch.write ("a.vlmpecurvesettings", "A");
    // The target already exists, so the move has to replace its contents.
    const auto b = scratch.write ("b.vlmpecurvesettings", "B");
    EXPECT_TRUE (PresetFiles::move (a, b));
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (b.loadFileAsString(), "A");
    // The first move used up the source, so this one fails and must leave the target as it is.
    EXPECT_FALSE (PresetFiles::move (a, b));
    EXPECT_EQ (b.loadFileAsString(), "A");
}
