#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

class VLOnlineManager;

/** The account dialog: who is logged in to the store account and, while someone is,
    three buttons that open the account's web pages already signed in. It decides what it
    shows when it is made and does not follow later logins or logouts; a button leaves it
    open, a click outside closes it. */
class VLMyAccountModal : public VLModal,
                         private juce::Button::Listener
{
public:
    explicit VLMyAccountModal (VLOnlineManager& onlineManager);
    ~VLMyAccountModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel titleLabel, statusLabel;
    juce::TextButton accountDetailsButton { "ACCOUNT DETAILS" };
    juce::TextButton changePasswordButton { "CHANGE PASSWORD" };
    juce::TextButton deleteAccountButton { "DELETE ACCOUNT" };

private:
    void buttonClicked (juce::Button*) override;

    VLOnlineManager& onlineManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMyAccountModal)
};
