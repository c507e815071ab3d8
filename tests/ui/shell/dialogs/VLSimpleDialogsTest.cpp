#include "ui/shell/dialogs/VLAboutBoxModal.h"
#include "ui/shell/dialogs/VLCodeViewerModal.h"
#include "ui/shell/dialogs/VLConsoleLogModal.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/dialogs/VLValidatePresetModal.h"
#include "ui/shell/dialogs/VLWelcomeModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"

#include "../modals/VLModalTestSupport.h"

#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <algorithm>

using namespace vltest::ui;

namespace
{
using VLSimpleDialogsTest = VLModalTest;
using Answers = std::vector<std::pair<bool, juce::String>>;

juce::KeyPress returnKey()  { return juce::KeyPress (juce::KeyPress::returnKey); }
juce::KeyPress escapeKey()  { return juce::KeyPress (juce::KeyPress::escapeKey); }
} // namespace

TEST_F (VLSimpleDialogsTest, eachYesNoClickGivesExactlyOneAnswerAndClosesTheQuestion)
{
    // Each answer gets its own editor and question, since a question is used up by its first
    // click.
    for (const bool first : { true, false })
    {
        EditorStandIn editor;
        std::vector<bool> answers;
        editor.manager.showYesNo ("Replace the file?", "Replace", "Keep",
                                  [&answers] (bool yes) { answers.push_back (yes); }, 320, 150, false);
        // Kept until the end of the round, because the question is still read and clicked after
        // the manager has let it go.
        auto question = editor.manager.getCurrentQuestion();
        ASSERT_NE (question, nullptr);
        EXPECT_FALSE (question->dismissesOnOutsideClick());
        EXPECT_EQ (question->firstButton.getButtonText(), "Replace");
        EXPECT_EQ (question->secondButton.getButtonText(), "Keep");

        TestWindow window (editor);
        auto& button = first ? question->firstButton : question->secondButton;
        window.clickOn (button);
        // Compares the whole list, so a second call of the callback would fail here as well as a
        // wrong answer.
        EXPECT_EQ (answers, std::vector<bool> { first });
        EXPECT_TRUE (shown (editor.manager).empty());
        EXPECT_TRUE (question->dismissed);

        // The kept question, clicked again, answers nothing more.
        button.triggerClick();
        vltest::pumpMessagesFor (20);
        EXPECT_EQ (answers.size(), 1u);
    }
}

TEST_F (VLSimpleDialogsTest, theQuestionsButtonsAre80By30TenApartCentredUnderIt)
{
    VLYesNoModal question ("Q", "Yes", "No", [] (bool) {});
    question.setSize (320, 150);

    EXPECT_EQ (question.questionLabel.getBounds(), juce::Rectangle<int> (10, 10, 300, 100));
    // The pair is 80 + 10 + 80 = 170 wide, so it starts at (320 - 170) / 2 = 75 and the second
    // button at 75 + 90 = 165. Both end 10 above the lower edge: 110 + 30 = 140 of 150.
    EXPECT_EQ (question.firstButton.getBounds(), juce::Rectangle<int> (75, 110, 80, 30));
    EXPECT_EQ (question.secondButton.getBounds(), juce::Rectangle<int> (165, 110, 80, 30));
}

