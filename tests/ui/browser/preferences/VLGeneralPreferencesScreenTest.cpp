/*
 * Drives the General page with clicks, typed text and scripted folder choosers, and checks that a
 * choice is stored at once, without waiting for the page to go. The fixture's constructor opens
 * the dialog, whose first tab is "General", so page() needs no tab click. A library folder is
 * checked in up to three places that have to agree: the stored setting, the processor's file
 * manager and the path editor. Refusals appear as message dialogs, which takeMessages() reads and
 * closes so that the next check starts without them.
 */
#include "ui/browser/preferences/VLGeneralPreferencesScreen.h"

#include "foundation/logging/VLLogger.h"
#include "ui/browser/preferences/VLPreferencesModal.h"
#include "ui/editor/plugin/VLPluginEditorFactory.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"
#include "ui/shell/choosers/VLChooser.h"

#include "support/VLFakeFileBrowser.h"
#include "support/VLScopedEnvironmentVariable.h"

#include "VLScriptedChooser.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

namespace
{
class VLGeneralPreferencesScreenTest : public VLSettingsScreenTest
{
protected:
    // gtest builds a new fixture for each test, so each one starts with its own freshly opened
    // dialog.
    VLGeneralPreferencesScreenTest()
    {
        editor.manager.showModal (std::make_shared<VLPreferencesModal> (processor), 650, 260, true);
        dialog = dynamic_cast<VLPreferencesModal*> (editor.manager.getShownModals().back());
    }

    // Looked up on each call, since the page belongs to the dialog and goes with it.
    VLGeneralPreferencesScreen& page() const
    {
        auto* general = dynamic_cast<VLGeneralPreferencesScreen*> (dialog->panel.getPage());
        EXPECT_NE (general, nullptr);
        return *general;
    }

    juce::StringArray takeMessages()
    {
        // The texts are taken first, because dismissing the messages removes them from the manager
        // that shownMessages() asks.
        const auto texts = shownMessages (editor.manager);

        for (auto* message : shownDialogs<VLSimpleMessageModal> (editor.manager))
            editor.manager.dismissModal (message);

        return texts;
    }

    // "(none)" stands for a setting that was never written, which keeps it apart from a stored
    // empty text.
    juce::String storedLibrary() const     { return storedSetting ("sampleLibraryDirectory").value_or ("(none)"); }

    static juce::File home()                { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    SettingsEditorStandIn editor { 812, 375 };
    VLPreferencesModal* dialog = nullptr;
    vltest::ScopedTempFolder temp;
};
} // namespace

TEST_F (VLGeneralPreferencesScreenTest, SetShowsWhileTheTypedFolderDiffersFromTheStoredOne)
{
    TestWindow window (editor);
    auto& general = page();

    EXPECT_EQ (general.pathEditor.getText(), processor.fileManager.sampleLibraryFolder.getFullPathName());
    EXPECT_EQ (general.libraryLabel.getText(), "Instruments Location ");
    EXPECT_FALSE (general.setButton.isVisible());
    // Measured while "Set" is hidden, as the base for the widths below.
    const auto fullWidth = general.pathEditor.getWidth();
    saveScreenshot (editor, "dialogs", "preferences-general");

    ASSERT_TRUE (window.focus (general.pathEditor));
    // With the caret at the end the "x" is appended, so the single backspace further down restores
    // exactly the stored path.
    general.pathEditor.moveCaretToEnd();
    window.typeText ("x");
    // A JUCE text editor reports changes through a posted message, so the button follows only once
    // messages are pumped.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return general.setButton.isVisible(); }, 2000));
    EXPECT_EQ (general.setButton.getWidth(), 40);
    // The editor gives up 50 pixels: 40 for the button and 10 for the gap beside it.
    EXPECT_EQ (general.pathEditor.getWidth(), fullWidth - 50);
    EXPECT_EQ (general.setButton.getRight() + 10, general.browseButton.getX());
    saveScreenshot (editor, "dialogs", "preferences-general-set");

    window.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! general.setButton.isVisible(); }, 2000));
    EXPECT_EQ (general.pathEditor.getWidth(), fullWidth);
    // Typing alone applies nothing: the path ending in "x" was never tried as a folder, so no
    // message came up.
    EXPECT_TRUE (takeMessages().isEmpty());
}

