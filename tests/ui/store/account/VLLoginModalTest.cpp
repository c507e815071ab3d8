#include "ui/store/account/VLLoginModal.h"

#include "foundation/files/VLWebPageOpener.h"
#include "processor/core/VLAudioProcessor.h"
#include "store/client/VLStoreReply.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/dialogs/VLWelcomeModal.h"

#include "ui/shell/modals/VLModalTestSupport.h"

#include "support/VLLoopbackStoreServer.h"
#include "support/VLScopedEnvironmentVariable.h"
#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
using Reply = vltest::LoopbackStoreServer::Reply;

// The status is given apart from the body so that odd pairs can be made, such as a 200 with an
// empty body, which the client has to treat as unreadable.
Reply json (int status, const std::string& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = { { "Content-Type", "application/json" } };
    return reply;
}

/** The store service and the web site on a loopback server: "<server>/store" and "<server>". */
class VLLoginModalTest : public VLModalTest
{
protected:
    // Must stay the first member: the two address settings below read server.address() in their
    // initialisers, and members are initialised in the order they are declared.
    vltest::LoopbackStoreServer server;
    vltest::ScopedEnvironmentVariable storeBase { "VL_STORE_BASE_ADDRESS", server.address ("/store").toRawUTF8() };
    vltest::ScopedEnvironmentVariable webSite { "VL_WEBSITE_BASE_ADDRESS", server.address().toRawUTF8() };
    vltest::ScopedEnvironmentVariable timeout { "VL_STORE_TIMEOUT_SECONDS", "1" };
    // Declared after the environment settings so that they are in place while it is constructed,
    // and destroyed before them. Moved further up, it could be built with the real addresses.
    VLAudioProcessor processor;

    // The returned factory captures this fixture, so it may not outlive the test. It makes a new
    // dialog on each call, with the welcome flow switched on.
    VLWelcomeModal::LoginModalFactory welcomeLogin()
    {
        return [this] { return std::make_shared<VLLoginModal> (processor, processor.onlineManager, true); };
    }

    /** A login dialog shown as the menu shows it (welcome flow off) or as the welcome's next step. */
    std::shared_ptr<VLLoginModal> showLogin (EditorStandIn& editor, bool welcomeFlow)
    {
        auto login = std::make_shared<VLLoginModal> (processor, processor.onlineManager, welcomeFlow);
        // The height depends on the editor: one 170 high is below 180 and gets a 150 high dialog,
        // one 500 high gets 180.
        editor.manager.showModal (login, 400, editor.getHeight() < 180 ? 150 : 180, true);
        // The caller shares ownership with the manager, so a test can still read the dialog, for
        // instance its dismissed flag, after the manager has let it go.
        return login;
    }

    /** The texts of the message dialogs shown, bottom first. */
    static juce::StringArray messages (const VLModalManager& manager)
    {
        juce::StringArray texts;

        // Dialogs of another type fail the cast and are skipped, so an empty result means that no
        // message is shown, whatever else is open.
        for (auto* modal : manager.getShownModals())
            if (auto* message = dynamic_cast<VLSimpleMessageModal*> (modal))
                texts.add (message->messageLabel.getText());

        return texts;
    }

    // Replaces the whole text at once. The false keeps the editor from announcing the change, and
    // no key events or focus are involved.
    static void type (juce::TextEditor& editor, const juce::String& text)  { editor.setText (text, false); }

    /** Waits for the login dialog's answer: a message shown over it, or the dialog gone. */
    bool waitForAnswer (EditorStandIn& editor, const VLLoginModal* login)
    {
        // True for either outcome, so callers must still check which one came. False means the
        // wait ran out without an answer. The login pointer is compared but not dereferenced, so
        // it may point to a dialog that has already been destroyed.
        return vltest::pumpMessagesUntil ([&]
        {
            // Kept in a local so that begin and end below belong to the same list.
            const auto shownNow = shown (editor.manager);
            return ! messages (editor.manager).isEmpty() || std::find (shownNow.begin(), shownNow.end(), login) == shownNow.end();
        });
    }

    int hits (const std::string& endpoint) const { return server.getHits ("/store" + endpoint); }
};

juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    // Looks at direct children, not deeper ones. The first match wins, and without a match the
    // caller gets null and has to check for it.
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}
} // namespace

