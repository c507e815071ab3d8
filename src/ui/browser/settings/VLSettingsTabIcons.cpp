/*
 * Draws the tab icons in code, white on a transparent square image. makeSettingsTabIcon picks the
 * drawing helpers by tab name and wraps the finished image in a drawable. The two curve icons
 * share graphArea, so grid and curve stay aligned. A name without a drawing gives null, which
 * callers must expect.
 */
#include "ui/browser/settings/VLSettingsTabIcons.h"

#include "ui/shell/fonts/VLFontLibrary.h"

namespace
{
// The shapes below use fixed coordinates on this 100 pixel canvas and do not scale, so another
// size means adapting them too.
constexpr int iconSize = 100;
const juce::Rectangle<float> graphArea { 18.0f, 18.0f, 64.0f, 64.0f };

void drawGrid (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.35f));

    // Five lines each way enclose four cells: with a width of 64 they are 16 apart, at 18, 34, 50,
    // 66 and 82.
    for (int i = 0; i <= 4; ++i)
    {
        const auto step = (float) i * graphArea.getWidth() / 4.0f;
        g.drawLine (graphArea.getX() + step, graphArea.getY(), graphArea.getX() + step, graphArea.getBottom(), 1.5f);
        g.drawLine (graphArea.getX(), graphArea.getY() + step, graphArea.getRight(), graphArea.getY() + step, 1.5f);
    }
}

void drawCurve (juce::Graphics& g, juce::Point<float> control)
{
    juce::Path curve;
    curve.startNewSubPath (graphArea.getBottomLeft());
    // The control point bends the line without lying on it. The bottom right corner (82, 82) pulls
    // the middle to (66, 66), a curve that rises late; the top left corner (18, 18) pulls it to
    // (34, 34), one that rises early.
    curve.quadraticTo (control, graphArea.getTopRight());
    g.setColour (juce::Colours::white);
    g.strokePath (curve, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawWord (juce::Graphics& g, const juce::String& word, float height, juce::Rectangle<int> area)
{
    g.setColour (juce::Colours::white);
    g.setFont (VLFontLibrary::getFont (VLFontLibrary::bold).withHeight (height));
    g.drawText (word, area, juce::Justification::centred, false);
}

void drawClipboard (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle ({ 24.0f, 18.0f, 52.0f, 68.0f }, 6.0f, 5.0f);

    // The clip at the top edge, drawn over the board's outline.
    g.fillRoundedRectangle ({ 38.0f, 11.0f, 24.0f, 14.0f }, 4.0f);

    // Three text lines with their tops at 38, 51 and 64, inside the board's outline.
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle ({ 35.0f, 38.0f + 13.0f * (float) i, 30.0f, 4.0f }, 2.0f);
}

/** A toothed wheel with a hole in its middle, filled white. */
void drawGear (juce::Graphics& g, juce::Point<float> centre, float radius, int teeth)
{
    const auto toothDepth = radius * 0.28f;
    const auto inner = radius - toothDepth;
    const auto step = juce::MathConstants<float>::twoPi / (float) teeth;

    juce::Path wheel;

    for (int i = 0; i < teeth; ++i)
    {
        const auto start = step * (float) i;
        // Each tooth climbs from the inner circle, runs flat along the outer one from 0.15 to 0.4
        // of its step, and falls back by 0.6. With 10 teeth a step is 36 degrees, so the flat top
        // runs from 5.4 to 14.4 degrees.
        const float angles[] = { start, start + step * 0.15f, start + step * 0.4f, start + step * 0.6f, start + step * 0.85f };
        const float radii[] = { inner, radius, radius, inner, inner };

        for (int k = 0; k < 5; ++k)
        {
            const auto point = centre.getPointOnCircumference (radii[k], angles[k]);

            if (i == 0 && k == 0)
                wheel.startNewSubPath (point);
            else
                wheel.lineTo (point);
        }
    }

    wheel.closeSubPath();
    wheel.addEllipse (juce::Rectangle<float> (radius * 0.8f, radius * 0.8f).withCentre (centre));
    // Under the even-odd rule the circle inside the wheel counts as outside, which leaves it
    // unfilled as the hole. For a radius of 30 the hole's radius is 12, well within the inner
    // circle at 21.6.
    wheel.setUsingNonZeroWinding (false);

    g.setColour (juce::Colours::white);
    g.fillPath (wheel);
}
} // namespace

std::unique_ptr<juce::Drawable> makeSettingsTabIcon (const juce::String& tabName)
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);

    {
        // The inner scope destroys the graphics context before the image is used, so that all
        // drawing has reached it.
        juce::Graphics g (image);

        if (tabName == "Main")
        {
            drawWord (g, "MIDI", 38.0f, image.getBounds());
        }
        else if (tabName == "Velocity")
        {
            drawGrid (g);
            drawCurve (g, graphArea.getBottomRight());
        }
        else if (tabName == "MPE")
        {
            drawGrid (g);
            drawCurve (g, graphArea.getTopLeft());
            // Drawn last, over the grid in the lower right, the area this curve bends away from.
            drawWord (g, "MPE", 26.0f, { 40, 52, 56, 30 });
        }
        else if (tabName == "General")
        {
            drawClipboard (g);
        }
        else if (tabName == "Engine")
        {
            // The centres lie a little closer than the two radii added together, so the wheels'
            // outer circles overlap: the first two are about 45.6 apart against 30 + 17 = 47.
            drawGear (g, { 40.0f, 58.0f }, 30.0f, 10);
            drawGear (g, { 76.0f, 30.0f }, 17.0f, 8);
            drawGear (g, { 78.0f, 74.0f }, 13.0f, 7);
        }
        else
        {
            return nullptr;
        }
    }

    auto icon = std::make_unique<juce::DrawableImage>();
    icon->setImage (image);
    return icon;
}
