/*
 * Builds the account dialog's title, status line and, for a logged-in user, its buttons, then
 * turns each button click into a web page. A click picks a page path, the store client makes a
 * login link from that path, and the link is opened as a web page. The login state is read when
 * the dialog is built and again at each layout.
 */
#include "ui/store/account/VLMyAccountModal.h"

#include "foundation/files/VLWebPageOpener.h"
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

    if (onlineManager.isLoggedIn())
    {
        for (auto* button : { &accountDetailsButton, &changePasswordButton, &deleteAccountButton })
        {
            addAndMakeVisible (button);
            button->addListener (this);
        }
    }
}

VLMyAccountModal::~VLMyAccountModal()
{
    // Removes the listener from all three buttons even if the user was logged out and none was
    // registered; JUCE ignores a listener it does not hold.
    for (auto* button : { &accountDetailsButton, &changePasswordButton, &deleteAccountButton })
        button->removeListener (this);
}

void VLMyAccountModal::buttonClicked (juce::Button* button)
{
    // The last branch is the fallback, so a further button needs its own comparison here or it
    // would open the deletion page.
    const auto pagePath = button == &accountDetailsButton   ? "/my-account/"
                        : button == &changePasswordButton   ? "/my-account/edit-account/"
                                                            : "/my-account/wpf-delete-account/";

    // Signed in through the link; the dialog stays open.
    openWebPage (onlineManager.makeWebLoginUrl (pagePath));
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

    if (onlineManager.isLoggedIn())
    {
        // Margins run top, right, bottom, left. In a dialog 400 wide, the 10-pixel inset leaves
        // 380 and the side margins leave a button of 180.
        column.items.add (juce::FlexItem (accountDetailsButton).withHeight (30.0f).withMargin ({ 10.0f, 100.0f, 5.0f, 100.0f }));

        for (auto* button : { &changePasswordButton, &deleteAccountButton })
            column.items.add (juce::FlexItem (*button).withHeight (30.0f).withMargin ({ 5.0f, 100.0f, 5.0f, 100.0f }));
    }

    column.items.add (juce::FlexItem().withFlex (1.0f));
    column.performLayout (getLocalBounds().reduced (10));
}
