/*
 * Checks the two dialogs that show long read-only text: the console, which reads a log file when
 * it is built, and the validation dialog, which turns a report into text. The console tests write
 * a file first, build the dialog and compare its text with what is on disk; the validation tests
 * run a table of hand-made reports through both the static text function and a real dialog. The
 * remaining tests cover the layout, the close button and the glyph probe that the validation test
 * relies on.
 */
#include "ui/shell/dialogs/VLConsoleLogModal.h"
#include "ui/shell/dialogs/VLValidatePresetModal.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/fonts/VLFontLibrary.h"

#include "../modals/VLModalTestSupport.h"

#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
using VLReportDialogsTest = VLModalTest;

// Gives the text's UTF-8 bytes without the terminating null, so that they can be compared with a
// file's raw content. The constructor copies them, so the block does not depend on the string
// afterwards.
juce::MemoryBlock utf8Of (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Whether the report counts as a preset file follows from the path alone: an empty path makes
// isPresetFile false, any other makes it true, and nothing is looked up on disk.
VLPresetValidationReport makeReport (const juce::String& path, bool xmlValid, std::vector<VLPresetValidationReport::Issue> issues)
{
    VLPresetValidationReport report;
    report.presetFile = path;
    report.isPresetFile = path.isNotEmpty();
    report.xmlValid = xmlValid;

    for (auto& issue : issues)
        report.issues.add (issue);

    return report;
}
} // namespace

TEST_F (VLReportDialogsTest, theConsoleShowsTheLogFileByteForByte)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("VLLog_00042_run.log");
    // Mixes what a careless read would change: two-byte and three-byte characters, an empty line,
    // a tab, and a last line that ends in "\n" where the others end in "\r\n".
    const auto content = juce::String::fromUTF8 ("2026-01-02 03:04:05.678: first line\r\n"
                                                 "2026-01-02 03:04:05.679: caf\xc3\xa9 \xe2\x80\x93 second line\r\n"
                                                 "\r\n\tindented third line\n");
    // The null line ending tells JUCE to write the text's own line endings as they are, and the
    // two false flags keep it UTF-8 without a byte order mark. Otherwise the byte comparison below
    // would not hold.
    ASSERT_TRUE (file.replaceWithText (content, false, false, nullptr));

    VLConsoleLogModal console (file);
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (utf8Of (console.logText), onDisk);

    // The text box holds each "\r\n" as one "\n", as JUCE's text editor does; nothing else differs.
    EXPECT_EQ (console.textBox.getText(), console.logText.replace ("\r\n", "\n"));

    EXPECT_EQ (console.titleLabel.getText(), "CONSOLE");
    EXPECT_TRUE (console.textBox.isReadOnly());
    EXPECT_TRUE (console.textBox.isMultiLine());
    EXPECT_TRUE (console.dismissesOnOutsideClick());
}

TEST_F (VLReportDialogsTest, theConsoleReadsTheLoggersCurrentFileWhenItOpens)
{
    // An earlier test's file may still be open, in that test's folders; as after the last
    // instance closed, the next line opens one in this test's.
    VLLogger::deleteInstance();
    auto* logger = VLLogger::getInstance();
    // Logged before the path is used, because the assertion below needs the file to exist already.
    logger->logError ("A line for the console to show");
    const auto logFile = logger->getLogFile();
    ASSERT_TRUE (logFile.existsAsFile());

    VLConsoleLogModal console;
    EXPECT_EQ (console.logText, logFile.loadFileAsString());
    EXPECT_TRUE (console.textBox.getText().contains ("A line for the console to show"));

    // Lines logged later show the next time.
    logger->logError ("A later line");
    // The open console keeps the text it read when it was built; only the new one made on the next
    // line reads the file again.
    EXPECT_FALSE (console.textBox.getText().contains ("A later line"));
    EXPECT_TRUE (VLConsoleLogModal().logText.contains ("A later line"));
}

TEST_F (VLReportDialogsTest, aMissingFileOrAFolderGivesAnEmptyConsoleAndBadUtf8StillOpens)
{
    vltest::ScopedTempFolder folder;

    // The three cases are a path with no file, a folder, and a default File that has no path at
    // all.
    for (const auto& file : { folder.getChildFile ("missing.log"), folder.getFolder(), juce::File() })
        EXPECT_TRUE (VLConsoleLogModal (file).textBox.getText().isEmpty()) << file.getFullPathName();

    const auto broken = folder.getChildFile ("broken.log");
    // 0xff and 0xfe never occur in UTF-8, and 0xc3 opens a two-byte character that '(' cannot
    // complete. Only the part before them is checked, so how the bad bytes are shown is left open.
    const unsigned char bytes[] = { 'o', 'k', ' ', 0xff, 0xfe, 0xc3, '(', ' ', 'e', 'n', 'd', '\n' };
    ASSERT_TRUE (broken.replaceWithData (bytes, sizeof (bytes)));
    VLConsoleLogModal console (broken);
    EXPECT_TRUE (console.textBox.getText().startsWith ("ok "));
}

