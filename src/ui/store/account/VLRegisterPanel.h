#pragma once

#include "ui/shell/widgets/VLLabel.h"

class VLLoginModal;
class VLOnlineManager;

/** The sign-up form: name, e-mail and the password twice. "REGISTER" (or Return in the
    second password field) sends it to the store client once the e-mail and password are
    filled in and the two passwords are the same, letter case counting. A success is
    told and closes the dialog; a refusal is shown with the fields kept. */
class VLRegisterPanel : public juce::Component,
                        private juce::Button::Listener,
                        private juce::TextEditor::Listener
{
public:
    VLRegisterPanel (VLOnlineManager& onlineManager, VLLoginModal& modal);
    ~VLRegisterPanel() override;

    /** Checks the fields and, when they may be sent, asks the store client for the account. */
    void submit();

    /** The store client's answer to the registration. */
    void handleRegisterResponse (bool success, const juce::String& message);

    static const juce::String successText;

    void resized() override;

    juce::ImageButton backButton;
    VLLabel titleLabel { "register" };
    VLLabel nameLabel { "nameLabel" };
    juce::TextEditor firstName { "firstName" };
    juce::TextEditor lastName { "lastName" };
    VLLabel emailLabel { "emailLabel" };
    juce::TextEditor email { "email" };
    VLLabel passwordLabel { "passwordLabel" };
    juce::TextEditor password { "password" };
    juce::TextEditor passwordRepeat { "passwordRepeat" };
    juce::TextButton registerButton { "REGISTER" };

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    VLOnlineManager& onlineManager;
    VLLoginModal& modal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLRegisterPanel)
};
