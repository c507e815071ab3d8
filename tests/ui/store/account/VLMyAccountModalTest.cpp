#include "ui/store/account/VLMyAccountModal.h"

#include "processor/core/VLAudioProcessor.h"

#include "ui/shell/modals/VLModalTestSupport.h"

using namespace vltest::ui;

TEST_F (VLModalTest, TheAccountDialogSaysNobodyIsLoggedIn)
{
    VLAudioProcessor processor;
    EditorStandIn editor;
    editor.manager.showModal (std::make_shared<VLMyAccountModal> (processor.onlineManager), 400, 210, true);
    saveScreenshot (editor, "dialogs", "my-account-400x210");

    auto* dialog = dynamic_cast<VLMyAccountModal*> (shown (editor.manager).front());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->titleLabel.getText(), "MY ACCOUNT");
    EXPECT_EQ (dialog->statusLabel.getText(), "You are not currently logged in.");
    EXPECT_EQ (dialog->statusLabel.getBounds(), juce::Rectangle<int> (10, 40, 380, 30));
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());
}