TEST_F (VLSimpleDialogsTest, textEntryReturnAndOkGiveTheTextAndCancelGivesNothing)
{
    // Each row ends the same typed entry in a different way. Cancel must give an empty text even
    // though the field holds "My Preset 2" at that moment.
    const struct { const char* name; std::function<void (TestWindow&, VLSimpleTextboxModal&)> act; bool ok; juce::String text; } cases[] = {
        { "return", [] (TestWindow& w, VLSimpleTextboxModal&) { w.pressKey (returnKey()); }, true, "My Preset 2" },
        { "ok", [] (TestWindow& w, VLSimpleTextboxModal& d) { w.clickOn (d.okButton); }, true, "My Preset 2" },
        { "cancel", [] (TestWindow& w, VLSimpleTextboxModal& d) { w.clickOn (d.cancelButton); }, false, "" },
    };

    for (const auto& c : cases)
    {
        EditorStandIn editor;
        Answers answers;
        auto entry = std::make_shared<VLSimpleTextboxModal> ("Save preset as", "Name", "My Preset",
                                                             [&answers] (bool ok, juce::String text) { answers.push_back ({ ok, text }); });
        // The window exists before the dialog is shown, so that the text field can take the
        // keyboard focus as soon as it appears.
        TestWindow window (editor);
        editor.manager.showModal (entry, 300, 110, false);
        ASSERT_TRUE (entry->textField.hasKeyboardFocus (false)) << c.name;

        // The initial text's change message arrives through the queue (and would set that text
        // again): let it arrive before the user types, as it does in the program.
        vltest::pumpMessagesFor (30);

        // The leading space shows where the caret stands: typed at the end, it turns "My Preset"
        // into "My Preset 2"; with the text selected or the caret at the start the result would
        // differ.
        window.typeText (" 2");
        EXPECT_EQ (entry->textField.getText(), "My Preset 2");
        c.act (window, *entry);

        // JUCE reports Return from a text field through the message queue.
        vltest::pumpMessagesUntil ([&answers] { return ! answers.empty(); }, 2000);

        EXPECT_EQ (answers, (Answers { { c.ok, c.text } })) << c.name;
        EXPECT_TRUE (shown (editor.manager).empty()) << c.name;
    }
}

TEST_F (VLSimpleDialogsTest, escapeInTheTextFieldDoesNothingAndEmptyTextsLeaveTheFieldPlain)
{
    EditorStandIn editor;
    Answers answers;
    auto entry = std::make_shared<VLSimpleTextboxModal> ("Rename", "", "", [&answers] (bool ok, juce::String text) { answers.push_back ({ ok, text }); });
    TestWindow window (editor);
    editor.manager.showModal (entry, 300, 110, false);
    // Escape goes to whatever has the focus, so the test must not go on until the field has it;
    // otherwise the unchanged state below would prove nothing.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&entry] { return entry->textField.hasKeyboardFocus (false); }));

    window.pressKey (escapeKey());
    EXPECT_TRUE (answers.empty());
    EXPECT_EQ (shown (editor.manager).size(), 1u);
    EXPECT_TRUE (entry->textField.getText().isEmpty());
    EXPECT_TRUE (entry->textField.getTextToShowWhenEmpty().isEmpty());

    VLSimpleTextboxModal withPlaceholder ("Rename", "New name", "", [] (bool, juce::String) {});
    EXPECT_EQ (withPlaceholder.textField.getTextToShowWhenEmpty(), "New name");

    entry->setSize (300, 110);
    // The title box runs from 7 to 40 and so reaches 5 into the field, which starts at 35.
    EXPECT_EQ (entry->titleLabel.getBounds(), juce::Rectangle<int> (7, 7, 286, 33));
    EXPECT_EQ (entry->textField.getBounds(), juce::Rectangle<int> (10, 35, 280, 28));
    // The buttons are set from the right: Cancel ends at 210 + 80 = 290, 10 from the edge, and OK
    // ends at 200, 10 before Cancel.
    EXPECT_EQ (entry->okButton.getBounds(), juce::Rectangle<int> (120, 70, 80, 30));
    EXPECT_EQ (entry->cancelButton.getBounds(), juce::Rectangle<int> (210, 70, 80, 30));
}

TEST_F (VLSimpleDialogsTest, aMessageButtonRunsOnlyItsActionAndAnEmptyActionIsRefused)
{
    EditorStandIn editor;
    int presses = 0;
    // The action only counts. The button does not close the dialog by itself, so an action that
    // should close it has to do so.
    auto message = std::make_shared<VLSimpleMessageModal> ("Stays open", "Press", [&presses] { ++presses; });
    editor.manager.showModal (message, 320, 150, false);

    TestWindow window (editor);
    window.clickOn (message->button);
    window.clickOn (message->button);
    EXPECT_EQ (presses, 2);
    EXPECT_EQ (shown (editor.manager).size(), 1u);

    // Dismissed, its button does nothing.
    editor.manager.dismissModal (message.get());
    message->button.triggerClick();
    vltest::pumpMessagesFor (20);
    EXPECT_EQ (presses, 2);

    // Started before the dialog is built, because the refusal is logged by the constructor.
    vltest::LogCapture capture;
    VLSimpleMessageModal refused ("No action", "OK", {});
    EXPECT_EQ (capture.count ("VLSimpleMessageModal(): should never happen: no action for the button \"OK\"; the button does nothing."), 1);
    // No assertion follows: calling an empty std::function would throw, so getting past the click
    // is the check.
    refused.button.triggerClick();
    vltest::pumpMessagesFor (20);
}

