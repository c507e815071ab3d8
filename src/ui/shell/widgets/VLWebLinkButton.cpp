/*
 * Paints the button's text through the look and feel and leaves out the background step, with one
 * grey per toggle state.
 */
#include "ui/shell/widgets/VLWebLinkButton.h"

VLWebLinkButton::VLWebLinkButton()
{
    setColour (textColourOnId, juce::Colour (0xff555555));
    setColour (textColourOffId, juce::Colour (0xff808080));
}

void VLWebLinkButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    getLookAndFeel().drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
