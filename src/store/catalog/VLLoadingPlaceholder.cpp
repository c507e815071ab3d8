/*
 * Draws the loading picture once and hands out the same image afterwards.
 */
#include "store/catalog/VLLoadingPlaceholder.h"

namespace
{
juce::Image makePlaceholder()
{
    juce::Image image (juce::Image::RGB, 200, 200, true);
    juce::Graphics g (image);
    const auto area = image.getBounds();

    g.fillAll (juce::Colour (0xFFEEEEEE));
    g.setColour (juce::Colour (0xFFCCCCCC));
    g.drawRect (area, 2);
    g.setColour (juce::Colour (0xFF999999));
    g.setFont (14.0f);
    g.drawText ("Loading...", area, juce::Justification::centred, true);
    return image;
}
} // namespace

juce::Image getLoadingPlaceholderImage()
{
    // C++ initialises a local static once even when threads race. Copies of a juce::Image share
    // their pixels, so callers must not draw into the result.
    static const juce::Image placeholder = makePlaceholder();
    return placeholder;
}
