// The dialog that offers to locate a restored instrument's missing library: what it says,
// what its chooser asks, and what each answer opens.

#include "ui/browser/verify/VLFindMissingSampleLibraryModal.h"

#include "support/ui/VLScriptedChooser.h"

#include "VLVerifyDialogTestSupport.h"

namespace
{
// Puts the dialog on the fixture's overlay, answers its file chooser from a script and clicks its
// buttons through a window around the editor. A test sets the chooser's answer before it clicks,
// and a click with no answer set counts as cancelling.
class VLFindMissingSampleLibraryModalTest : public vltest::VerifyDialogTest
{
protected:
    // The caller gets shared ownership, so a test can still read the dialog's state, or press its
    // buttons, after the overlay has let it go.
    std::shared_ptr<VLFindMissingSampleLibraryModal> showFor (const juce::URL& libraryUrl)
    {
        auto dialog = std::make_shared<VLFindMissingSampleLibraryModal> (processor, libraryUrl);
        overlay.showModal (dialog, 320, 250, true);
        return dialog;
    }

    static bool anyStartsWith (const juce::StringArray& lines, const juce::String& start)
    {
        return LoadingRoadTest::countStartingWith (lines, start) > 0;
    }

    vltest::ui::ScriptedChooser chooser;
    // Refers to chooser, so it must stay declared after it: members are built in this order and
    // destroyed in reverse.
    VLChooser::ScopedInstall installedChooser { chooser };
    vltest::ui::TestWindow window { editor };
};

const juce::String messageStart ("Unable to find this sample library:\n");
const juce::String messageEnd ("\n\nDo you want to try to find it? If you do, we will do our best to preserve your instrument settings.");
} // namespace

TEST_F (VLFindMissingSampleLibraryModalTest, TheMessageShowsTheDecodedAddressAndTheChooserAsksForThatFileInItsFolder)
{
    struct Case { const char* address; const char* shown; const char* title; juce::File folder; };
    const Case cases[] =
    {
        { "file:///C:/Libraries/My%20Piano.vlbundle", "file:///C:/Libraries/My Piano.vlbundle", "Locate the file \"My Piano\"",
          juce::File ("/C:/Libraries") },
        // Written on another system: the name and folder still come after the last separator.
        { "file:///C:%5CLibraries%5CMy%20Piano.vlbundle", "file:///C:\\Libraries\\My Piano.vlbundle", "Locate the file \"My Piano\"",
          juce::File ("/C:\\Libraries") },
        { "file:///home/me/Strings", "file:///home/me/Strings", "Locate the file \"Strings\"", juce::File ("/home/me") },
        { "", "", "Locate the sample library", juce::File() },
        { "https://example.com/Lib.vlbundle?id=3", "https://example.com/Lib.vlbundle", "Locate the sample library", juce::File() },
    };

    for (const auto& c : cases)
    {
        // Requests pile up in the shared chooser, so they are cleared to make the count of one
        // hold for each case.
        chooser.requests.clear();
        auto dialog = showFor (juce::URL (c.address));
        EXPECT_EQ (dialog->messageLabel.getText(), messageStart + c.shown + messageEnd) << c.address;

        window.clickOn (dialog->locateButton);
        // Stops the test if nothing was asked, since the next line takes a reference to the first
        // request.
        ASSERT_EQ (chooser.requests.size(), 1) << c.address;
        const auto& request = chooser.requests.getReference (0);
        EXPECT_EQ (request.title, c.title) << c.address;
        EXPECT_EQ (request.initialLocation, c.folder) << c.address;
        EXPECT_EQ (request.filePatterns, "*.vlpreset;*.vllibrary;*.vlbundle;*.zip");
        EXPECT_TRUE (request.useNativeDialog);
        // The chooser hangs on the overlay and not on the dialog, which can be gone before the
        // chooser closes.
        EXPECT_EQ (request.parent, &overlay);

        // Cancelled: the dialog stays for another try.
        EXPECT_FALSE (dialog->dismissed) << c.address;
        // Clears the cancelled dialog away so that the next case starts with an empty overlay.
        overlay.dismissAll();
    }

    auto dialog = showFor (juce::URL ("file:///C:/Libraries/My%20Piano.vlbundle"));
    EXPECT_EQ (dialog->locateButton.getButtonText(), "Locate Sample Library");
    EXPECT_EQ (dialog->abortButton.getButtonText(), "Abort loading");
    vltest::ui::saveScreenshot (*dialog, "verify", "missing-library-my-piano");
}