// Clicks through the first run: the welcome dialog's button has to bring up the login dialog in
// welcome flow, made by the factory handed to the welcome dialog.
TEST_F (VLLoginModalTest, theWelcomeDialogOpensTheLoginDialogStackedAsItsNextStep)
{
    EditorStandIn editor;
    editor.manager.showModal (std::make_shared<VLWelcomeModal> (welcomeLogin()), 320, 300, false);
    saveScreenshot (editor, "dialogs", "welcome-320x300-before-login");

    TestWindow window (editor);
    auto* welcome = dynamic_cast<VLWelcomeModal*> (shown (editor.manager).front());
    ASSERT_NE (welcome, nullptr);
    window.clickOn (welcome->nextButton);

    // One dialog, not two: the welcome dialog has gone by the time its next step is shown.
    ASSERT_EQ (shown (editor.manager).size(), 1u);
    auto* login = dynamic_cast<VLLoginModal*> (shown (editor.manager).front());
    ASSERT_NE (login, nullptr);
    EXPECT_TRUE (login->isLoginModal());
    EXPECT_TRUE (login->isWelcomeFlow());
    EXPECT_EQ (login->getBounds().getWidth(), 400);
    EXPECT_EQ (login->getBounds().getHeight(), 180);
    // The new dialog must know the manager that shows it, although the factory that made it was
    // given none.
    EXPECT_EQ (login->manager, &editor.manager);
    saveScreenshot (editor, "dialogs", "login-400x180-after-welcome");

    // The first run's step has no close button; a click outside still closes it.
    EXPECT_EQ (login->step1Panel.titleLabel.getText(), "WELCOME - STEP 1/2");
    EXPECT_EQ (login->step1Panel.closeButton.getParentComponent(), nullptr);
    window.click ({ 5.0f, 5.0f });
    EXPECT_TRUE (shown (editor.manager).empty());
    EXPECT_FALSE (editor.manager.isVisible());
}

TEST_F (VLLoginModalTest, inALowEditorTheLoginDialogIs150High)
{
    // 170 is below the 180 the login dialog normally takes, so the smaller height of 150 has to be
    // chosen.
    EditorStandIn editor (812, 170);
    editor.manager.showModal (std::make_shared<VLWelcomeModal> (welcomeLogin()), 320, 300, false);
    // Closing the welcome dialog leads on to its next step even when its button is not pressed,
    // which is why one dialog is left after dismissing all.
    editor.manager.dismissAll();

    ASSERT_EQ (shown (editor.manager).size(), 1u);
    EXPECT_EQ (shown (editor.manager).front()->getBounds().getHeight(), 150);
    saveScreenshot (editor, "dialogs", "login-400x150-low-editor");
}

TEST_F (VLLoginModalTest, onlyTheLoginDialogSaysItIsOne)
{
    // Built but not shown, so these answers have to follow from the constructor arguments alone.
    VLLoginModal login (processor, processor.onlineManager, false);
    EXPECT_TRUE (login.isLoginModal());
    EXPECT_FALSE (login.isWelcomeFlow());
    EXPECT_TRUE (login.dismissesOnOutsideClick());
    // This welcome dialog is neither shown nor closed, so a factory that returns null is enough to
    // construct it.
    EXPECT_FALSE (VLWelcomeModal ([] { return nullptr; }).isLoginModal());
}

