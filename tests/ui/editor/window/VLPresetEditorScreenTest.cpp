// The preset editor screen inside the editor window: the size it remembers while shown,
// its reset, and the sequence manager stacked on a dialog already open.

#include "VLEditorTestFixture.h"

#include "ui/browser/sequences/VLSequenceManagerModal.h"

TEST_F (VLEditorTest, ThePresetEditorStoresTheWindowSizeOnlyWhileShownAndResetsTo1024By668)
{
    auto& editor = openEditor();
    auto& settings = *processor->settings;
    // Both values lie above the 800 by 600 floor, so the screen opens at exactly this size.
    settings.setValue ("sampleEditorWidth", 900);
    settings.setValue ("sampleEditorHeight", 640);

    editor.setSize (1000, 500);     // the main view: nothing stored
    EXPECT_EQ (settings.getIntValue ("sampleEditorWidth"), 900);

    editor.showScreen (presetEditorScreen, false);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (900, 640));
    editor.setSize (1111, 777);
    EXPECT_EQ (settings.getIntValue ("sampleEditorWidth"), 1111);
    EXPECT_EQ (settings.getIntValue ("sampleEditorHeight"), 777);

    // The reset changes the window while the screen is shown, so the new size is stored as well
    // and replaces 1111 by 777.
    editor.getPresetEditor().fileMenuItemChosen (VLSampleEditor::resetWindowSizeItemId);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1024, 668));
    EXPECT_EQ (settings.getIntValue ("sampleEditorWidth"), 1024);
    EXPECT_EQ (settings.getIntValue ("sampleEditorHeight"), 668);

    // Once the screen is left, resizing must leave the stored size alone, or the main view's 1200
    // by 553 would overwrite it.
    editor.showScreen (mainViewScreen, false);
    editor.setSize (1200, 553);
    EXPECT_EQ (settings.getIntValue ("sampleEditorWidth"), 1024);
    EXPECT_EQ (settings.getIntValue ("sampleEditorHeight"), 668);
}

TEST_F (VLEditorTest, TheSequenceManagerOfTheFileMenuStacksOnADialogAlreadyShown)
{
    auto& editor = openEditor();
    editor.showScreen (presetEditorScreen, false);
    auto& overlay = editor.getModalManager();
    // Shown first so that there is a dialog to stack on; if the menu item replaced it, the count
    // below would be 1.
    overlay.showModal (std::make_shared<VLSimpleMessageModal> ("Already open", "OK", [] {}), 300, 110, false);

    editor.getPresetEditor().fileMenuItemChosen (VLSampleEditor::sequenceManagerItemId);

    const auto shown = overlay.getShownModals();
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (vltest::shownMessages (overlay), juce::StringArray { "Already open" });
    // The list runs from bottom to top, so the newest dialog is last. shownMessages skips it, as
    // it is no message dialog.
    auto* sequences = dynamic_cast<VLSequenceManagerModal*> (shown.back());
    ASSERT_NE (sequences, nullptr);
    EXPECT_EQ (sequences->getWidth(), 400);
    EXPECT_EQ (sequences->getHeight(), 210);
}