TEST_F (VLReportDialogsTest, theTitleStaysCentredBetweenTheCloseButtonAndItsCounterweight)
{
    for (const int width : { 300, 792, 1181 })
    {
        // The braces matter: with juce::File() this line would declare a function instead of a
        // dialog.
        VLConsoleLogModal console (juce::File {});
        console.setSize (width, 480);

        EXPECT_EQ (console.closeButton.getBounds(), juce::Rectangle<int> (10, 10, 46, 36)) << width;
        // The title starts 5 right of the button (10 + 46 + 5 = 61) and leaves the same 61 free on
        // the right. At width 300 it is 178 wide, so its centre is 61 + 89 = 150, half the width.
        // The odd width 1181 gives 61 + 529 = 590, which matches the integer division below.
        EXPECT_EQ (console.titleLabel.getBounds(), juce::Rectangle<int> (61, 10, width - 20 - 92 - 10, 36)) << width;
        EXPECT_EQ (console.titleLabel.getBounds().getCentreX(), width / 2) << width;
        EXPECT_EQ (console.textBox.getBounds(), juce::Rectangle<int> (10, 46, width - 20, 424)) << width;
    }
}

TEST_F (VLReportDialogsTest, theValidationTextListsTheFileTheXmlAndTheNumberedIssues)
{
    using Issue = VLPresetValidationReport::Issue;
    // The line has no check-mark sign: the embedded faces lack one and would draw a box.
    const juce::String passed ("Validation passed. No issues were found.");

    // The passed line depends only on the list of issues: the "no path" row has invalid XML and
    // still gets it. Issues keep the report's order and are numbered from 1 whatever their
    // severity. Severity 2 is labelled as a warning but adds to neither count.
    const struct { const char* name; VLPresetValidationReport report; juce::String text; } table[] = {
        { "no path", makeReport ({}, false, {}),
          "Preset file: (none)\nXML: INVALID\nErrors: 0\nWarnings: 0\n\n" + passed },
        { "invalid xml", makeReport ("/p/Broken.vlpreset", false, { Issue { 0, "The file is not valid XML." } }),
          "Preset file: /p/Broken.vlpreset\nXML: INVALID\nErrors: 1\nWarnings: 0\n\n1. [ERROR] The file is not valid XML.\n" },
        { "errors and warnings",
          makeReport ("/p/Piano.vlpreset", true, { Issue { 1, "Path case differs: Samples/c4.wav" },
                                                  Issue { 0, "Missing sample: Samples/D4.wav" },
                                                  Issue { 1, "Unused sample folder" } }),
          "Preset file: /p/Piano.vlpreset\nXML: VALID\nErrors: 1\nWarnings: 2\n\n"
          "1. [WARNING] Path case differs: Samples/c4.wav\n2. [ERROR] Missing sample: Samples/D4.wav\n3. [WARNING] Unused sample folder\n" },
        { "severity 2", makeReport ("/p/Odd.vlpreset", true, { Issue { 2, "An odd note" } }),
          "Preset file: /p/Odd.vlpreset\nXML: VALID\nErrors: 0\nWarnings: 0\n\n1. [WARNING] An odd note\n" },
        { "no issues", makeReport ("/p/Clean.vlpreset", true, {}),
          "Preset file: /p/Clean.vlpreset\nXML: VALID\nErrors: 0\nWarnings: 0\n\n" + passed },
    };

    for (const auto& entry : table)
    {
        EXPECT_EQ (VLValidatePresetModal::reportText (entry.report), entry.text) << entry.name;

        VLValidatePresetModal dialog (entry.report);
        EXPECT_EQ (dialog.textBox.getText(), entry.text) << entry.name;
        EXPECT_EQ (dialog.titleLabel.getText(), "PRESET VALIDATION");
        EXPECT_TRUE (dialog.textBox.isReadOnly());

        // Drawn in the program's own face, which has every character of it.
        const auto font = dialog.textBox.getFont();
        // Compares the typeface object itself, so a system font of a similar look would not pass.
        EXPECT_EQ (font.getTypefacePtr(), VLFontLibrary::getInstance()->regularTypeface) << entry.name;
        EXPECT_EQ (charactersWithoutGlyph (font, dialog.textBox.getText()), juce::String()) << entry.name;
    }
}

TEST_F (VLReportDialogsTest, theProbeFindsACharacterTheEmbeddedFaceLacks)
{
    // The check-mark sign once began the passed line; the probe above would have caught it.
    const auto font = VLFontLibrary::getFont (VLFontLibrary::regular);
    // The three escaped bytes are one character, U+2705. The probe must return just that character
    // and leave out the letters and the space, which the face has.
    EXPECT_EQ (charactersWithoutGlyph (font, juce::String::fromUTF8 ("\xe2\x9c\x85 Validation")), juce::String::fromUTF8 ("\xe2\x9c\x85"));
    EXPECT_EQ (charactersWithoutGlyph (font, "Validation passed."), juce::String());
}

TEST_F (VLReportDialogsTest, theCloseButtonDismissesTheDialogThroughItsManager)
{
    EditorStandIn editor;
    auto below = spy ("below");
    auto console = std::make_shared<VLConsoleLogModal> (juce::File {});
    editor.manager.showModal (below, 300, 200, false);
    // Stacked on the first dialog, so that closing the console must bring back exactly the one
    // below.
    editor.manager.showModal (console, 792, 480, true);

    TestWindow window (editor);
    window.clickOn (console->closeButton);
    EXPECT_EQ (shown (editor.manager), (std::vector<VLModal*> { below.get() }));

    // A click on a dismissed dialog's button does nothing.
    console->closeButton.triggerClick();
    // The test's shared pointer keeps the console alive after its dismissal, so its button can
    // still be pressed. The click is delivered by the message queue and has to be waited for; if
    // it acted again, the dialog below could be lost.
    vltest::pumpMessagesFor (20);
    EXPECT_EQ (shown (editor.manager), (std::vector<VLModal*> { below.get() }));
}
