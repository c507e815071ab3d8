#include "ui/store/account/VLLoginModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLWelcomeModal.h"

#include "ui/shell/modals/VLModalTestSupport.h"

#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
class VLLoginModalTest : public VLModalTest
{
protected:
    VLAudioProcessor processor;

    VLWelcomeModal::LoginModalFactory welcomeLogin()
    {
        return [this] { return std::make_shared<VLLoginModal> (processor, processor.onlineManager, true); };
    }
};
} // namespace

TEST_F (VLLoginModalTest, theWelcomeDialogOpensTheLoginDialogStackedAsItsNextStep)
{
    EditorStandIn editor;
    editor.manager.showModal (std::make_shared<VLWelcomeModal> (welcomeLogin()), 320, 300, false);
    saveScreenshot (editor, "dialogs", "welcome-320x300-before-login");

    TestWindow window (editor);
    auto* welcome = dynamic_cast<VLWelcomeModal*> (shown (editor.manager).front());
    ASSERT_NE (welcome, nullptr);
    window.clickOn (welcome->nextButton);

    ASSERT_EQ (shown (editor.manager).size(), 1u);
    auto* login = dynamic_cast<VLLoginModal*> (shown (editor.manager).front());
    ASSERT_NE (login, nullptr);
    EXPECT_TRUE (login->isLoginModal());
    EXPECT_TRUE (login->isWelcomeFlow());
    EXPECT_EQ (login->getBounds().getWidth(), 400);
    EXPECT_EQ (login->getBounds().getHeight(), 180);
    EXPECT_EQ (login->manager, &editor.manager);
    saveScreenshot (editor, "dialogs", "login-400x180-after-welcome");

    // Its close button dismisses it.
    window.clickOn (login->closeButton);
    EXPECT_TRUE (shown (editor.manager).empty());
    EXPECT_FALSE (editor.manager.isVisible());
}

TEST_F (VLLoginModalTest, inALowEditorTheLoginDialogIs150High)
{
    EditorStandIn editor (812, 170);
    editor.manager.showModal (std::make_shared<VLWelcomeModal> (welcomeLogin()), 320, 300, false);
    editor.manager.dismissAll();

    ASSERT_EQ (shown (editor.manager).size(), 1u);
    EXPECT_EQ (shown (editor.manager).front()->getBounds().getHeight(), 150);
    saveScreenshot (editor, "dialogs", "login-400x150-low-editor");
}

TEST_F (VLLoginModalTest, onlyTheLoginDialogSaysItIsOne)
{
    VLLoginModal login (processor, processor.onlineManager, false);
    EXPECT_TRUE (login.isLoginModal());
    EXPECT_FALSE (login.isWelcomeFlow());
    EXPECT_TRUE (login.dismissesOnOutsideClick());
    EXPECT_FALSE (VLWelcomeModal ([] { return nullptr; }).isLoginModal());
}
