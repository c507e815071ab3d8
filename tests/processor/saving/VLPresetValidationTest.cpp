// Checking the current preset file and the files it refers to.

#include "processor/core/VLAudioProcessor.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks preset files without loading them: the file manager is merely pointed at a file, so even
// text that could never load can be validated.
class PresetValidation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Dup" and "dup" differ only in case, so these tests need a file system that keeps them
        // as two folders.
        for (const auto* path : { "Samples/a.wav", "IR/Hall.wav", "Images/bg.png", "Dup/x.wav", "dup/x.wav" })
        {
            ASSERT_TRUE (folder.getChildFile (path).getParentDirectory().createDirectory().wasOk());
            // The files hold a single letter, not audio or image data. The validation expected
            // here is about whether a file exists and how it is spelled, not what it contains.
            ASSERT_TRUE (folder.getChildFile (path).replaceWithText ("x"));
        }
    }

    /** The file manager's current preset is the file, which holds the text. */
    VLPresetValidationReport validate (const juce::String& fileName, const juce::String& text)
    {
        const auto file = folder.getChildFile (fileName);
        file.replaceWithText (text);
        fileManager.libraryUrl = juce::URL (file);
        return fileManager.validatePreset();
    }

    // Reduces a report to its texts in their order, so one comparison covers content, number and
    // order of the issues.
    static juce::StringArray messagesOf (const VLPresetValidationReport& report)
    {
        juce::StringArray messages;

        for (const auto& issue : report.issues)
            messages.add (issue.message);

        return messages;
    }

    // Must stay above the reference below, which is initialised from it.
    VLAudioProcessor processor;
    VLFileManager& fileManager { processor.fileManager };
    vltest::ScopedTempFolder folder;
};

TEST_F (PresetValidation, EveryMissingOrMiscapitalisedReferenceIsReportedInDocumentOrder)
{
    const auto existing = folder.getChildFile ("Samples/a.wav").getFullPathName();
    // Besides path spellings, the input covers which attributes count. The tag is matched whatever
    // its case, a blank path is passed over, "path" is checked even when "file" names an existing
    // file, and an effect is checked for "irFile" but not for "path".
    const auto report = validate ("Kit.vlpreset", "<Vellichordium>"
        "<ui bgImage='images/BG.png'/>"
        "<groups><group>"
        "<sample path='samples/a.wav'/>"            // one letter's case differs
        "<sample path='./Samples/a.wav'/>"          // as on disk once '.' is dropped
        "<sample path='Samples\\a.wav'/>"           // backslashes count as separators
        "<sample path='Samples//a.wav'/>"
        "<sample path='  Samples/a.wav  '/>"
        "<sample path='" + existing + "'/>"         // absolute and there
        "<sample path='/nowhere/a.wav'/>"
        "<sample path='C:/x/a.wav'/>"
        "<sample path='   '/>"
        "<SAMPLE path='Samples/b.wav' file='Samples/a.wav'/>"
        "<sample path='Samples/../Samples/a.wav'/>"
        "<sample path='DUP/x.wav'/>"
        "<sample path='dup/x.wav'/>"
        "</group></groups>"
        "<effects><effect irFile='ir/hall.wav'/><effect path='not checked.wav'/></effects>"
        "<image path='Images/none.png'/>"
        "</Vellichordium>");

    EXPECT_EQ (report.presetFile, folder.getChildFile ("Kit.vlpreset").getFullPathName());
    EXPECT_TRUE (report.isPresetFile);
    EXPECT_TRUE (report.xmlValid);

    // References that resolve exactly do not appear. "DUP/x.wav" fits both folders on disk and is
    // reported against "Dup", while "dup/x.wav" is an exact hit and gives no issue.
    const juce::StringArray expected {
        "Incorrect path capitalization: <ui> @bgImage=\"images/BG.png\" (disk path: \"Images/bg.png\")",
        "Incorrect path capitalization: <sample> @path=\"samples/a.wav\" (disk path: \"Samples/a.wav\")",
        "Missing file reference: <sample> @path=\"/nowhere/a.wav\"",
        "Missing file reference: <sample> @path=\"C:/x/a.wav\"",
        "Missing file reference: <SAMPLE> @path=\"Samples/b.wav\"",
        "Incorrect path capitalization: <sample> @path=\"DUP/x.wav\" (disk path: \"Dup/x.wav\")",
        "Incorrect path capitalization: <effect> @irFile=\"ir/hall.wav\" (disk path: \"IR/Hall.wav\")",
        "Missing file reference: <image> @path=\"Images/none.png\"",
    };

    EXPECT_EQ (messagesOf (report), expected) << messagesOf (report).joinIntoString ("\n");

    // A missing file and wrong capitals are reported with the same severity.
    for (const auto& issue : report.issues)
        EXPECT_EQ (issue.severity, 0);
}

