/*
 * Keeps a label's font in step with its weight and height, and draws its text as a filled path
 * that can be turned a quarter turn. applyFont sets the font afresh; fitFontToHeight then only
 * scales it, skipping a height it has just fitted. Painting starts from the look and feel's font
 * and border and shrinks a copy of that font if asked, so the stored font stays as it was.
 */
#include "ui/shell/widgets/VLLabel.h"

#include "ui/shell/fonts/VLFontLibrary.h"

VLLabel::VLLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
    applyFont();
}

void VLLabel::applyFont()
{
    auto weightFont = VLFontLibrary::getFont (fontWeight);
    weightFont.setUnderline (false);

    // A fixed height must be put back here, since the font fetched for the weight brings its own
    // height.
    if (fixedFontHeight > 0.0f)
        weightFont.setHeight (fixedFontHeight);

    setFont (weightFont);
    fontApplied = true;
}

void VLLabel::fitFontToHeight()
{
    if (fixedFontHeight > 0.0f)
        return;

    const auto height = (float) getHeight();

    if (height == lastFittedHeight)
        return;

    lastFittedHeight = height;
    // Scales the current font, so its weight stays: a height of 20 gives 12, while 40 would give
    // 24 but stops at a maxFontHeight of 16.
    setFont (getFont().withHeight (juce::jmin (maxFontHeight, height * 0.6f)));
}

void VLLabel::setFontWeight (int weight)
{
    fontWeight = weight;
    applyFont();
}

void VLLabel::setFixedFontHeight (float height)
{
    if (height != fixedFontHeight)
    {
        fixedFontHeight = height;
        applyFont();
    }
}

void VLLabel::setMaxFontHeight (float height)
{
    maxFontHeight = height;
    fitFontToHeight();
}

void VLLabel::setOrientation (int newOrientation)
{
    if (newOrientation != orientation)
    {
        orientation = newOrientation;
        repaint();
    }
}

void VLLabel::resized()
{
    // The editor of an editable label is not resized here: the label sizes itself, not its editor.
    if (! fontApplied)
        applyFont();

    fitFontToHeight();
}

void VLLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    if (! isBeingEdited())
    {
        drawText (g);
    }
    else if (isEnabled())
    {
        g.setColour (findColour (outlineColourId));
    }

    g.drawRect (getLocalBounds());
}

void VLLabel::setShrinksToFitWidth (bool shouldShrink)
{
    if (shouldShrink != shrinksToFitWidth)
    {
        shrinksToFitWidth = shouldShrink;
        repaint();
    }
}

juce::Rectangle<float> VLLabel::getTextBox()
{
    const auto area = getLookAndFeel().getLabelBorderSize (*this).subtractedFrom (getLocalBounds()).toFloat();

    // A turned label lays its text out in the transposed box, then turns it into place.
    if (orientation == readsUpward || orientation == readsDownward)
        return { area.getY(), area.getX(), area.getHeight(), area.getWidth() };

    return area;
}

juce::Font VLLabel::getFontToDraw()
{
    const auto labelFont = getLookAndFeel().getLabelFont (*this);

    if (! shrinksToFitWidth)
        return labelFont;

    const auto available = getTextBox().getWidth();
    const auto needed = labelFont.getStringWidthFloat (getText());

    // Text that fits keeps its size, and an empty text never reaches the division below. Text 100
    // wide in a box of 80 goes from height 16 to about 12.67.
    if (needed <= available || needed <= 0.0f || available <= 0.0f)
        return labelFont;

    // The width grows with the height; a hair less keeps rounding from cutting the last letter.
    return labelFont.withHeight (labelFont.getHeight() * available / needed * 0.99f);
}

void VLLabel::drawText (juce::Graphics& g)
{
    const auto alpha = isEnabled() ? 1.0f : 0.5f;
    const auto box = getTextBox();
    const auto labelFont = getFontToDraw();
    // At least one line, even when the font is taller than the box.
    const auto maxLines = juce::jmax (1, (int) (box.getHeight() / labelFont.getHeight()));

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (labelFont, getText(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                          getJustificationType(), maxLines, 0.0f);

    juce::Path path;
    glyphs.createPath (path);

    if (orientation == readsUpward || orientation == readsDownward)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        // The turn is about the label's centre, which is not the centre of the transposed box; the
        // shift makes up for that. In a borderless label 20 wide and 100 high, readsUpward turns
        // the box's centre (50, 10) to (-30, 10), and d = 40 moves it to (10, 50).
        const auto d = orientation == readsUpward ? (h - w) * 0.5f : -(h - w) * 0.5f;
        const auto angle = juce::MathConstants<float>::halfPi * (orientation == readsUpward ? -1.0f : 1.0f);

        path.applyTransform (juce::AffineTransform::rotation (angle, w * 0.5f, h * 0.5f).translated (d, d));
    }

    g.setColour (findColour (textColourId).withMultipliedAlpha (alpha));
    g.fillPath (path);

    // Stays the current colour on return, and paint draws the outline with it, so this must come
    // last.
    g.setColour (findColour (outlineColourId).withMultipliedAlpha (alpha));
}
