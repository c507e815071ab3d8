/*
 * Draws two lines of text around a button's vertical centre and repaints when either text changes.
 * One font height, derived from the button's height, sets both the text size and the line height
 * that the two areas are built from, so text and areas scale together on resize.
 */
#include "ui/sampleeditor/details/VLDualTextButton.h"

VLDualTextButton::VLDualTextButton()
    : juce::Button ({})
{
}

void VLDualTextButton::setCaptionText (const juce::String& newText)
{
    captionText = newText;
    repaint();
}

void VLDualTextButton::setValueText (const juce::String& newText)
{
    valueText = newText;
    repaint();
}

juce::Font VLDualTextButton::getValueFont() const
{
    return juce::Font (juce::jmin ((float) getHeight() * 0.6f, 16.0f));
}

int VLDualTextButton::getLineHeight() const
{
    return juce::roundToInt (getValueFont().getHeight() * 0.6f);
}

juce::Rectangle<int> VLDualTextButton::getCaptionArea() const
{
    // At a height of 40 the font is 16 (the cap), a line is 10, the caption spans y 6 to 16 and
    // the value y 25 to 35.
    const auto lineHeight = getLineHeight();
    return { 1, getHeight() / 2 - lineHeight - 4, getWidth() - 2, lineHeight };
}

juce::Rectangle<int> VLDualTextButton::getValueArea() const
{
    const auto lineHeight = getLineHeight();
    return { 1, getHeight() / 2 + lineHeight / 2, getWidth() - 2, lineHeight };
}

void VLDualTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto colourId = getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId;
    getLookAndFeel().drawButtonBackground (g, *this, findColour (colourId), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // isEnabled() is false also while a parent is disabled.
    g.setColour (juce::Colours::white.withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));

    // Both text areas are two pixels narrower than the button, so at a width of 2 or less they
    // have no room.
    if (getWidth() - 2 <= 0)
        return;

    const auto valueFont = getValueFont();
    g.setFont (valueFont.boldened());
    g.drawFittedText (captionText, getCaptionArea(), juce::Justification::centred, 2);
    g.setFont (valueFont);
    g.drawFittedText (valueText, getValueArea(), juce::Justification::centred, 2);
}