// Walks from the first question to both forms and back by clicking, checking the layout first and
// then which panel is visible after each step.
TEST_F (VLLoginModalTest, fromTheMenuItAsksWithACloseButtonAndItsAnswersLeadToTheFormsAndBack)
{
    EditorStandIn editor;
    auto login = showLogin (editor, false);
    auto& step1 = login->step1Panel;
    EXPECT_EQ (step1.titleLabel.getText(), "ACCOUNT");
    EXPECT_EQ (step1.textLabel.getText(), "In order to download samples within Vellichordium, you must have a free "
                                          "Vellichordium account. Do you already have an account?");
    EXPECT_EQ (step1.closeButton.getParentComponent(), &step1);
    EXPECT_EQ (step1.closeButton.getBounds(), juce::Rectangle<int> (10, 10, 46, 36));
    // The close button ends at 56 and the title starts 5 further on, at 61. A width of 278 leaves
    // 61 on the right as well (400 - 61 - 278), so the title stays centred in the dialog.
    EXPECT_EQ (step1.titleLabel.getBounds(), juce::Rectangle<int> (61, 10, 278, 36));

    // The two answers sit side by side under the text, 20 apart around the middle.
    const auto yes = step1.yesButton.getBounds(), signUp = step1.signUpButton.getBounds();
    // The dialog is 400 wide, so its middle is at 200: the left button ends at 190 and the right
    // one starts at 210.
    EXPECT_EQ (yes.getY(), 116);
    EXPECT_EQ (signUp.getY(), 116);
    EXPECT_EQ (signUp.getX() - yes.getRight(), 20);
    EXPECT_EQ (yes.getRight(), 190);
    EXPECT_GE (yes.getWidth(), 100);
    // One pixel of difference is allowed for rounding when the widths are worked out.
    EXPECT_NEAR (yes.getWidth(), signUp.getWidth(), 1);

    // Reports the child index of each visible panel together with the panel number. The two
    // numberings differ: the login form is child 1 but panel 2, the registration form child 2 but
    // panel 1. Two panels visible at once would show up as something like "0,1 panel 2".
    const auto visiblePanel = [&]
    {
        juce::StringArray visible;
        for (auto* panel : std::initializer_list<juce::Component*> { &login->step1Panel, &login->registerPanel,
                                                                     login->loginPanel.get(), &login->forgotPasswordPanel })
            if (panel->isVisible())
                visible.add (juce::String (login->getIndexOfChildComponent (panel)));
        return visible.joinIntoString (",") + " panel " + juce::String (login->getCurrentPanel());
    };

    // The children are step 1, login, register, placeholder; one is visible at a time.
    EXPECT_EQ (visiblePanel(), "0 panel 0");

    TestWindow window (editor);
    window.clickOn (step1.yesButton);
    EXPECT_EQ (visiblePanel(), "1 panel 2");
    // The previous panel is the one left by the last change, here the first question.
    EXPECT_EQ (login->getPreviousPanel(), 0);
    window.clickOn (login->loginPanel->backButton);
    EXPECT_EQ (visiblePanel(), "0 panel 0");

    window.clickOn (step1.signUpButton);
    EXPECT_EQ (visiblePanel(), "2 panel 1");
    window.clickOn (login->registerPanel.backButton);
    EXPECT_EQ (visiblePanel(), "0 panel 0");

    // Showing the panel already shown changes nothing.
    login->showPanel (0);
    // The last real change went from registration (1) to the first question (0). Had the repeated
    // call been recorded as a change, the previous panel would now be 0.
    EXPECT_EQ (login->getPreviousPanel(), 1);

    window.clickOn (step1.closeButton);
    EXPECT_TRUE (shown (editor.manager).empty());
    // Readable because the local shared pointer still owns the dialog after the manager has
    // dropped it.
    EXPECT_TRUE (login->dismissed);
}

