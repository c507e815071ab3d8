#include "ui/browser/settings/VLSettingsTabIcons.h"

#include "ui/shell/fonts/VLFontLibrary.h"

namespace
{
constexpr int iconSize = 100;
const juce::Rectangle<float> graphArea { 18.0f, 18.0f, 64.0f, 64.0f };

void drawGrid (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.35f));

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
} // namespace

std::unique_ptr<juce::Drawable> makeSettingsTabIcon (const juce::String& tabName)
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);

    {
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
            drawWord (g, "MPE", 26.0f, { 40, 52, 56, 30 });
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