TEST_F (VLFindMissingSampleLibraryModalTest, AbortClosesItAndLoadsNothing)
{
    loadWithMissingSample (VLLoadingProgress::originRestore, true);
    // Taken after the load, as the value that aborting must leave unchanged.
    const auto loaded = fileManager.getCurrentPresetUrl();
    vltest::LogCapture log;

    auto dialog = showFor (juce::URL (folder.getChildFile ("Gone.vlbundle")));
    window.clickOn (dialog->abortButton);

    EXPECT_TRUE (dialog->dismissed);
    EXPECT_TRUE (overlay.getShownModals().empty());
    EXPECT_TRUE (chooser.requests.isEmpty());
    EXPECT_EQ (fileManager.getCurrentPresetUrl(), loaded);
    EXPECT_FALSE (progress.loading);

    // A click that arrives after the dialog went asks for nothing.
    chooser.answerWith (writePreset ("Late", {}));
    dialog->locateButton.triggerClick();
    // triggerClick posts a message instead of calling the handler directly. The condition is never
    // met, so the loop runs its full 100 ms and the click has time to be delivered before the
    // check.
    vltest::pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_TRUE (chooser.requests.isEmpty());
}

// The three answers take different roads through the file manager: a preset loads, a bundle raises
// the install question and a missing archive gives an error message. The dialog must be dismissed
// after each, whatever came of the opening.
TEST_F (VLFindMissingSampleLibraryModalTest, AChosenFileOpensAskingToInstallAndKeepingTheSettingsThenTheDialogCloses)
{
    // The marker travels with the preset's settings, so its value later tells whose settings are
    // in place.
    loadWithMissingSample (VLLoadingProgress::originRestore, true, "marker='restored'");

    // A preset: the restored instrument stays as it was.
    chooser.answerWith (writePreset ("Chosen", { "other.wav" }, "marker='chosen'"));
    auto dialog = showFor (juce::URL (folder.getChildFile ("Gone.vlbundle")));
    window.clickOn (dialog->locateButton);
    // Loading goes on after the click returns, so the marker is read only once it has settled. The
    // chosen preset carries 'chosen'; finding 'restored' means that its samples were opened under
    // the old settings.
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_TRUE (dialog->dismissed);
    EXPECT_EQ (processor.parameterTree.state.getProperty ("marker").toString(), "restored");

    // A bundle outside the library folder: the user is asked whether to install it.
    const auto bundle = folder.getChildFile ("Elsewhere.vlbundle");
    ASSERT_TRUE (bundle.createDirectory());
    chooser.answerWith (bundle);
    vltest::LogCapture bundleLog;
    dialog = showFor (juce::URL (folder.getChildFile ("Gone.vlbundle")));
    window.clickOn (dialog->locateButton);
    EXPECT_TRUE (anyStartsWith (bundleLog.getNewMessages(), "[Yes/No Question] Would you like to install this preset"));
    EXPECT_TRUE (dialog->dismissed);

    // An archive that is not there: the file manager says so, and the dialog goes all the same.
    chooser.answerWith (folder.getChildFile ("Lost.vllibrary"));
    vltest::LogCapture archiveLog;
    dialog = showFor (juce::URL (folder.getChildFile ("Gone.vlbundle")));
    window.clickOn (dialog->locateButton);
    EXPECT_TRUE (anyStartsWith (archiveLog.getNewMessages(), "[Message] Unable to open the library Lost.vllibrary"));
    EXPECT_TRUE (dialog->dismissed);
    EXPECT_TRUE (overlay.getShownModals().empty());
}

TEST_F (VLFindMissingSampleLibraryModalTest, ADialogClosedWhileItsChooserIsOpenStillOpensTheChosenFile)
{
    chooser.answerWith (folder.getChildFile ("Lost.vllibrary"));
    auto dialog = showFor (juce::URL (folder.getChildFile ("Gone.vlbundle")));
    // Runs while the chooser is up. Both steps are needed to destroy the dialog: dismissAll drops
    // the overlay's share and reset drops the one held by the test.
    chooser.whileOpen = [&] { overlay.dismissAll(); dialog.reset(); };
    vltest::LogCapture log;

    // Set up before the click, because the shared pointer is emptied during it. A SafePointer
    // becomes null when its component is deleted, without keeping it alive.
    const juce::Component::SafePointer<VLFindMissingSampleLibraryModal> watched (dialog.get());
    window.clickOn (dialog->locateButton);

    // Shows that the dialog was truly destroyed, so the message checked next came from a handler
    // that did not need it.
    EXPECT_EQ (watched, nullptr);
    EXPECT_TRUE (anyStartsWith (log.getNewMessages(), "[Message] Unable to open the library Lost.vllibrary"));
    EXPECT_TRUE (overlay.getShownModals().empty());
}
