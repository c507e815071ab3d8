/*
 * Runs the login form, from the typed texts to the request. The login button and Return in the
 * password field both lead to submit, which either has the modal show what is blank or passes the
 * texts to the online manager. No result is handled here: the modal listens to the online manager
 * and reacts to it. The back button also goes through the modal, which knows the panel shown
 * before.
 */
#include "ui/store/account/VLLoginPanel.h"

#include "foundation/files/VLWebPageOpener.h"
#include "store/client/VLOnlineManager.h"
#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/store/account/VLAccountFieldCheck.h"
#include "ui/store/account/VLAccountPanelLook.h"
#include "ui/store/account/VLLoginModal.h"

VLLoginPanel::VLLoginPanel (VLOnlineManager& onlineManagerToUse, VLLoginModal& modalToUse)
    : onlineManager (onlineManagerToUse), modal (modalToUse)
{
    VLDialogPainting::makeBackButton (backButton);
    VLAccountPanelLook::styleTitle (titleLabel, "LOGIN");
    VLAccountPanelLook::styleFieldLabel (emailLabel, "Email Address: ");
    VLAccountPanelLook::styleFieldLabel (passwordLabel, "Password: ");
    VLAccountPanelLook::styleEditor (email);
    VLAccountPanelLook::styleEditor (password, {}, true);
    forgotPasswordButton.setButtonText ("Forgot password");

    for (auto* child : std::initializer_list<juce::Component*> { &backButton, &titleLabel, &emailLabel, &email,
                                                                 &passwordLabel, &password, &loginButton, &forgotPasswordButton })
        addAndMakeVisible (child);

    for (auto* button : std::initializer_list<juce::Button*> { &backButton, &loginButton, &forgotPasswordButton })
        button->addListener (this);

    // The e-mail field gets no listener, so Return there does not submit the form.
    password.addListener (this);
}

VLLoginPanel::~VLLoginPanel()
{
    // The controls are members and are destroyed after this body, so they still exist while the
    // panel takes itself off their lists.
    password.removeListener (this);

    for (auto* button : std::initializer_list<juce::Button*> { &backButton, &loginButton, &forgotPasswordButton })
        button->removeListener (this);
}

void VLLoginPanel::submit()
{
    const auto emailText = email.getText();
    const auto passwordText = password.getText();

    // A blank field ends the attempt before the online manager is called. With both fields empty
    // the user sees the e-mail message first, and the password message only on a later try.
    if (const auto blank = describeBlankAccountField (emailText, passwordText); blank.isNotEmpty())
        return modal.showMessage (blank);

    onlineManager.login (emailText, passwordText);
}

void VLLoginPanel::buttonClicked (juce::Button* button)
{
    // Coming from the first panel, the previous panel is 0, so this returns there; the switch then
    // records the login panel as the previous one.
    if (button == &backButton)
        modal.showPanel (modal.getPreviousPanel());
    else if (button == &loginButton)
        submit();
    else if (button == &forgotPasswordButton)
        openWebPage (onlineManager.makeWebSiteUrl ("/my-account/lost-password/"));
}

void VLLoginPanel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Focus leaves the password field before the request goes out, so keys pressed afterwards are
    // not typed into it.
    loginButton.grabKeyboardFocus();
    submit();
}

void VLLoginPanel::resized()
{
    juce::FlexBox header, emailRow, passwordRow, buttons;
    header.items.add (juce::FlexItem (backButton).withWidth (46.0f));
    header.items.add (juce::FlexItem (titleLabel).withFlex (1.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 5.0f }));
    // An empty slot as wide as the back button balances the header and keeps the title centred. In
    // a panel 400 wide, 380 remain inside the borders, and the title gets 380 - 46 - 46 - 10 =
    // 278.
    header.items.add (juce::FlexItem().withWidth (46.0f));

    // The tuples hold pointers, so the items go into the row boxes declared above and not into
    // copies.
    for (auto [row, label, editor] : { std::tuple (&emailRow, &emailLabel, &email), std::tuple (&passwordRow, &passwordLabel, &password) })
    {
        row->items.add (juce::FlexItem (*label).withWidth (200.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 0.0f }));
        row->items.add (juce::FlexItem (*editor).withFlex (1.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 0.0f }));
    }

    // Takes the spare width and so pushes both buttons to the right edge.
    buttons.items.add (juce::FlexItem().withFlex (1.0f));
    buttons.items.add (juce::FlexItem (loginButton).withWidth (100.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 0.0f }));
    buttons.items.add (juce::FlexItem (forgotPasswordButton).withWidth (150.0f));

    // The rows and the margins below them need 156 in height: 36 + 10, twice 30 + 10, and 30. The
    // boxes are locals, which is enough because the layout is done before the call returns.
    VLAccountPanelLook::layOutColumn (*this, { VLAccountPanelLook::makeRow (header, 36.0f, 10.0f),
                                               VLAccountPanelLook::makeRow (emailRow, 30.0f, 10.0f),
                                               VLAccountPanelLook::makeRow (passwordRow, 30.0f, 10.0f),
                                               VLAccountPanelLook::makeRow (buttons, 30.0f, 0.0f) });
}
