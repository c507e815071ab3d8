/*
 * Label text is checked in two ways here: by reading the label's font back, and by painting the
 * label white into an image and measuring how opaque its pixels are. The font tests cover the fit
 * to the label's height, the maximum and fixed heights that limit or replace it, and the typefaces
 * shared with the font library. The picture tests cover turning, wrapping, dimming and shrinking.
 * The fit runs when the height changes, so a limit has to be set before the size to count.
 */
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/widgets/VLLabel.h"

#include "../VLShellTestFixture.h"

using namespace vltest::ui;

namespace
{
class VLLabelTest : public VLShellTest
{
protected:
    static juce::Image renderWhiteText (VLLabel& label)
    {
        // The colour stays on the label after the call, so a screenshot taken later shows white
        // text too. White is fully opaque, so a pixel's alpha tells how much ink it holds.
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        return renderComponent (label);
    }

    static int inkIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        return countPixels (image, area, alphaAbove (100));
    }
};
} // namespace

TEST_F (VLLabelTest, fitsItsFontToSixTenthsOfItsHeightUpToTheMaximumUnlessAFixedHeightIsSet)
{
    // The fit is min (maximum, 0.6 * height): 20 gives 12, while 40 gives 24 and is cut to 16
    // unless the maximum is 30. A fixed 25 replaces the result even above the maximum.
    const struct { int height; float maxHeight; float fixedHeight; float expected; } cases[] = {
        { 20, 16.0f, -1.0f, 12.0f },
        { 40, 16.0f, -1.0f, 16.0f },
        { 10, 16.0f, -1.0f, 6.0f },
        { 40, 30.0f, -1.0f, 24.0f },
        { 20, 16.0f, 25.0f, 25.0f },
        { 90, 16.0f, 25.0f, 25.0f },
        { 40, 16.0f, 0.0f, 16.0f },     // 0 or less means no fixed height
        { 40, 16.0f, -3.0f, 16.0f },
    };

    for (const auto& c : cases)
    {
        VLLabel label ("label", "Text");
        label.setMaxFontHeight (c.maxHeight);
        label.setFixedFontHeight (c.fixedHeight);
        // Sizing comes last because a new maximum does not refit the font until the height
        // changes.
        label.setSize (100, c.height);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.expected) << "height " << c.height << ", fixed " << c.fixedHeight;
    }
}

TEST_F (VLLabelTest, refitsOnlyWhenItsHeightChangesAndKeepsTheWeight)
{
    VLLabel label ("label", "Text");
    label.setFontWeight (VLLabel::bold);
    label.setSize (100, 20);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.getFont().getTypefacePtr(), VLFontLibrary::getInstance()->boldTypeface);

    // Same height: no new fit, so neither a new width nor a new maximum changes the font.
    label.setFont (label.getFont().withHeight (9.0f));
    // 9 is neither the 12 that a height of 20 gives nor the new maximum of 8, so an unwanted refit
    // at either step would show.
    label.setSize (160, 20);
    label.setMaxFontHeight (8.0f);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 9.0f);

    // The maximum set earlier takes effect now: 0.6 * 30 = 18 is cut to 8.
    label.setSize (160, 30);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 8.0f);

    // A new weight brings back the 14-high font until the next height change.
    label.setFontWeight (VLLabel::light);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
    EXPECT_EQ (label.getFont().getTypefacePtr(), VLFontLibrary::getInstance()->lightTypeface);
    // 0.6 * 10 = 6 lies below the maximum of 8, and the refit must keep the light face.
    label.setSize (160, 10);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 6.0f);
    EXPECT_EQ (label.getFont().getTypefacePtr(), VLFontLibrary::getInstance()->lightTypeface);

    // A fixed height survives weight changes and resizes.
    label.setFixedFontHeight (25.0f);
    label.setFontWeight (VLLabel::bold);
    // Without the fixed height, 0.6 * 70 = 42 would be cut to 8, and the weight change would have
    // left 14.
    label.setSize (160, 70);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 25.0f);
    EXPECT_FALSE (label.getFont().isUnderlined());
}

TEST_F (VLLabelTest, aWeightOutsideTheKnownOnesDrawsRegular)
{
    const auto* library = VLFontLibrary::getInstance();

    for (const int weight : { 0, 3, 7, -1 })
    {
        VLLabel label;
        label.setFontWeight (weight);
        // This compares typeface pointers, so the label has to use the library's own typeface
        // object, not an equal copy.
        EXPECT_EQ (label.getFont().getTypefacePtr(), library->regularTypeface) << "weight " << weight;
    }
}

