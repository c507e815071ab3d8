/*
 * Stateless helpers that give the choosers one look: a title label is configured through its own
 * setters, while rows and the card are drawn straight onto the Graphics passed in.
 */
#include "ui/browser/choosers/VLChooserListStyle.h"

#include "ui/shell/fonts/VLFontLibrary.h"

namespace VLChooserListStyle
{
void styleTitle (VLLabel& title)
{
    title.setFontWeight (VLLabel::bold);
    title.setFixedFontHeight (25.0f);
    title.applyFont();
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, juce::Colour::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.9f));
}

void paintRow (juce::Graphics& g, const juce::String& text, int width, int height, bool selected)
{
    g.fillAll (selected ? juce::Colour::fromFloatRGBA (0.1f, 0.2f, 0.4f, 1.0f)
                        : juce::Colour::fromFloatRGBA (0.2f, 0.2f, 0.2f, 1.0f));
    g.setColour (juce::Colours::white);
    // The font scales with the row: a row 30 high gets text 21 high.
    g.setFont (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight ((float) height * 0.7f));
    g.drawText (text, 5, 0, width, height, juce::Justification::centredLeft, true);
}

void paintCard (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    // The cast picks the 8-bit overload of withAlpha; 0xF2 is 242 of 255, about 95% opaque.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (bounds.toFloat(), 10.0f);
}
} // namespace VLChooserListStyle
