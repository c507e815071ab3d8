/*
 * Checks the geometry of a button with two lines of text and then its rendering. The first loop
 * compares the caption and value rectangles at three heights. The second renders the button
 * enabled and disabled and counts near-white pixels inside those same rectangles.
 */
#include "ui/sampleeditor/details/VLDualTextButton.h"

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"

#include <gtest/gtest.h>

using namespace vltest::ui;

namespace
{
// All three channels must exceed 180, which leaves out strongly coloured pixels and dim text.
bool isWhitish (juce::Colour c)      { return c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180; }
} // namespace

TEST (DualTextButton, drawsTheCaptionAboveTheValueAndFadesWhenDisabled)
{
    VLLookAndFeel lookAndFeel;
    // Declared after the look and feel it refers to, so it is destroyed first.
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };

    const struct
    {
        const char* name;
        int width, height;
        juce::Rectangle<int> caption, value;
    } layouts[] = {
        // Font height min(0.6 x H, 16), line height 0.6 of it, rounded.
        { "49 high", 120, 49, { 1, 10, 118, 10 }, { 1, 29, 118, 10 } },
        { "30 high", 120, 30, { 1, 1, 118, 10 }, { 1, 20, 118, 10 } },
        { "20 high", 120, 20, { 1, -1, 118, 7 }, { 1, 13, 118, 7 } },
    };

    for (const auto& c : layouts)
    {
        VLDualTextButton button;
        button.setSize (c.width, c.height);
        EXPECT_EQ (button.getCaptionArea(), c.caption) << c.name;
        EXPECT_EQ (button.getValueArea(), c.value) << c.name;
    }

    int enabledWhite = 0;

    // The enabled pass has to run first, because its pixel count is the measure for the disabled
    // one.
    for (const auto enabled : { true, false })
    {
        VLDualTextButton button;
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.75f));
        button.setCaptionText ("Loop Mode");
        button.setValueText ("Looping");
        button.setEnabled (enabled);
        button.setSize (120, 49);

        // A black backdrop behind a black button leaves the text as the source of bright pixels.
        const auto image = renderComponent (button, juce::Colours::black);
        saveScreenshot (image, "dual-text-button", enabled ? "enabled" : "disabled");

        const auto captionWhite = countPixels (image, button.getCaptionArea(), isWhitish);
        const auto valueWhite = countPixels (image, button.getValueArea(), isWhitish);

        if (enabled)
        {
            EXPECT_GT (captionWhite, 20);
            EXPECT_GT (valueWhite, 20);
            enabledWhite = captionWhite + valueWhite;
        }
        else
        {
            EXPECT_LT (captionWhite + valueWhite, enabledWhite / 4) << "the disabled text is not faint";
        }
    }
}
