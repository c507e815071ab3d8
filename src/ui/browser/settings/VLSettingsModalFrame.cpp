/*
 * Frames a dialog's content with a background and a close button, keeping only a pointer to the
 * content, which the derived dialog owns.
 */
#include "ui/browser/settings/VLSettingsModalFrame.h"

#include "ui/shell/dialogs/VLDialogPainting.h"

VLSettingsModalFrame::VLSettingsModalFrame (VLAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    VLDialogPainting::makeCloseButton (closeButton);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);
}

VLSettingsModalFrame::~VLSettingsModalFrame()
{
    closeButton.removeListener (this);
}

void VLSettingsModalFrame::setContent (juce::Component& contentToShow)
{
    content = &contentToShow;
    addAndMakeVisible (contentToShow);
    // Content added after the button would otherwise cover it and take its clicks.
    closeButton.toFront (false);
    resized();
}

void VLSettingsModalFrame::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, juce::Colour (0xff555555).withAlpha ((juce::uint8) 0xf7));
}

void VLSettingsModalFrame::resized()
{
    // A layout can run before setContent has supplied anything.
    if (content != nullptr)
        content->setBounds (getLocalBounds());

    // With a width of 570 the button spans x 542 to 560, 10 pixels from the edge.
    closeButton.setBounds (getWidth() - 28, 10, 18, 18);
}

void VLSettingsModalFrame::buttonClicked (juce::Button*)
{
    closeThroughManager();
}
