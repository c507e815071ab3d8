#pragma once

#include "ui/shell/widgets/VLLabel.h"

class VLLoginModal;

/** The login dialog's first panel: does the user already have an account? "YES" leads to
    the login form, "NO, SIGN ME UP" to the sign-up form. Outside the first-run welcome it
    also has a close button; in the welcome a first-time user leaves it only by answering
    (or by a click outside the dialog). */
class VLLoginStep1Panel : public juce::Component,
                          private juce::Button::Listener
{
public:
    VLLoginStep1Panel (VLLoginModal& modal, bool welcomeFlow);
    ~VLLoginStep1Panel() override;

    void resized() override;

    static const juce::String explanation;

    juce::ImageButton closeButton;      // not a child in the welcome
    VLLabel titleLabel { "welcome" };
    VLLabel textLabel { "textLabel" };
    juce::TextButton yesButton { "YES" };
    juce::TextButton signUpButton { "NO, SIGN ME UP" };

private:
    void buttonClicked (juce::Button*) override;

    VLLoginModal& modal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLoginStep1Panel)
};