TEST_F (VLSimpleDialogsTest, theWelcomeDialogOpensTheLoginDialogHoweverItCloses)
{
    // The three ways are the dialog's own button, the manager closing this one dialog, and the
    // manager closing all. The login dialog must follow even the last, so it has to be shown after
    // the others are cleared and not be swept away with them.
    const struct { const char* name; std::function<void (VLModalManager&, VLWelcomeModal&)> close; } ways[] = {
        { "next", [] (VLModalManager&, VLWelcomeModal& w) { w.nextButton.triggerClick(); } },
        { "dismissModal", [] (VLModalManager& m, VLWelcomeModal& w) { m.dismissModal (&w); } },
        { "dismissAll", [] (VLModalManager& m, VLWelcomeModal&) { m.dismissAll(); } },
    };

    for (const auto& way : ways)
    {
        EditorStandIn editor;
        auto login = spy ("login");
        // The factory returns the same object each time, which lets the check below compare
        // pointers.
        auto welcome = std::make_shared<VLWelcomeModal> ([login] { return login; });
        editor.manager.showModal (welcome, 320, 300, false);
        EXPECT_EQ (welcome->textLabel.getText(), VLWelcomeModal::welcomeText);

        way.close (editor.manager, *welcome);
        vltest::pumpMessagesFor (20);

        EXPECT_EQ (shown (editor.manager), (std::vector<VLModal*> { login.get() })) << way.name;
        EXPECT_TRUE (editor.manager.isVisible()) << way.name;
        EXPECT_EQ (login->getBounds().getWidth(), 400);
    }

    // The text as written: an en dash after "samples", a hyphen after "paid".
    EXPECT_TRUE (VLWelcomeModal::welcomeText.contains (juce::String::fromUTF8 ("samples \xe2\x80\x93 both free and paid - with")));
}

TEST_F (VLSimpleDialogsTest, theXmlViewerShowsThePresetReadOnlyAndClosesOnF11OrEscape)
{
    // Built once and used in both rounds, so the viewer must leave the element unchanged for the
    // second one to see the same text.
    juce::XmlElement preset ("Vellichordium");
    preset.setAttribute ("name", "Small");
    preset.createNewChildElement ("groups")->createNewChildElement ("group")->setAttribute ("volume", 0.5);

    for (const auto& key : { juce::KeyPress (juce::KeyPress::F11Key), escapeKey() })
    {
        EditorStandIn editor;
        auto viewer = std::make_shared<VLCodeViewerModal> (&preset);
        TestWindow window (editor);
        editor.manager.showModal (viewer, 772, 460, false);

        const auto text = viewer->document.getAllContent();
        EXPECT_EQ (text, VLCodeViewerModal::presetText (&preset));
        // The declaration is followed by an empty line, and the line ends are "\r\n" in the
        // document too, unlike in the console's text box.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vellichordium name=\"Small\">"));
        EXPECT_TRUE (viewer->codeEditor.isReadOnly());

        // Typing into the code changes nothing.
        ASSERT_TRUE (window.focus (viewer->codeEditor));
        window.typeText ("abc");
        window.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
        EXPECT_EQ (viewer->document.getAllContent(), text);
        EXPECT_EQ (shown (editor.manager).size(), 1u);

        // A true result means that the key was used. It is pressed while the code editor has the
        // focus, so the dialog must get F11 and Escape although a child component receives them
        // first.
        EXPECT_TRUE (window.pressKey (key));
        EXPECT_TRUE (shown (editor.manager).empty());
        EXPECT_TRUE (viewer->dismissesOnOutsideClick());
    }
}