TEST_F (VLLoginModalTest, everyPanelIsPicturedAtBothHeights)
{
    // The two editor heights give the two dialog heights, 180 and 150.
    for (const int editorHeight : { 500, 170 })
    {
        EditorStandIn editor (812, editorHeight);
        // The welcome flow is on for the tall editor and off for the low one, so both forms of the
        // first panel, with and without a close button, get a picture.
        auto login = showLogin (editor, editorHeight == 500);
        // Taken from the dialog as laid out, so the file name tells the height really used and the
        // pictures of the two rounds do not overwrite each other.
        const auto height = juce::String (login->getHeight());

        for (const auto& [panel, name] : { std::pair (0, "step1"), std::pair (2, "login"), std::pair (1, "register") })
        {
            login->showPanel (panel);
            saveScreenshot (editor, "account", juce::String ("login-") + name + "-400x" + height);
        }

        // The forms fit the 150-pixel dialog: no field is squeezed to nothing.
        EXPECT_GT (login->registerPanel.passwordRepeat.getHeight(), 15);
        // The bottom margin is at least 10 pixels: the button must end by 170 in the 180 high
        // dialog and by 140 in the 150 high one.
        EXPECT_LE (login->registerPanel.registerButton.getBottom(), login->getHeight() - 10);
        EXPECT_LE (login->loginPanel->loginButton.getBottom(), login->getHeight() - 10);
    }

    // Exact positions are checked in a new editor of the default size, where the dialog is 180
    // high.
    EditorStandIn editor;
    auto login = showLogin (editor, false);
    auto& form = *login->loginPanel;
    EXPECT_EQ (form.emailLabel.getBounds(), juce::Rectangle<int> (10, 56, 200, 30));
    // The label covers 10 to 210, so the field starts 5 pixels after it.
    EXPECT_EQ (form.email.getBounds(), juce::Rectangle<int> (215, 56, 170, 30));
    EXPECT_EQ (form.loginButton.getBounds(), juce::Rectangle<int> (135, 136, 100, 30));
    // The login button ends at 235 and this one starts at 240, again 5 apart, and it ends at 390,
    // 10 short of the dialog's right edge.
    EXPECT_EQ (form.forgotPasswordButton.getBounds(), juce::Rectangle<int> (240, 136, 150, 30));
    EXPECT_EQ (form.password.getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ (login->registerPanel.email.getTextToShowWhenEmpty(), "you@example.com");
    EXPECT_EQ (login->registerPanel.passwordRepeat.getTextToShowWhenEmpty(), "Re-type password");
}

// Runs the local checks of both forms. The email is checked first, then the password, then whether
// the two passwords are equal, and the first failure alone is told.
TEST_F (VLLoginModalTest, blankFieldsAndUnequalPasswordsAreToldAndNothingIsSent)
{
    struct Case { bool registration; const char* email; const char* password; const char* repeat; const char* message; };
    // A row with everything blank expects the email message only, which fixes the order of the
    // checks. The "Secret" and "secret" row shows that the comparison respects case. In login rows
    // the repeat is not typed at all.
    const Case cases[] =
    {
        { false, "", "", "", "Email can not be blank." },
        { false, "", "secret", "", "Email can not be blank." },
        { false, "me@example.com", "", "", "Password can not be blank." },
        { true, "", "", "", "Email can not be blank." },
        { true, "me@example.com", "", "", "Password can not be blank." },
        { true, "me@example.com", "Secret", "secret", "The two passwords you entered do not match." },
        { true, "me@example.com", "secret", "", "The two passwords you entered do not match." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.registration ? "register " : "login ") + c.email + "/" + c.password + "/" + c.repeat);
        // A new editor for each case, so that a message left from the case before cannot be
        // counted.
        EditorStandIn editor;
        auto login = showLogin (editor, false);
        TestWindow window (editor);

        if (c.registration)
        {
            login->showPanel (VLLoginModal::registerPanelNumber);
            type (login->registerPanel.email, c.email);
            type (login->registerPanel.password, c.password);
            type (login->registerPanel.passwordRepeat, c.repeat);
            window.clickOn (login->registerPanel.registerButton);
        }
        else
        {
            login->showPanel (VLLoginModal::loginPanelNumber);
            type (login->loginPanel->email, c.email);
            type (login->loginPanel->password, c.password);
            window.clickOn (login->loginPanel->loginButton);
        }

        // No waiting is needed here, because these refusals do not depend on a server reply.
        // Comparing the whole list also rules out a second message.
        EXPECT_EQ (messages (editor.manager), juce::StringArray (c.message));
        EXPECT_EQ (shown (editor.manager).front(), login.get());    // the dialog stays below the message
        EXPECT_EQ (login->registerPanel.passwordRepeat.getText(), c.registration ? c.repeat : "");
    }

    // Gives a request sent by mistake time to reach the server. The check after it covers all the
    // cases together, as the server keeps its list across them.
    vltest::pumpMessagesFor (50);
    EXPECT_TRUE (server.getRequests().empty());
}

