/*
 * Paints the button through the look and feel, with the fill chosen by toggle state, then the
 * text, and last the outline, so nothing paints over its edge.
 */
#include "ui/shell/lookandfeel/VLOutlineButton.h"

void VLOutlineButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto& laf = getLookAndFeel();
    const auto background = findColour (getToggleState() ? buttonOnColourId : buttonColourId);

    laf.drawButtonBackground (g, *this, background, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    laf.drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (findColour (outlineColourId));
    g.drawRect (getLocalBounds());
}
