#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The login dialog's password-reset panel: empty, and no control selects it; "Forgot
    password" opens the web site's page for it instead. */
class VLForgotPasswordPanel : public juce::Component
{
public:
    VLForgotPasswordPanel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLForgotPasswordPanel)
};
