/*
 * Draws a name with an optional star and splits mouse releases between the two. paintButton() lays
 * out the text, derives the star's place from where the text starts and stores it in iconBounds.
 * mouseUp() tests against that stored rectangle, so a click is judged by what was last painted.
 */
#include "ui/performance/presetname/VLFilenameBoxTextButton.h"

#include "ui/performance/artwork/VLMainViewImages.h"
#include "ui/shell/fonts/VLFontLibrary.h"

void VLFilenameBoxTextButton::setFavourite (bool isFavourite)
{
    if (favourite == isFavourite)
        return;

    favourite = isFavourite;
    repaint();
}

void VLFilenameBoxTextButton::setShowFavouriteIcon (bool shouldShow)
{
    if (showFavouriteIcon == shouldShow)
        return;

    showFavouriteIcon = shouldShow;
    setEnabled (shouldShow);
    repaint();
}

float VLFilenameBoxTextButton::iconXForTextStart (float textX)
{
    // Centres the 15 pixel star between the edge and the text: text at 65 puts it at 25, with 25
    // pixels free on both sides. Text at 20, the leftmost start paintButton() allows, gives 5, so
    // the star ends just where the text begins.
    return textX - 20.0f > 5.0f ? (textX - 25.0f) * 0.5f + 5.0f : 5.0f;
}

void VLFilenameBoxTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && e.mods.isLeftButtonDown() && iconBounds.contains (e.position))
    {
        // Lift the button out of its pressed look without the click a release would fire.
        setState (isMouseOver (true) ? buttonOver : buttonNormal);
        listeners.call ([] (Listener& l) { l.favouriteIconClicked(); });
        return;
    }

    juce::TextButton::mouseUp (e);
}

void VLFilenameBoxTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto background = findColour (getToggleState() ? buttonOnColourId : buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, background, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Long names are cut, never squeezed.
    juce::GlyphArrangement glyphs;
    // The 20 pixels kept free on each side leave room for the star. The clamps keep a tiny button
    // from passing a negative size.
    glyphs.addFittedText (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (15.0f), getButtonText(),
                          20.0f, 10.0f, (float) juce::jmax (0, getWidth() - 40), (float) juce::jmax (0, getHeight() - 20),
                          juce::Justification::centred, 2, 1.0f);
    g.setColour (juce::Colours::white);
    glyphs.draw (g);

    if (! showFavouriteIcon)
    {
        // An empty rectangle contains no point, so mouseUp() cannot hit a hidden star.
        iconBounds = {};
        return;
    }

    const auto textBounds = glyphs.getBoundingBox (0, -1, true);
    iconBounds = { iconXForTextStart (textBounds.getX()), ((float) getHeight() - iconSize) * 0.5f, iconSize, iconSize };

    // Drawn at whole pixels, while the click target keeps its fraction.
    const juce::Rectangle<int> iconArea ((int) iconBounds.getX(), (int) iconBounds.getY(), (int) iconSize, (int) iconSize);
    g.drawImage (favourite ? VLMainViewImages::filledStar() : VLMainViewImages::outlinedStar(), iconArea.toFloat(),
                 juce::RectanglePlacement::centred);
}