TEST_F (PresetValidation, AFileThatCannotBeCheckedGivesOneIssueSayingWhy)
{
    // Every tag is closed, so the depth of 5000 levels is the only reason for this text to be
    // refused.
    const auto deep = juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000);

    // The message is only the beginning of the expected one, since the parser's own words may
    // follow. An empty message means that no issue is expected.
    const struct { const char* name; juce::String fileName, text; bool isPresetFile; juce::String message; } cases[] = {
        { "not XML", "Broken.vlpreset", "this is not xml", true, "Invalid XML: " },
        { "empty", "Empty.vlpreset", "", true, "Invalid XML: " },
        { "nested too deep", "Deep.vlpreset", deep, true, "Invalid XML: " },
        { "not a preset file", "Kit.sfz", "<region>", false, "The current file is not a .vlpreset file: Kit.sfz" },
        { "extension in capitals", "Kit.VLPRESET", "<Vellichordium/>", true, "" },
    };

    for (const auto& c : cases)
    {
        const auto report = validate (c.fileName, c.text);
        EXPECT_EQ (report.isPresetFile, c.isPresetFile) << c.name;
        // Fails only if the XML is called valid although an issue is expected; for the case
        // without a message it checks nothing.
        EXPECT_FALSE (report.xmlValid && c.message.isNotEmpty()) << c.name;

        if (c.message.isEmpty())
        {
            EXPECT_TRUE (report.issues.isEmpty()) << c.name;
            continue;
        }

        ASSERT_EQ (report.issues.size(), 1) << c.name;
        EXPECT_TRUE (report.issues[0].message.startsWith (c.message)) << c.name << ": " << report.issues[0].message;
    }

    // No local file: nothing loaded, a URL of another scheme, a file that has gone.
    fileManager.libraryUrl = juce::URL();
    auto report = fileManager.validatePreset();
    EXPECT_EQ (messagesOf (report), juce::StringArray ("No local preset file is currently loaded."));
    EXPECT_TRUE (report.presetFile.isEmpty());

    // A web address is no local file, even with the right extension, and gets the same answer as
    // an empty URL.
    fileManager.libraryUrl = juce::URL ("https://example.com/Kit.vlpreset");
    EXPECT_EQ (messagesOf (fileManager.validatePreset()), juce::StringArray ("No local preset file is currently loaded."));

    // The canonical URL stands in for an empty preset URL.
    const auto gone = folder.getChildFile ("Gone.vlpreset");
    fileManager.libraryUrl = juce::URL();
    fileManager.libraryCanonicalUrl = juce::URL (gone);
    report = fileManager.validatePreset();
    EXPECT_EQ (messagesOf (report), juce::StringArray ("The preset file does not exist on disk: " + gone.getFullPathName()));
    // The path is reported although the file is gone, unlike the cases above where there was no
    // local path to name.
    EXPECT_EQ (report.presetFile, gone.getFullPathName());
}

TEST_F (PresetValidation, FilesAreFoundWhateverTheCaseAndNamedAsSpelledOnDisk)
{
    // Each result is the path relative to the folder. Only the case, the separators, outer spaces
    // and a leading "./" are put right: "Samples/../samples/a.wav" keeps its ".." and becomes
    // "Samples/../Samples/a.wav".
    const struct { const char* path; const char* found; } cases[] = {
        { "samples/A.WAV", "Samples/a.wav" },
        { "Samples\\a.wav", "Samples/a.wav" },
        { " ./Samples/a.wav ", "Samples/a.wav" },
        { "Samples/../samples/a.wav", "Samples/../Samples/a.wav" },
        { "dup/x.wav", "dup/x.wav" },               // the exact spelling first
        { "Dup/x.wav", "Dup/x.wav" },
        { "", nullptr },
        { "Samples/", nullptr },
        { "Samples", nullptr },                     // a folder is no file
        { "Samples/b.wav", nullptr },
        { "Nowhere/a.wav", nullptr },
    };

    for (const auto& c : cases)
    {
        // The result is optional text rather than a file, so no match is distinct from any path.
        const auto found = VLFileManager::findFileIgnoringCase (folder.getFolder(), c.path);

        if (c.found == nullptr)
            EXPECT_FALSE (found.has_value()) << c.path << " -> " << found.value_or (juce::String());
        else
            EXPECT_EQ (found.value_or ("(none)"), juce::String (c.found)) << c.path;
    }
}
} // namespace