TEST_F (VLSimpleDialogsTest, theXmlViewerWithoutAPresetShowsAnEmptyDocumentInItsColours)
{
    // A null preset is allowed and gives an empty document.
    VLCodeViewerModal viewer (nullptr);
    EXPECT_TRUE (viewer.document.getAllContent().isEmpty());
    EXPECT_EQ (viewer.codeEditor.findColour (juce::CodeEditorComponent::backgroundColourId).getARGB(), 0xff3c3c3cu);
    EXPECT_EQ (viewer.codeEditor.findColour (juce::CodeEditorComponent::lineNumberBackgroundId).getARGB(), 0xffd3d3d3u);

    const auto scheme = viewer.codeEditor.getColourScheme();
    const struct { const char* type; juce::uint32 argb; } table[] = {
        { "Error", 0xffe60000 }, { "Comment", 0xff72d20c }, { "Keyword", 0xffee6f6f }, { "Operator", 0xffc4eb19 },
        { "Identifier", 0xffcfcfcf }, { "Integer", 0xff42c8c4 }, { "Float", 0xff885500 }, { "String", 0xffbc45dd },
        { "Bracket", 0xff058202 }, { "Punctuation", 0xffcfbeff }, { "Preprocessor Text", 0xfff8f631 },
    };

    // The table's names are all different, so equal sizes together with a match for each row mean
    // that the scheme holds exactly these types.
    ASSERT_EQ (scheme.types.size(), (int) std::size (table));
    for (const auto& entry : table)
    {
        const auto found = std::find_if (scheme.types.begin(), scheme.types.end(),
                                         [&] (const auto& type) { return type.name == entry.type; });
        ASSERT_NE (found, scheme.types.end()) << entry.type;
        EXPECT_EQ (found->colour.getARGB(), entry.argb) << entry.type;
    }

    // The editor colours a token by its type's number: each of the tokeniser's types gets its own colour.
    // The tokeniser's own scheme lists its types in the order of their numbers.
    const auto tokenTypes = juce::XmlTokeniser().getDefaultColourScheme().types;

    // Goes from the number to the tokeniser's name for it, and from that name to the expected
    // colour. A scheme with the right names and colours in another order passes the loop above but
    // fails here.
    for (int type = 0; type < tokenTypes.size(); ++type)
    {
        const auto& name = tokenTypes[type].name;
        const auto entry = std::find_if (std::begin (table), std::end (table), [&] (const auto& e) { return name == e.type; });
        ASSERT_NE (entry, std::end (table)) << name;
        EXPECT_EQ (viewer.codeEditor.getColourForTokenType (type).getARGB(), entry->argb) << name;
    }

    viewer.setSize (700, 400);
    EXPECT_EQ (viewer.closeButton.getBounds(), juce::Rectangle<int> (7, 7, 46, 36));
    // The title is 200 wide and centred in the dialog: (700 - 200) / 2 = 250.
    EXPECT_EQ (viewer.titleLabel.getBounds(), juce::Rectangle<int> (250, 7, 200, 36));
    // The code takes what is left inside a margin of 7: 700 - 14 = 686 wide and 400 - 50 - 7 = 343
    // high.
    EXPECT_EQ (viewer.codeEditor.getBounds(), juce::Rectangle<int> (7, 50, 686, 343));
}

