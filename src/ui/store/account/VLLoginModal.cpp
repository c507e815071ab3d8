#include "ui/store/account/VLLoginModal.h"

#include "ui/shell/dialogs/VLDialogPainting.h"

VLLoginModal::VLLoginModal (VLAudioProcessor& processorToUse, VLOnlineManager& onlineManagerToUse, bool isWelcomeFlow)
    : processor (processorToUse),
      onlineManager (onlineManagerToUse),
      welcomeFlow (isWelcomeFlow)
{
    juce::ignoreUnused (processor, onlineManager);

    VLDialogPainting::makeCloseButton (closeButton);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);
}

void VLLoginModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

void VLLoginModal::resized()
{
    closeButton.setBounds (7, 7, 46, 36);
}

void VLLoginModal::buttonClicked (juce::Button*)
{
    closeThroughManager();
}
