#include "ui/store/account/VLMyAccountModal.h"

#include "store/client/VLOnlineManager.h"
#include "ui/shell/dialogs/VLDialogPainting.h"

VLMyAccountModal::VLMyAccountModal (VLOnlineManager& onlineManagerToUse)
    : onlineManager (onlineManagerToUse)
{
    titleLabel.setText ("MY ACCOUNT", juce::dontSendNotification);
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.setFixedFontHeight (25.0f);
    statusLabel.setText (onlineManager.isLoggedIn() ? "You are currently logged in as " + onlineManager.getLoginEmail()
                                                    : juce::String ("You are not currently logged in."),
                         juce::dontSendNotification);

    for (auto* label : { &titleLabel, &statusLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (label);
    }
}

void VLMyAccountModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

void VLMyAccountModal::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (titleLabel).withHeight (30.0f));
    column.items.add (juce::FlexItem (statusLabel).withHeight (30.0f));
    column.items.add (juce::FlexItem().withFlex (1.0f));
    column.performLayout (getLocalBounds().reduced (10));
}
