// The dialogs the file manager's check of a loaded preset brings up in the open editor: a
// preset asking for a newer version first, then a restored instrument's missing library.

#include "VLEditorTestFixture.h"

#include "ui/browser/loading/VLSampleLoadingModal.h"
#include "ui/browser/verify/VLFindMissingSampleLibraryModal.h"
#include "ui/browser/verify/VLMinVersionModal.h"

namespace
{
class VLVerifyPresetDialogsTest : public VLEditorTest
{
protected:
    /** Loads a preset of one missing sample and waits until its run has ended. */
    void loadLostPreset (int origin, const juce::String& minVersion)
    {
        const auto preset = folder.getChildFile ("Lost.vlpreset");
        preset.replaceWithText ("<Vellichordium minVersion='" + minVersion
                                + "'><groups><group><sample path='gone.wav' loNote='0' hiNote='0' rootNote='60'/></group></groups></Vellichordium>");

        auto& fileManager = processor->fileManager;
        ASSERT_TRUE (fileManager.loadPresetFromUrl (juce::URL (preset), juce::URL (preset), {}, false, origin).succeeded);
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&fileManager]
                                                {
                                                    return fileManager.isLoadSettled()
                                                        && fileManager.getProgress().status == VLLoadingProgress::statusComplete;
                                                }, 20000));
    }

    vltest::ScopedTempFolder folder;
};
} // namespace

TEST_F (VLVerifyPresetDialogsTest, ANewerVersionIsAskedAboutFirstAndIgnoringItShowsWhatTheMissingSamplesCallFor)
{
    const std::pair<int, bool> cases[] = { { VLLoadingProgress::originRestore, true }, { VLLoadingProgress::originUser, false } };

    for (const auto& [origin, asksForLibrary] : cases)
    {
        auto& editor = openEditor();
        auto& overlay = editor.getModalManager();
        loadLostPreset (origin, "1.24");
        processor->fileManager.getProgress().libraryMissing = true;
        overlay.dismissAll();

        // The load's own check may already have asked about the version (on a slow machine it
        // runs before the load counts as settled); this check asks again, as a fresh load would.
        processor->fileManager.getProgress().versionDialogShown = false;

        processor->fileManager.verifyPreset (true);
        auto* versionDialog = vltest::findShown<VLMinVersionModal> (overlay);
        ASSERT_NE (versionDialog, nullptr) << origin;
        EXPECT_EQ (versionDialog->getBounds().getWidth(), 350);
        EXPECT_EQ (versionDialog->getBounds().getHeight(), 160);
        EXPECT_EQ (versionDialog->line2Label.getText(), "Vellichordium version 1.24 or later.");
        EXPECT_EQ (vltest::findShown<VLFindMissingSampleLibraryModal> (overlay), nullptr);

        versionDialog->ignoreButton.onClick();
        EXPECT_EQ (vltest::findShown<VLMinVersionModal> (overlay), nullptr);

        auto* libraryDialog = vltest::findShown<VLFindMissingSampleLibraryModal> (overlay);
        EXPECT_EQ (libraryDialog != nullptr, asksForLibrary) << origin;
        EXPECT_EQ (vltest::findShown<VLSampleLoadingModal> (overlay) != nullptr, ! asksForLibrary) << origin;

        if (libraryDialog != nullptr)
        {
            EXPECT_EQ (libraryDialog->getBounds().getWidth(), 320);
            EXPECT_EQ (libraryDialog->getBounds().getHeight(), 250);
            EXPECT_TRUE (libraryDialog->messageLabel.getText().contains (folder.getChildFile ("Lost.vlpreset").getFullPathName()));
            vltest::ui::saveScreenshot (editor, "verify", "editor-missing-library");
        }

        closeEditor();
    }
}