TEST_F (VLGeneralPreferencesScreenTest, OnlyAnExistingFolderIsStoredAndAsItWasTyped)
{
    TestWindow window (editor);
    auto& general = page();
    const auto missingMessage = juce::String (VLGeneralPreferencesScreen::missingFolderMessage);

    const auto plain = temp.getChildFile ("Libraries");
    // Quotes, a dollar name, spaces and an umlaut have to pass through untouched; $HOME in the
    // middle of a name is not a placeholder.
    const auto odd = temp.getChildFile ("My \"Libs\" $HOME 'x' Klänge");
    const auto underHome = home().getChildFile ("Instruments Here");
    // Exists, but is no folder, so existence alone must not be enough for a path to be accepted.
    const auto regularFile = temp.getChildFile ("not a folder.txt");

    for (const auto& folder : { plain, odd, underHome })
        ASSERT_TRUE (folder.createDirectory().wasOk());

    ASSERT_TRUE (regularFile.replaceWithText ("text"));

    struct Case
    {
        juce::String typed;
        juce::File folder;    // the folder the file manager takes; none when refused
        bool pressSet;        // else Return
    };

    // The cases run in order on one page, so a refused one has to leave what the last accepted one
    // stored. The fifth stores its text with "/../" in it, and the four refusals after it must
    // keep that text. Neighbouring accepted cases need different texts, as the wait after Return
    // ends when the stored text changes.
    const Case cases[] = {
        { plain.getFullPathName(), plain, false },
        { odd.getFullPathName(), odd, true },
        { "%USERPROFILE%/Instruments Here", underHome, false },
        { plain.getFullPathName() + "/", plain, true },
        { temp.getFolder().getFullPathName() + "/Libraries/../Libraries", plain, false },
        { temp.getChildFile ("Nowhere").getFullPathName(), {}, false },
        { regularFile.getFullPathName(), {}, true },
        { "", {}, true },
        { "%USERPROFILE%/Not Made", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed \"" + c.typed + "\"");
        const auto before = storedLibrary();
        const auto folderBefore = processor.fileManager.sampleLibraryFolder;

        // Setting the text without a notification leaves the "Set" button as it was, so
        // updateSetButton() is called by hand. It has to be visible before a case can click it.
        general.pathEditor.setText (c.typed, false);
        general.updateSetButton();

        if (c.pressSet)
        {
            window.clickOn (general.setButton);
        }
        else
        {
            // The editor hands Return on through a message of its own.
            ASSERT_TRUE (window.focus (general.pathEditor));
            window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
            // Either outcome ends the wait: a new stored text when the folder is taken, a message
            // when it is refused.
            ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return storedLibrary() != before || ! shownMessages (editor.manager).isEmpty(); }, 2000));
        }

        if (c.folder != juce::File())
        {
            // The setting keeps the typed form while the file manager gets the resolved folder.
            // "%USERPROFILE%/Instruments Here" is stored with its placeholder, but the manager
            // holds the real folder under the user's home. Likewise a trailing slash stays in the
            // setting only.
            EXPECT_EQ (storedLibrary(), c.typed);
            EXPECT_EQ (processor.fileManager.sampleLibraryFolder, c.folder);
            EXPECT_EQ (general.pathEditor.getText(), c.typed);
            EXPECT_TRUE (takeMessages().isEmpty());
        }
        else
        {
            EXPECT_EQ (storedLibrary(), before);
            EXPECT_EQ (processor.fileManager.sampleLibraryFolder, folderBefore);
            // A refusal throws the typed text away and puts the stored one back.
            EXPECT_EQ (general.pathEditor.getText(), general.storedLibraryText);
            EXPECT_EQ (takeMessages(), juce::StringArray (missingMessage));
        }

        // Hidden after both outcomes, since the editor then shows the stored text again.
        EXPECT_FALSE (general.setButton.isVisible());
    }

    // Without HOME the placeholder still names the user's own home folder, where nothing
    // of this name exists.
    const auto before = storedLibrary();
    vltest::ScopedEnvironmentVariable noHome ("HOME", nullptr);
    general.pathEditor.setText ("%USERPROFILE%/Not Made Either 7f3a", false);
    // Called directly, without Return or the button. Exactly one message is expected, and no
    // change to the setting.
    general.applyLibraryLocation();
    EXPECT_EQ (takeMessages(), juce::StringArray (missingMessage));
    EXPECT_EQ (storedLibrary(), before);
}