// Return in an earlier field must not send a half-filled form, so only the final field of each
// form submits: the repeated password when registering, the password when logging in.
TEST_F (VLLoginModalTest, returnSubmitsOnlyFromTheLastPasswordField)
{
    // The field is given by its component name, which childNamed looks up in the panel, so
    // renaming a field's component breaks the lookup.
    struct Case { int panel; const char* field; bool submits; };
    const Case cases[] =
    {
        { VLLoginModal::registerPanelNumber, "password", false },
        { VLLoginModal::registerPanelNumber, "passwordRepeat", true },
        { VLLoginModal::registerPanelNumber, "email", false },
        { VLLoginModal::loginPanelNumber, "password", true },
        { VLLoginModal::loginPanelNumber, "email", false },
    };

    // A submission is awaited until its message shows. That nothing happens can only be checked by
    // letting messages run for a fixed 100 ms.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.panel) + " " + c.field);
        EditorStandIn editor;
        auto login = showLogin (editor, false);
        login->showPanel (c.panel);
        TestWindow window (editor);

        // The two panels have different types, so one side is cast to the common base to give the
        // conditional a single type.
        juce::Component* panel = c.panel == VLLoginModal::loginPanelNumber ? static_cast<juce::Component*> (login->loginPanel.get())
                                                                           : &login->registerPanel;
        auto* field = dynamic_cast<juce::TextEditor*> (childNamed (*panel, c.field));
        ASSERT_NE (field, nullptr);
        // Key presses go to the focused component, so without focus the negative cases would pass
        // for the wrong reason.
        ASSERT_TRUE (window.focus (*field));
        window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));

        // The editor tells its listeners of Return through the message queue.
        if (c.submits)
            ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! messages (editor.manager).isEmpty(); }));
        else
            vltest::pumpMessagesFor (100);

        // The fields are empty, so a submission says so.
        EXPECT_EQ (messages (editor.manager), c.submits ? juce::StringArray ("Email can not be blank.") : juce::StringArray());

        if (c.submits)
        {
            // Submitting with Return also moves the focus from the field to the form's main
            // button.
            auto& mainButton = c.panel == VLLoginModal::loginPanelNumber ? static_cast<juce::Button&> (login->loginPanel->loginButton)
                                                                         : login->registerPanel.registerButton;
            EXPECT_TRUE (mainButton.hasKeyboardFocus (false));
        }
    }
}

// What follows a successful login depends on two things: whether the dialog belongs to the first
// run, and whether the library folder is settled.
TEST_F (VLLoginModalTest, aLoginClosesTheDialogOrInTheFirstRunWithoutALibraryFolderAsksForOne)
{
    struct Case { bool welcomeFlow; int folderStatus; bool locationAsked; };
    // Status 0 means no question is needed, while 1 and 2 both lead to it, but in the welcome flow
    // only: from the menu, status 2 simply closes the dialog.
    const Case cases[] = { { false, 2, false }, { true, 0, false }, { true, 2, true }, { true, 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.welcomeFlow ? "welcome, folder status " : "menu, folder status ") + juce::String (c.folderStatus));
        // The processor is shared by all the cases, so without this the second one would start
        // logged in and its isLoggedIn check would prove nothing.
        processor.onlineManager.logout();
        server.setRoute ("POST", "/store/api/auth/login", json (200, R"({"access_token": "tok-1", "expires_in": 7200})"));
        // Set directly, with no folder touched, and before the login, because the status is
        // consulted once the login has succeeded.
        processor.fileManager.progress.sampleLibraryFolderStatus = c.folderStatus;

        // A low editor, so that the location dialog that follows must take the 150 height too.
        EditorStandIn editor (812, 170);
        auto login = showLogin (editor, c.welcomeFlow);
        TestWindow window (editor);
        window.clickOn (login->step1Panel.yesButton);
        type (login->loginPanel->email, "me@example.com");
        type (login->loginPanel->password, "secret");
        window.clickOn (login->loginPanel->loginButton);

        ASSERT_TRUE (waitForAnswer (editor, login.get()));
        EXPECT_TRUE (processor.onlineManager.isLoggedIn());
        // The wait also ends on an error message, so this makes sure it ended because the dialog
        // closed.
        EXPECT_TRUE (messages (editor.manager).isEmpty());

        // Nothing is pumped after the wait, so the location dialog must already be in the list at
        // the moment the login dialog is missing from it.
        const auto shownNow = shown (editor.manager);
        auto* location = shownNow.empty() ? nullptr : dynamic_cast<VLSpecifySampleLibraryLocationModal*> (shownNow.front());
        EXPECT_EQ (shownNow.size(), c.locationAsked ? 1u : 0u);
        EXPECT_EQ (location != nullptr, c.locationAsked);

        if (location != nullptr)
        {
            EXPECT_EQ (location->titleLabel.getText(), "WELCOME - STEP 2/2");
            EXPECT_EQ (location->getBounds().getWidth(), 400);
            EXPECT_EQ (location->getBounds().getHeight(), 150);
        }
    }
}