TEST_F (VLLabelTest, aTurnedLabelDrawsTheHorizontalTextTurnedAQuarterAboutItsCentre)
{
    const auto render = [] (int orientation, int width, int height)
    {
        VLLabel label ("label", "Turn me 90");
        label.setJustificationType (juce::Justification::centred);
        // A fitted font would follow the height, 20 for the horizontal label but 100 for the
        // turned ones. The fixed height keeps the glyphs the same size, so the pictures can be
        // compared pixel by pixel.
        label.setFixedFontHeight (12.0f);
        label.setBorderSize ({});
        label.setOrientation (orientation);
        label.setSize (width, height);
        return renderWhiteText (label);
    };

    const auto horizontal = render (VLLabel::horizontal, 100, 20);
    const auto upward = render (VLLabel::readsUpward, 20, 100);
    const auto downward = render (VLLabel::readsDownward, 20, 100);
    saveScreenshot (upward, "label", "reads-upward");
    saveScreenshot (downward, "label", "reads-downward");

    // Upward, the start of the line is at the bottom; downward, at the top. Pixel (x, y) of
    // the horizontal text lands on (y, 99 - x) upward and on (19 - y, x) downward.
    const auto alphaAt = [] (const juce::Image& image, int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };
    int inked = 0, upwardMismatches = 0, downwardMismatches = 0;

    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            const auto reference = alphaAt (horizontal, x, y);
            inked += reference > 100 ? 1 : 0;
            // Antialiased edges need not come out alike once glyphs are turned, so an alpha
            // difference of up to 64 out of 255 passes. As an example of the mapping, (0, 0) is
            // compared with (0, 99) here and with (19, 0) below.
            upwardMismatches += std::abs (reference - alphaAt (upward, y, 99 - x)) > 64 ? 1 : 0;
            downwardMismatches += std::abs (reference - alphaAt (downward, 19 - y, x)) > 64 ? 1 : 0;
        }
    }

    // Three blank images would match perfectly, so enough ink is required first. The mismatches
    // must then stay under a twentieth of it: fewer than 15 for 300 inked pixels.
    ASSERT_GT (inked, 100);
    EXPECT_LT (upwardMismatches, inked / 20);
    EXPECT_LT (downwardMismatches, inked / 20);

    // Centred on the label.
    for (const auto* image : { &upward, &downward })
    {
        const auto ink = boundsOfPixels (*image, alphaAbove (100));
        EXPECT_NEAR (ink.getCentreX(), 10, 2);
        EXPECT_NEAR (ink.getCentreY(), 50, 3);
    }
}

TEST_F (VLLabelTest, aTurnedLabelLaysOutAsManyLinesAsItsInnerWidthHolds)
{
    const auto inkWidth = [] (int width, const juce::String& text)
    {
        VLLabel label ("turned", text);
        label.setFixedFontHeight (14.0f);
        label.setBorderSize ({});
        label.setOrientation (VLLabel::readsDownward);
        label.setSize (width, 80);
        const auto image = renderWhiteText (label);
        saveScreenshot (image, "label", "reads-downward-" + juce::String (width) + "-wide");
        // Lines of a turned label stack along x, so the ink's width shows how many there are. One
        // line of a 14-high font stays within 14 pixels; more than 20 takes at least two.
        return boundsOfPixels (image, alphaAbove (100)).getWidth();
    };

    // 20 / 14 holds one line: a long text is squeezed along the label. 60 / 14 holds four:
    // the words wrap across the label's width.
    const juce::String words ("Lower Upper Middle Outer");
    EXPECT_LE (inkWidth (20, words), 14);
    EXPECT_GT (inkWidth (60, words), 20);
}

TEST_F (VLLabelTest, aDisabledLabelDrawsItsTextAtHalfItsColoursAlpha)
{
    juce::Component parent;
    parent.setSize (120, 30);
    VLLabel label ("label", "Disabled");
    label.setSize (120, 30);
    parent.addAndMakeVisible (label);

    // Glyph edges are partly transparent, but the inside of a stroke reaches the full alpha of the
    // text colour. The maximum over the image therefore gives that alpha whatever the antialiasing
    // does.
    const auto strongest = [&label]
    {
        const auto image = renderWhiteText (label);
        int maximum = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                maximum = juce::jmax (maximum, (int) image.getPixelAt (x, y).getAlpha());

        return maximum;
    };

    EXPECT_GE (strongest(), 250);

    // The parent's flag counts as the label's own.
    parent.setEnabled (false);
    // Half of white's 255 is 127.5, hence 128 with a small tolerance.
    EXPECT_NEAR (strongest(), 128, 2);
    saveScreenshot (label, "label", "disabled", juce::Colours::darkgrey);
}

TEST_F (VLLabelTest, aLabelThatShrinksToFitDrawsAWideTextSmallerAndWholeAndLeavesANarrowOneAlone)
{
    const struct { const char* text; bool shrinks; bool smaller; } cases[] = {
        { "PRESSURE CURVE", false, false },
        { "PRESSURE CURVE", true, true },
        { "MIN", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.shrinks ? " shrinking" : ""));
        VLLabel label ({}, c.text);
        label.setFixedFontHeight (20.0f);
        label.setShrinksToFitWidth (c.shrinks);
        label.setBounds (0, 0, 100, 20);

        const auto font = label.getFontToDraw();
        // Comparing the two flags checks both directions: the wide text must get smaller when
        // asked to, and the others must keep the full 20.
        EXPECT_EQ (font.getHeight() < 20.0f, c.smaller);

        if (c.shrinks)
        {
            EXPECT_LE (font.getStringWidthFloat (c.text), label.getTextBox().getWidth());
        }

        // Whole: the ink spans nearly the box inside the border, not a shortened text and an ellipsis.
        const auto image = renderWhiteText (label);
        const auto ink = boundsOfPixels (image, alphaAbove (100));

        if (c.smaller)
        {
            // A font shrunk far too much would still pass the width check above; this lower bound
            // catches it.
            EXPECT_GT (ink.getWidth(), 80);
        }
    }
}
