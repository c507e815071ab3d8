// Signing in from the main menu of an open editor: the login dialog's answer reaches the
// menu, which then offers the account and the logout.

#include "VLEditorTestFixture.h"

#include "ui/store/account/VLLoginModal.h"
#include "ui/store/account/VLMyAccountModal.h"

#include "support/VLLoopbackStoreServer.h"
#include "support/VLScopedEnvironmentVariable.h"

namespace
{
// Looks through the submenus as well, which the iterator's true asks for, and returns the ID of
// the first item whose text matches exactly. The result 0 means that no item has the text; JUCE
// keeps that ID for a menu closed without a choice.
int idOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().text == text)
            return items.getItem().itemID;

    return 0;
}
} // namespace

TEST_F (VLEditorTest, ALoginFromTheMenuClosesTheDialogAndTheMenuThenOffersMyAccountAndLogout)
{
    vltest::LoopbackStoreServer server;
    const vltest::ScopedEnvironmentVariable storeBase ("VL_STORE_BASE_ADDRESS", server.address ("/store").toRawUTF8());
    vltest::LoopbackStoreServer::Reply token;
    token.body = R"({"access_token": "tok-menu", "expires_in": 7200})";
    server.setRoute ("POST", "/store/api/auth/login", token);

    // Made only now, with the store address and the login route in place, so this processor cannot
    // have picked up another address.
    processor = vltest::makePluginProcessor();
    processor->settings->setValue ("welcomeScreenAlreadyShown", true);
    // A chosen library folder: no folder question of the first tick stays behind the login.
    processor->fileManager.progress.sampleLibraryFolderStatus = 0;
    auto& editor = openEditor();
    auto& mainView = editor.getMainView();
    auto& modals = editor.getModalManager();

    // Fetches the menu anew for each pick, because its items change with the login. A failed
    // ASSERT leaves only this lambda, not the test.
    const auto pick = [&] (const juce::String& text)
    {
        const auto id = idOf (mainView.getMainMenu(), text);
        ASSERT_NE (id, 0) << text;
        mainView.handleMainMenuResult (id);
    };

    pick ("Login...");
    auto* login = vltest::findShown<VLLoginModal> (modals);
    ASSERT_NE (login, nullptr);
    EXPECT_EQ (login->step1Panel.titleLabel.getText(), "ACCOUNT");

    login->showPanel (VLLoginModal::loginPanelNumber);
    login->loginPanel->email.setText ("me@example.com", false);
    login->loginPanel->password.setText ("secret", false);
    login->loginPanel->submit();

    // The answer comes from the server while messages are pumped. From here on the login pointer
    // is not used, as its dialog is no longer shown.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return vltest::findShown<VLLoginModal> (modals) == nullptr; }));
    EXPECT_TRUE (modals.getShownModals().empty());
    EXPECT_EQ (idOf (mainView.getMainMenu(), "Login..."), 0);
    EXPECT_NE (idOf (mainView.getMainMenu(), "Logout..."), 0);

    pick ("My Account...");
    auto* account = vltest::findShown<VLMyAccountModal> (modals);
    ASSERT_NE (account, nullptr);
    EXPECT_EQ (account->statusLabel.getText(), "You are currently logged in as me@example.com");
    // The button is offered only if it was added to the dialog, so its parent is checked and not
    // just its existence.
    EXPECT_EQ (account->accountDetailsButton.getParentComponent(), account);
    vltest::ui::saveScreenshot (editor, "account", "my-account-in-editor");

    modals.dismissAll();
    pick ("Logout...");
    EXPECT_FALSE (processor->onlineManager.isLoggedIn());
    EXPECT_NE (idOf (mainView.getMainMenu(), "Login..."), 0);
    // Closes the editor while the server and the store address, both locals of this test, still
    // exist.
    closeEditor();
}