// A refused attempt must leave the user where they were: same panel, same field contents, one
// message on top and nobody logged in.
TEST_F (VLLoginModalTest, refusedLoginsAndRegistrationsAreShownAsTheClientWordsThemWithTheFieldsKept)
{
    struct Case { const char* name; bool registration; Reply reply; juce::String shownText; };
    // The texts come from different parts of the reply. A 401 gives a fixed text whatever its body
    // says, a 500 puts "Server response: " before the server's message, and an empty 200 counts as
    // unparsable. In the 422 row the field errors win over "invalid": each is followed by a space,
    // so "Taken." and "Short." become "Taken. Short. ".
    const Case cases[] =
    {
        { "401", false, json (401, R"({"error": "Unauthorized"})"), VLStoreReply::loginRefusedText },
        { "500 with a message", false, json (500, R"({"message": "down for maintenance"})"), "Server response: down for maintenance" },
        { "an empty body", false, json (200, ""), VLStoreReply::unparsableText },
        { "registration errors", true, json (422, R"({"message": "invalid", "errors": {"email": ["Taken."], "password": ["Short."]}})"),
          "Taken. Short. " },
        { "registration 500", true, json (500, R"({"message": "down"})"), "Server response: down" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setRoute ("POST", c.registration ? "/store/api/auth/register" : "/store/api/auth/login", c.reply);

        EditorStandIn editor;
        auto login = showLogin (editor, false);
        TestWindow window (editor);

        // Set in either branch below, so that the checks at the end serve both forms. They stay
        // valid because the login pointer outlives them.
        juce::TextEditor* emailField = nullptr;
        juce::TextEditor* passwordField = nullptr;

        if (c.registration)
        {
            window.clickOn (login->step1Panel.signUpButton);
            auto& form = login->registerPanel;
            emailField = &form.email;
            passwordField = &form.password;
            // The last name is left empty on purpose or not, the form is sent all the same: the
            // expected texts are the server's answers.
            type (form.firstName, "Ada");
            type (form.email, "ada@example.com");
            type (form.password, "pw");
            type (form.passwordRepeat, "pw");
            window.clickOn (form.registerButton);
        }
        else
        {
            window.clickOn (login->step1Panel.yesButton);
            emailField = &login->loginPanel->email;
            passwordField = &login->loginPanel->password;
            type (*emailField, "ada@example.com");
            type (*passwordField, "pw");
            window.clickOn (login->loginPanel->loginButton);
        }

        ASSERT_TRUE (waitForAnswer (editor, login.get()));
        EXPECT_EQ (messages (editor.manager), juce::StringArray (c.shownText));
        EXPECT_FALSE (login->dismissed);
        EXPECT_EQ (login->getCurrentPanel(), c.registration ? VLLoginModal::registerPanelNumber : VLLoginModal::loginPanelNumber);
        EXPECT_EQ (emailField->getText(), "ada@example.com");
        EXPECT_EQ (passwordField->getText(), "pw");
        // Holds for the 200 with an empty body as well: a good status without a token does not log
        // anyone in.
        EXPECT_FALSE (processor.onlineManager.isLoggedIn());
    }
}

TEST_F (VLLoginModalTest, aRegistrationThatSucceedsIsWelcomedAndClosesTheDialogAlsoInTheFirstRun)
{
    // Together with the welcome flow this is the state in which a login asks for the folder, so
    // the lack of a question below is down to the registration itself.
    processor.fileManager.progress.sampleLibraryFolderStatus = 2;
    server.setRoute ("POST", "/store/api/auth/register", json (200, R"({"access_token": "tok-new", "expires_in": 7200})"));

    EditorStandIn editor;
    auto login = showLogin (editor, true);
    TestWindow window (editor);
    window.clickOn (login->step1Panel.signUpButton);
    auto& form = login->registerPanel;
    type (form.firstName, "Ada");
    type (form.lastName, "Lovelace");
    type (form.email, "ada@example.com");
    type (form.password, "pw");
    type (form.passwordRepeat, "pw");
    window.clickOn (form.registerButton);

    ASSERT_TRUE (waitForAnswer (editor, login.get()));
    // The wait ends with whichever comes first, the message or the closing of the dialog. The
    // extra time lets the rest happen, and would also let an unwanted folder question appear.
    vltest::pumpMessagesFor (100);
    EXPECT_TRUE (login->dismissed);
    EXPECT_EQ (messages (editor.manager), juce::StringArray (VLRegisterPanel::successText));
    EXPECT_EQ (shown (editor.manager).size(), 1u);     // the message alone: no folder question after a registration
    EXPECT_TRUE (processor.onlineManager.isLoggedIn());
    saveScreenshot (editor, "account", "registration-successful");

    const auto requests = server.getRequests();
    // Stops the test here when nothing was sent, as reading the first element of an empty list is
    // undefined.
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].path, "/store/api/auth/register");
}

