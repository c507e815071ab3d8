#pragma once

#include "ui/shell/widgets/VLLabel.h"
#include "ui/shell/widgets/VLWebLinkButton.h"

class VLLoginModal;
class VLOnlineManager;

/** The login form: e-mail and password, sent to the store client as typed ("Login", or
    Return in the password field) once neither is empty. The answer comes to the dialog
    as the client's userLoggedIn or loginFailed; the fields keep their texts. "Forgot
    password" opens the web site's page for it. */
class VLLoginPanel : public juce::Component,
                     private juce::Button::Listener,
                     private juce::TextEditor::Listener
{
public:
    VLLoginPanel (VLOnlineManager& onlineManager, VLLoginModal& modal);
    ~VLLoginPanel() override;

    /** Checks the fields and, when both are filled in, asks the store client to sign in. */
    void submit();

    void resized() override;

    juce::ImageButton backButton;
    VLLabel titleLabel { "login" };
    VLLabel emailLabel { "emailLabel" };
    juce::TextEditor email { "email" };
    VLLabel passwordLabel { "passwordLabel" };
    juce::TextEditor password { "password" };
    juce::TextButton loginButton { "Login" };
    VLWebLinkButton forgotPasswordButton;

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    VLOnlineManager& onlineManager;
    VLLoginModal& modal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLoginPanel)
};
