/*
 * Checks the account dialog in its two states, with nobody logged in and with a token held, and
 * the web pages its buttons open. The logged-in state is put into the client directly, without a
 * request, and before the dialog is built, because the dialog takes its status text once and does
 * not follow later changes. Opened pages go to a recorder, so the tests can compare the exact
 * addresses.
 */
#include "ui/store/account/VLMyAccountModal.h"

#include "foundation/files/VLWebPageOpener.h"
#include "processor/core/VLAudioProcessor.h"

#include "ui/shell/modals/VLModalTestSupport.h"

#include "store/VLStoreClientTest.h"
#include "support/VLLogCapture.h"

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

    // The buttons are not merely hidden: they are not added to the dialog at all while nobody is
    // logged in.
    for (auto* button : { &dialog->accountDetailsButton, &dialog->changePasswordButton, &dialog->deleteAccountButton })
        EXPECT_EQ (button->getParentComponent(), nullptr);

    // Without a token there is nothing to sign in with, so the link is empty rather than a plain
    // page address.
    EXPECT_TRUE (processor.onlineManager.makeWebLoginUrl ("/my-account/").isEmpty());
}

TEST_F (VLModalTest, TheAccountDialogsButtonsOpenTheAccountPagesSignedInAndLeaveItOpen)
{
    // Set before the processor is made, so that its client has this address from the start.
    const vltest::ScopedEnvironmentVariable webSite ("VL_WEBSITE_BASE_ADDRESS", "https://shop.example.org");
    VLAudioProcessor processor;
    auto& client = processor.onlineManager;
    const juce::String token ("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmVk");
    VLOnlineManagerTestAccess::holdToken (client, token);
    VLOnlineManagerTestAccess::setLoginEmail (client, "ada@example.org");

    juce::StringArray opened;
    const ScopedWebPageRecorder recorder ([&] (const juce::String& address) { opened.add (address); });
    // Starts before the dialog is shown and any button is clicked, so the token check further down
    // covers all of that.
    vltest::LogCapture logLines;

    EditorStandIn editor;
    auto dialog = std::make_shared<VLMyAccountModal> (client);
    editor.manager.showModal (dialog, 400, 210, true);
    EXPECT_EQ (dialog->statusLabel.getText(), "You are currently logged in as ada@example.org");
    saveScreenshot (editor, "dialogs", "my-account-logged-in-400x210");

    // Holds references to the dialog's own buttons, so the dialog must outlive the table. The
    // shared pointer above sees to that.
    struct Case { juce::TextButton& button; juce::Rectangle<int> bounds; const char* page; };
    const Case cases[] =
    {
        { dialog->accountDetailsButton, { 110, 80, 180, 30 }, "/my-account/" },
        { dialog->changePasswordButton, { 110, 120, 180, 30 }, "/my-account/edit-account/" },
        { dialog->deleteAccountButton, { 110, 160, 180, 30 }, "/my-account/wpf-delete-account/" },
    };

    TestWindow window (editor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        EXPECT_EQ (c.button.getBounds(), c.bounds);

        // The double braces are literal text in the link and not something the test fills in.
        const auto link = "https://shop.example.org/?rest_route=/simple-jwt-login/v1/autologin&redirectUrl={{site_url}}"
                          + juce::String (c.page) + "&JWT=" + token;
        EXPECT_EQ (client.makeWebLoginUrl (c.page).toString (true), link);

        // Leaves just this button's page in the list, so the size check below means one page per
        // click.
        opened.clear();
        window.clickOn (c.button);
        ASSERT_EQ (opened.size(), 1);

        // The browser gets the braces, which no address may hold as they stand, percent-encoded.
        EXPECT_EQ (opened[0], link.replace ("{", "%7B").replace ("}", "%7D"));
        // Unescaping has to give back the very same link, so the braces are the only thing that
        // changed on the way.
        EXPECT_EQ (juce::URL::removeEscapeChars (opened[0]), link);
        EXPECT_EQ (shown (editor.manager).size(), 1u);
    }

    // The token never reaches the log.
    for (const auto& line : logLines.getNewMessages())
        EXPECT_FALSE (line.contains (token)) << line;

    // The dialog does not follow a logout, and a click outside closes it.
    client.logout();
    EXPECT_EQ (dialog->statusLabel.getText(), "You are currently logged in as ada@example.org");
    // The client, unlike the dialog's text, reacts at once: after the logout it makes no more
    // sign-in links.
    EXPECT_TRUE (client.makeWebLoginUrl ("/my-account/").isEmpty());
    window.click ({ 5.0f, 5.0f });
    EXPECT_TRUE (shown (editor.manager).empty());
}