// Destroys the dialog while its request is still under way. The late reply must not touch the
// dialog or show anything, yet the login it brings still counts.
TEST_F (VLLoginModalTest, aRegistrationAnsweredAfterTheDialogWentIsDropped)
{
    auto slow = json (200, R"({"access_token": "tok-late", "expires_in": 7200})");
    // Long enough for the dialog to be gone before the reply comes, and well below the one second
    // set as the store's timeout.
    slow.delayMs = 300;
    server.setRoute ("POST", "/store/api/auth/register", slow);

    EditorStandIn editor;
    // A weak pointer, so that the test can watch the dialog's end without keeping it alive.
    std::weak_ptr<VLLoginModal> gone;
    {
        // The local owner lives in this inner scope. When the scope ends after dismissAll, both
        // the manager and the test have let go.
        auto login = showLogin (editor, false);
        gone = login;
        login->showPanel (VLLoginModal::registerPanelNumber);
        type (login->registerPanel.email, "late@example.com");
        type (login->registerPanel.password, "pw");
        type (login->registerPanel.passwordRepeat, "pw");
        login->registerPanel.submit();
        editor.manager.dismissAll();
    }

    // Checked before any messages are pumped: the pending request must not hold the dialog alive.
    EXPECT_TRUE (gone.expired());
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return processor.onlineManager.isLoggedIn(); }));
    // Leaves time for a success message, which would be shown about now if the reply were still
    // passed on to the destroyed dialog.
    vltest::pumpMessagesFor (50);
    EXPECT_TRUE (shown (editor.manager).empty());
}

// Two separate checks: what is typed goes out unchanged apart from the escaping, and the forgotten
// password button opens a web page rather than another panel.
TEST_F (VLLoginModalTest, fieldsAreSentAsTypedAndForgotPasswordOpensTheWebSitesPage)
{
    // Each attempt is refused, so the dialog stays open and its fields can be compared with what
    // was typed.
    server.setRoute ("POST", "/store/api/auth/login", json (401, ""));
    const juce::String longText = juce::String::repeatedString ("x", 10000);
    // The UTF-8 bytes are written as escapes so that the text does not depend on the encoding of
    // the source. In the request body the first umlaut becomes %C3%BC.
    const juce::String umlauts = juce::String::fromUTF8 ("j\xc3\xbcrgen@b\xc3\xa4r.example");

    // Three spaces are not blank to the form: the text is not trimmed, so it is sent instead of
    // being refused on the spot.
    const std::pair<juce::String, juce::String> typed[] =
    {
        { "   ", "   " },
        { longText, longText },
        { umlauts, juce::String::fromUTF8 ("pa\xc3\x9f") },
    };

    for (const auto& [emailText, passwordText] : typed)
    {
        EditorStandIn editor;
        auto login = showLogin (editor, false);
        login->showPanel (VLLoginModal::loginPanelNumber);
        type (login->loginPanel->email, emailText);
        type (login->loginPanel->password, passwordText);
        // The server keeps the requests of earlier rounds, so this round is measured by the
        // increase: exactly one more.
        const auto before = server.getRequests().size();
        login->loginPanel->submit();

        ASSERT_TRUE (waitForAnswer (editor, login.get()));
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), before + 1);
        EXPECT_EQ (juce::String (requests.back().body),
                   "email=" + juce::URL::addEscapeChars (emailText, true) + "&password=" + juce::URL::addEscapeChars (passwordText, true));
        EXPECT_EQ (login->loginPanel->email.getText(), emailText);
    }

    juce::StringArray opened;
    // The callback writes to the list by reference, so the list has to be declared before the
    // recorder and outlive it.
    const ScopedWebPageRecorder recorder ([&] (const juce::String& address) { opened.add (address); });
    EditorStandIn editor;
    auto login = showLogin (editor, false);
    TestWindow window (editor);
    window.clickOn (login->step1Panel.yesButton);
    window.clickOn (login->loginPanel->forgotPasswordButton);
    // The page is built on the web site's address, the server's root, and not on the store's
    // address, which has "/store" added.
    EXPECT_EQ (opened, juce::StringArray (server.address ("/my-account/lost-password/")));
    EXPECT_EQ (shown (editor.manager).size(), 1u);
    // The login form stays in view, so the user can go on there after visiting the web page.
    EXPECT_EQ (login->getCurrentPanel(), VLLoginModal::loginPanelNumber);
}
