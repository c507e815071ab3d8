/*
 * Runs the sign-up form inside the login dialog, from checking the fields to acting on the store
 * client's reply. The REGISTER button and Return in the repeated password field both lead to
 * submit, which stops at the first failed check and has the modal show the reason. Otherwise it
 * sends the request and returns, and the reply arrives later in handleRegisterResponse. The modal
 * owns the messages, the switch between panels and the closing, so the panel keeps no state beyond
 * its fields.
 */
#include "ui/store/account/VLRegisterPanel.h"

#include "store/client/VLOnlineManager.h"
#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/store/account/VLAccountFieldCheck.h"
#include "ui/store/account/VLAccountPanelLook.h"
#include "ui/store/account/VLLoginModal.h"

const juce::String VLRegisterPanel::successText { "Registration successful. Welcome! Click the BROWSE button in the header "
                                                  "to go to the Sample Library." };

VLRegisterPanel::VLRegisterPanel (VLOnlineManager& onlineManagerToUse, VLLoginModal& modalToUse)
    : onlineManager (onlineManagerToUse), modal (modalToUse)
{
    VLDialogPainting::makeBackButton (backButton);
    VLAccountPanelLook::styleTitle (titleLabel, "REGISTER");
    VLAccountPanelLook::styleFieldLabel (nameLabel, "Name: ");
    VLAccountPanelLook::styleFieldLabel (emailLabel, "Email Address: ");
    VLAccountPanelLook::styleFieldLabel (passwordLabel, "Password: ");
    VLAccountPanelLook::styleEditor (firstName, "First Name");
    VLAccountPanelLook::styleEditor (lastName, "Last Name");
    VLAccountPanelLook::styleEditor (email, "you@example.com");
    VLAccountPanelLook::styleEditor (password, "Password", true);
    VLAccountPanelLook::styleEditor (passwordRepeat, "Re-type password", true);

    // The element type is spelled out because the pointers are of different classes, from which a
    // plain braced list could not deduce one type.
    for (auto* child : std::initializer_list<juce::Component*> { &backButton, &titleLabel, &nameLabel, &firstName, &lastName,
                                                                 &emailLabel, &email, &passwordLabel, &password,
                                                                 &passwordRepeat, &registerButton })
        addAndMakeVisible (child);

    backButton.addListener (this);
    registerButton.addListener (this);

    // Return in the first password field does nothing: the repetition follows it.
    password.addListener (this);
    passwordRepeat.addListener (this);
}

VLRegisterPanel::~VLRegisterPanel()
{
    // The destructor body runs while the fields and buttons still exist, so none of them can call
    // back into a half-destroyed panel.
    password.removeListener (this);
    passwordRepeat.removeListener (this);
    backButton.removeListener (this);
    registerButton.removeListener (this);
}

void VLRegisterPanel::submit()
{
    // Both texts are read once, so the values that pass the checks are the same ones that are
    // sent.
    const auto emailText = email.getText();
    const auto passwordText = password.getText();

    // An empty description means that neither field is blank. This check comes first, so two empty
    // passwords are reported as blank and not accepted as a match. The names are not checked here
    // and go out as typed.
    if (const auto blank = describeBlankAccountField (emailText, passwordText); blank.isNotEmpty())
        return modal.showMessage (blank);

    // The comparison is exact: "Secret1" and "secret1" differ, so the message appears and nothing
    // is sent.
    if (passwordText != passwordRepeat.getText())
        return modal.showMessage ("The two passwords you entered do not match.");

    // The reply may come after the dialog has gone (a click outside closes it).
    onlineManager.registerAccount (emailText, firstName.getText(), lastName.getText(), passwordText,
                                   [panel = juce::Component::SafePointer<VLRegisterPanel> (this)]
                                   (bool success, int, juce::String, juce::String errorMessage, juce::StringPairArray)
                                   {
                                       if (panel != nullptr)
                                           panel->handleRegisterResponse (success, errorMessage);
                                   });
}

void VLRegisterPanel::handleRegisterResponse (bool success, const juce::String& message)
{
    // Nothing clears the fields on this path, so the user can correct them and send again.
    if (! success)
        return modal.showMessage (message);

    modal.showMessage (successText);
    modal.close();  // may destroy this panel: nothing after it
}

void VLRegisterPanel::buttonClicked (juce::Button* button)
{
    // The modal knows which panel came before this one; the form does not assume a fixed way back.
    if (button == &backButton)
        modal.showPanel (modal.getPreviousPanel());
    else if (button == &registerButton)
        submit();
}

void VLRegisterPanel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != &passwordRepeat)
        return;

    // The focus moves before the form is sent, because submit may put up a message and a later
    // grab could pull the focus back to this form.
    registerButton.grabKeyboardFocus();
    submit();
}

void VLRegisterPanel::resized()
{
    juce::FlexBox header, nameRow, emailRow, passwordRow, buttons;
    // Margins run top, right, bottom, left, so each label takes 120 pixels plus a gap of 5, and
    // the fields of the three rows begin at the same x, 125 from the row's left edge.
    const auto label = [] (VLLabel& l) { return juce::FlexItem (l).withWidth (120.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 0.0f }); };
    const auto field = [] (juce::TextEditor& e, float rightMargin)
    {
        return juce::FlexItem (e).withFlex (1.0f).withMargin ({ 0.0f, rightMargin, 0.0f, 0.0f });
    };

    header.items.add (juce::FlexItem (backButton).withWidth (46.0f));
    header.items.add (juce::FlexItem (titleLabel).withFlex (1.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 5.0f }));
    // An empty item as wide as the back button balances it, which keeps the title's area in the
    // middle of the row.
    header.items.add (juce::FlexItem().withWidth (46.0f));

    nameRow.items.addArray ({ label (nameLabel), field (firstName, 5.0f), field (lastName, 5.0f) });
    emailRow.items.addArray ({ label (emailLabel), field (email, 5.0f) });
    passwordRow.items.addArray ({ label (passwordLabel), field (password, 5.0f), field (passwordRepeat, 0.0f) });

    // The flexible item pushes the button to the right, where the fixed 150 and the margin of 5
    // hold it 155 pixels short of the row's end.
    buttons.items.add (juce::FlexItem().withFlex (1.0f));
    buttons.items.add (juce::FlexItem (registerButton).withWidth (100.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 0.0f }));
    buttons.items.add (juce::FlexItem().withWidth (150.0f));

    VLAccountPanelLook::layOutColumn (*this, { VLAccountPanelLook::makeRow (header, 36.0f, 5.0f),
                                               VLAccountPanelLook::makeRow (nameRow, 30.0f, 5.0f),
                                               VLAccountPanelLook::makeRow (emailRow, 30.0f, 5.0f),
                                               VLAccountPanelLook::makeRow (passwordRow, 30.0f, 5.0f),
                                               VLAccountPanelLook::makeRow (buttons, 30.0f, 0.0f) });
}
