/*
 * Checks the dialog that asks for the sample library folder, from the message it shows to the
 * choice it hands on. Each test that chooses installs a scripted chooser in place of the
 * program's, sets its answer, presses the dialog's button and then reads two records: the requests
 * the chooser received and the path and URL pairs the dialog's callback stored. The answer must be
 * set before the press, and a click triggered in code takes effect only once the message queue has
 * been pumped.
 */
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"

#include "foundation/files/VLFolders.h"

#include "../modals/VLModalTestSupport.h"
#include "VLScriptedChooser.h"

#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
struct StoredDirectory
{
    juce::String path, url;
};

class VLLibraryLocationModalTest : public VLModalTest
{
protected:
    ScriptedChooser chooser;
    // Declared after the chooser it refers to: members are destroyed in reverse order, so the
    // installation ends before the chooser goes.
    VLChooser::ScopedInstall installed { chooser };
    std::vector<StoredDirectory> stored;

    // The callback captures the fixture, so a dialog made here must not be used after the test has
    // ended.
    std::shared_ptr<VLSpecifySampleLibraryLocationModal> makeDialog (int status = 3, bool welcome = false)
    {
        return std::make_shared<VLSpecifySampleLibraryLocationModal> (
            status, [this] (const juce::String& path, const juce::String& url) { stored.push_back ({ path, url }); }, welcome);
    }
};
} // namespace

TEST_F (VLLibraryLocationModalTest, saysWhyItAsksForEachFolderStatus)
{
    const juce::String neverChosen ("Before you can start using Vellichordium, you must choose a location for your instrument library.");
    // Statuses 1 and 2 have messages of their own; 0, 3 and the out-of-range -1 share the
    // first-time message.
    const struct { int status; juce::String message; } table[] = {
        { 0, neverChosen },
        { 1, "The bookmark pointing to your instrument library has expired, please re-select the folder containing your instrument library." },
        { 2, "The currently selected location for your instrument library does not exist. Please choose a new location for your instrument library." },
        { 3, neverChosen },
        { -1, neverChosen },
    };

    for (const auto& entry : table)
        EXPECT_EQ (makeDialog (entry.status)->messageLabel.getText(), entry.message) << "status " << entry.status;

    EXPECT_EQ (makeDialog (3, true)->titleLabel.getText(), "WELCOME - STEP 2/2");
    EXPECT_EQ (makeDialog (3, false)->titleLabel.getText(), "LIBRARY LOCATION");

    auto dialog = makeDialog();
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());
    EXPECT_FLOAT_EQ (dialog->titleLabel.getFont().getHeight(), 25.0f);
    dialog->setSize (320, 240);
    EXPECT_EQ (dialog->titleLabel.getBounds(), juce::Rectangle<int> (10, 10, 300, 25));
    EXPECT_EQ (dialog->messageLabel.getBounds(), juce::Rectangle<int> (10, 25, 300, 140));
    // The button is centred: (320 - 200) / 2 = 60. The label boxes overlap on purpose of these
    // numbers: the title ends at 35 while the message starts at 25, and the message ends at 165
    // while the button starts at 155.
    EXPECT_EQ (dialog->chooseButton.getBounds(), juce::Rectangle<int> (60, 155, 200, 30));
}

TEST_F (VLLibraryLocationModalTest, aChosenFolderGoesToTheFileManagerAndClosesTheDialog)
{
    EditorStandIn editor;
    auto dialog = makeDialog();
    editor.manager.showModal (dialog, 320, 240, false);

    vltest::ScopedTempFolder folder;
    chooser.answer = { juce::URL (folder.getFolder()) };
    TestWindow window (editor);
    window.clickOn (dialog->chooseButton);

    ASSERT_EQ (chooser.requests.size(), 1);
    const auto& request = chooser.requests[0];
    EXPECT_EQ (request.title, "Select your instrument library location...");
    EXPECT_EQ (request.initialLocation, getUserDataFolder().getChildFile ("Sample Libraries"));
    EXPECT_EQ (request.filePatterns, "*");
    EXPECT_TRUE (request.useNativeDialog);
    // The dialog passes itself as the parent, not the editor or its manager.
    EXPECT_EQ (request.parent, dialog.get());
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);

    ASSERT_EQ (stored.size(), 1u);
    EXPECT_EQ (stored[0].path, folder.getFolder().getFullPathName());
    // The URL is stored without its parameters, which is what false asks of toString.
    EXPECT_EQ (stored[0].url, juce::URL (folder.getFolder()).toString (false));
    EXPECT_TRUE (shown (editor.manager).empty());
    EXPECT_TRUE (dialog->dismissed);
}

TEST_F (VLLibraryLocationModalTest, aCancelledOrEmptyChoiceChangesNothingAndKeepsTheDialog)
{
    EditorStandIn editor;
    auto dialog = makeDialog();
    editor.manager.showModal (dialog, 320, 240, false);

    // Two ways to choose nothing: no result at all, and one result that is an empty URL. Both go
    // to the same dialog, so the second press also shows that its button still works after the
    // first.
    for (const auto& answer : { juce::Array<juce::URL>(), juce::Array<juce::URL> { juce::URL() } })
    {
        chooser.answer = answer;
        dialog->chooseButton.triggerClick();
        vltest::pumpMessagesFor (20);
    }

    EXPECT_EQ (chooser.requests.size(), 2);
    EXPECT_TRUE (stored.empty());
    EXPECT_EQ (shown (editor.manager), (std::vector<VLModal*> { dialog.get() }));

    // A click outside closes it without choosing.
    TestWindow window (editor);
    window.click ({ 3.0f, 3.0f });
    EXPECT_TRUE (shown (editor.manager).empty());
    EXPECT_TRUE (stored.empty());
}

TEST_F (VLLibraryLocationModalTest, aDialogShownWithoutAManagerStoresTheFolderAndStaysOpen)
{
    auto dialog = makeDialog (2);
    vltest::ScopedTempFolder folder;
    chooser.answer = { juce::URL (folder.getFolder()) };

    dialog->chooseButton.triggerClick();
    vltest::pumpMessagesFor (20);

    EXPECT_EQ (stored.size(), 1u);
    // With no manager to close it, the dialog still hands the folder on but is not marked as
    // dismissed.
    EXPECT_FALSE (dialog->dismissed);
}