TEST_F (VLSimpleDialogsTest, theXmlHeaderLineIsDrawnInTheHeaderColourNotTheBracketGreen)
{
    juce::XmlElement preset ("Vellichordium");
    preset.setAttribute ("name", "Small");

    EditorStandIn editor;
    auto viewer = std::make_shared<VLCodeViewerModal> (&preset);
    TestWindow window (editor);
    editor.manager.showModal (viewer, 772, 460, false);

    // The viewer is rendered by itself, not the editor around it, so the bounds of its children
    // are positions in this picture.
    const auto picture = renderComponent (*viewer);
    saveScreenshot (picture, "dialogs", "xml-viewer-header-line");

    // The first line of the code, right of the line numbers.
    const auto editorArea = viewer->codeEditor.getBounds();
    const auto lineHeight = viewer->codeEditor.getLineHeight();
    // Starts 60 in, to keep the line numbers out of the count, and is one line high, so that the
    // preset's own brackets further down are not counted.
    const juce::Rectangle<int> firstLine (editorArea.getX() + 60, editorArea.getY(), 400, lineHeight);

    // Builds a pixel test for a colour by turning differsFrom round, with a tolerance of 40
    // because smoothed glyph edges seldom have the exact colour.
    const auto near = [] (juce::uint32 argb)
    {
        return [argb] (juce::Colour c) { return ! differsFrom (juce::Colour (argb), 40) (c); };
    };

    // A lower bound is enough for the header colour, since the number of pixels depends on how the
    // glyphs are drawn. The bracket colour must be absent altogether, even from the header's own
    // angle brackets.
    EXPECT_GT (countPixels (picture, firstLine, near (0xfff8f631)), 50);   // "Preprocessor Text"
    EXPECT_EQ (countPixels (picture, firstLine, near (0xff058202)), 0);    // "Bracket"
}

TEST_F (VLSimpleDialogsTest, theDialogsSayWhenTheyAreDestroyed)
{
    // Each function builds a dialog on its stack and drops it on return, so the destructor has run
    // before the count. The lines are matched as written: the code viewer's says VLCodeViewModal,
    // which is not its class name.
    const struct { const char* line; std::function<void()> makeAndDrop; } table[] = {
        { "VLSimpleMessageModal got destroyed", [] { VLSimpleMessageModal d ("m", "OK", [] {}); } },
        { "VLYesNoModal got destroyed", [] { VLYesNoModal d ("q", "Yes", "No", [] (bool) {}); } },
        { "VLSimpleTextboxModal got destroyed", [] { VLSimpleTextboxModal d ("t", "", "", [] (bool, juce::String) {}); } },
        { "VLCodeViewModal got destroyed", [] { VLCodeViewerModal d (nullptr); } },
        { "VLSpecifySampleLibraryLocationModal got destroyed", [] { VLSpecifySampleLibraryLocationModal d (0, {}, false); } },
    };

    for (const auto& entry : table)
    {
        // A new capture for each row, at debug level, keeps one dialog's line out of the next
        // one's count.
        vltest::LogCapture capture (VLLogger::debugLevel);
        entry.makeAndDrop();
        EXPECT_EQ (capture.count (entry.line), 1) << entry.line;
    }

    // The welcome, console, validation and about dialogs say nothing.
    vltest::LogCapture capture (VLLogger::debugLevel);
    { VLWelcomeModal welcome ([] { return nullptr; }); }
    { VLConsoleLogModal console (juce::File {}); }
    { VLValidatePresetModal validation ({}); }
    { VLAboutBoxModal about; }
    // The inner braces above end each dialog before this line, so their destructors have had the
    // chance to log. On failure the unexpected messages are printed.
    EXPECT_TRUE (capture.getNewMessages().isEmpty()) << capture.getNewMessages().joinIntoString (" | ");
}

TEST_F (VLSimpleDialogsTest, theAboutDialogShowsTheVersionAndGivesTheCreditLineTheRest)
{
    VLAboutBoxModal about;
    // The number is written out here and on the next line, so both have to change with the
    // program's version.
    EXPECT_EQ (VLAboutBoxModal::versionText(), "Version 1.23.5");
    EXPECT_EQ (about.versionLabel.getText(), "Version 1.23.5");
    EXPECT_EQ (about.nameLabel.getText(), "Vellichordium");
    EXPECT_FLOAT_EQ (about.nameLabel.getFont().getHeight(), 40.0f);
    EXPECT_TRUE (about.dismissesOnOutsideClick());

    about.setSize (300, 190);
    EXPECT_EQ (about.nameLabel.getBounds(), juce::Rectangle<int> (10, 10, 280, 40));
    EXPECT_EQ (about.versionLabel.getBounds(), juce::Rectangle<int> (10, 50, 280, 30));
    // The first two labels have fixed heights and the credit line gets the rest: 10 + 40 + 30 = 80
    // is its top, and 190 - 10 - 80 = 100 its height.
    EXPECT_EQ (about.creditLabel.getBounds(), juce::Rectangle<int> (10, 80, 280, 100));
}