TEST_F (VLGeneralPreferencesScreenTest, BrowseStoresTheChosenFolderAndACancelChangesNothing)
{
    TestWindow window (editor);
    auto& general = page();
    ScriptedChooser chooser;
    VLChooser::ScopedInstall installed { chooser };
    // The chooser's answer is still empty for the first click, which the page has to treat as a
    // cancel.
    const auto before = storedLibrary();

    window.clickOn (general.browseButton);
    ASSERT_EQ (chooser.requests.size(), 1);
    EXPECT_EQ (chooser.requests[0].title, "Select your sample library location...");
    EXPECT_EQ (chooser.requests[0].initialLocation, juce::File());
    EXPECT_EQ (chooser.requests[0].filePatterns, "*");
    // Without canSelectFiles among the flags, only folders can be picked.
    EXPECT_EQ (chooser.requests[0].flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
    EXPECT_EQ (chooser.requests[0].parent, &general);
    EXPECT_EQ (storedLibrary(), before);

    const auto folder = temp.getChildFile ("Chosen Libraries");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    chooser.answer = { juce::URL (folder) };
    window.clickOn (general.browseButton);

    EXPECT_EQ (storedLibrary(), folder.getFullPathName());
    // The choice is stored twice, as a plain path and as a URL, and the two must name the same
    // folder.
    EXPECT_EQ (storedSetting ("sampleLibraryUrl").value_or (""), juce::URL (folder).toString (false));
    EXPECT_EQ (processor.fileManager.sampleLibraryFolder, folder);
    EXPECT_EQ (general.pathEditor.getText(), folder.getFullPathName());
    EXPECT_FALSE (general.setButton.isVisible());
}

TEST_F (VLGeneralPreferencesScreenTest, AFolderChosenAfterTheDialogClosedIsIgnored)
{
    /** Closes the dialog while it is open, as a host closing the editor would. */
    struct ClosingChooser : public VLChooser
    {
        juce::Array<juce::URL> choose (const Request&) override
        {
            // The dialog is dismissed while the page is still waiting inside its call to choose().
            // The answer then arrives for a page that is no longer shown, so the page has to find
            // out whether it is still there before it uses the answer.
            whileOpen();
            return answer;
        }

        std::function<void()> whileOpen;
        juce::Array<juce::URL> answer;
    };

    TestWindow window (editor);
    ClosingChooser chooser;
    VLChooser::ScopedInstall installed { chooser };
    // An existing folder, so the closed dialog is the only reason for not storing it.
    chooser.answer = { juce::URL (temp.getFolder()) };
    chooser.whileOpen = [this] { editor.manager.dismissModal (dialog); };
    const auto before = storedLibrary();

    window.clickOn (page().browseButton);

    EXPECT_TRUE (editor.manager.getShownModals().empty());
    EXPECT_EQ (storedLibrary(), before);
    EXPECT_NE (processor.fileManager.sampleLibraryFolder, temp.getFolder());
}

TEST_F (VLGeneralPreferencesScreenTest, UseDefaultStoresTheUserDataFoldersLibrariesWithoutMakingThem)
{
    TestWindow window (editor);
    auto& general = page();
    const auto folder = getUserDataFolder().getChildFile ("Sample Libraries");
    // Removed first, so that the last check can tell whether the click made the folder. Unlike a
    // typed path, the default is stored even though nothing exists there.
    folder.deleteRecursively();

    window.clickOn (general.useDefaultButton);

    EXPECT_EQ (storedLibrary(), folder.getFullPathName());
    EXPECT_EQ (storedSetting ("sampleLibraryUrl").value_or (""), juce::URL (folder).toString (false));
    EXPECT_EQ (general.pathEditor.getText(), folder.getFullPathName());
    EXPECT_FALSE (folder.exists());
}

TEST_F (VLGeneralPreferencesScreenTest, EachToggleIsStoredAtOnceAndActsFromTheNextBlockOrLine)
{
    TestWindow window (editor);
    auto& general = page();
    auto* logger = VLLogger::getInstance();

    // Detailed logging: the very next detail line is written, and no more once it is off.
    EXPECT_FALSE (general.loggingToggle.getToggleState());
    window.clickOn (general.loggingToggle);
    EXPECT_EQ (storedSetting ("detailedLoggingEnabled"), juce::String ("1"));
    logger->logDetail ("a detail while on");
    // Index 0 is the newest line.
    EXPECT_TRUE (logger->getRecentLines()[0].endsWith ("a detail while on"));
    window.clickOn (general.loggingToggle);
    EXPECT_EQ (storedSetting ("detailedLoggingEnabled"), juce::String ("0"));
    logger->logDetail ("a detail while off");
    EXPECT_FALSE (logger->getRecentLines()[0].endsWith ("a detail while off"));

    // MIDI output: the next block hands its MIDI on, or clears it.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);

    // The toggle starts off and is clicked once per round, so the list gives the state after each
    // click: on, then off.
    for (const auto enabled : { true, false })
    {
        window.clickOn (general.midiOutputToggle);
        EXPECT_EQ (general.midiOutputToggle.getToggleState(), enabled);
        EXPECT_EQ (storedSetting ("midiOutputEnabled"), juce::String (enabled ? "1" : "0"));

        juce::MidiBuffer midi;
        // The same buffer carries MIDI in and out. One controller event goes in at sample 3; one
        // event left means that it was handed on, none that it was cleared.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 3);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (midi.getNumEvents(), enabled ? 1 : 0) << (enabled ? "on" : "off");
    }

    // The keyboard switch without an open editor is stored all the same.
    EXPECT_TRUE (general.keyboardToggle.getToggleState());
    window.clickOn (general.keyboardToggle);
    EXPECT_EQ (storedSetting ("onscreenKeyboardShouldRespondToComputerKeyboard"), juce::String ("0"));
    // The processor keeps the value itself, so an editor opened later can take it from there.
    EXPECT_FALSE (processor.getOnscreenKeyboardShouldRespondToComputerKeyboard());
}

// Uses a processor with the real editor factory, because the keyboard lives in the plugin's own
// editor. The panel is shown by itself, without the dialog around it.
TEST_F (VLGeneralPreferencesScreenTest, TheOpenEditorsKeyboardFollowsTheKeyboardToggleAtOnce)
{
    VLAudioProcessor pluginProcessor (std::make_unique<VLPluginEditorFactory>());
    // The caller owns the created editor. Declared after the processor, it is destroyed before it,
    // as JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> opened (pluginProcessor.createEditorIfNeeded());
    auto* pluginEditor = dynamic_cast<VLAudioProcessorEditor*> (opened.get());
    ASSERT_NE (pluginEditor, nullptr);
    auto& keyboard = pluginEditor->getMainView().getKeyboard();

    VLPreferencesPanel panel (pluginProcessor, nullptr);
    panel.setSize (650, 260);
    auto* general = dynamic_cast<VLGeneralPreferencesScreen*> (panel.getPage());
    ASSERT_NE (general, nullptr);
    TestWindow window (panel);

    // The toggle starts on, so the first click turns it off. The third repeats the first change
    // after the switch has been back on.
    for (const auto respond : { false, true, false })
    {
        window.clickOn (general->keyboardToggle);
        EXPECT_EQ (keyboard.respondToComputerKeyboard, respond);
        EXPECT_EQ (pluginProcessor.getOnscreenKeyboardShouldRespondToComputerKeyboard(), respond);
    }
}

TEST_F (VLGeneralPreferencesScreenTest, OpenLogFolderOpensTheLogsFolderOrShowsItsNearestParent)
{
    // A log file of this test's own, in this test's folders.
    VLLogger::deleteInstance();
    // Fetched after the old instance was deleted, since a pointer to that one would be stale. The
    // new logger writes inside this test's folders.
    auto* logger = VLLogger::getInstance();
    logger->logError ("a line so the file opens");
    const auto logFolder = logger->getLogFile().getParentDirectory();
    ASSERT_TRUE (logFolder.isDirectory());

    TestWindow window (editor);
    auto& general = page();
    vltest::FakeFileBrowser browser;

    window.clickOn (general.openLogFolderButton);
    // Waits for the launch to be recorded, as it need not have happened by the time the click
    // returns.
    ASSERT_TRUE (browser.waitForStarts (1));
    EXPECT_EQ (browser.getStarts()[0], juce::StringArray (logFolder.getFullPathName()));

    ASSERT_TRUE (logFolder.deleteRecursively());
    window.clickOn (general.openLogFolderButton);
    ASSERT_TRUE (browser.waitForStarts (2));
    // With the logs folder gone, its direct parent is the nearest folder that still exists.
    EXPECT_EQ (browser.getStarts()[1], juce::StringArray (logFolder.getParentDirectory().getFullPathName()));

    // The next line goes to a new file, not the one whose folder went.
    VLLogger::deleteInstance();
}
