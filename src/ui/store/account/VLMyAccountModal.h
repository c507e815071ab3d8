#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

class VLOnlineManager;

/** The account dialog: who is logged in to the store account. It decides what it shows
    when it is made and does not follow later logins or logouts; a click outside closes it.
    The buttons to the account's web pages come with the store's login. */
class VLMyAccountModal : public VLModal
{
public:
    explicit VLMyAccountModal (VLOnlineManager& onlineManager);

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel titleLabel, statusLabel;

private:
    VLOnlineManager& onlineManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMyAccountModal)
};
