#include "ui/browser/preferences/VLPreferencesModal.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

TEST_F (VLSettingsScreenTest, ThePreferencesDialogClosesWithItsButton)
{
    SettingsEditorStandIn editor (812, 375);
    editor.manager.showModal (std::make_shared<VLPreferencesModal> (processor), 650, 260, true);
    TestWindow window (editor);
    saveScreenshot (editor, "dialogs", "preferences-650x260");

    auto* dialog = dynamic_cast<VLPreferencesModal*> (editor.manager.getShownModals().front());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->closeButton.getBounds(), juce::Rectangle<int> (650 - 28, 10, 18, 18));
    window.clickOn (dialog->closeButton);

    EXPECT_TRUE (editor.manager.getShownModals().empty());
}
