/*
 * Checks what the look and feel hands out (colours, fonts, a slider text box, tooltip layouts) and
 * what it draws, by rendering small components into images and measuring the pixels. The pixel
 * tests isolate one drawn part by colouring it white and making the rest transparent, then read
 * back an average colour, a bounding box or a count. Disabled drawing is reached by wrapping a
 * component in a disabled parent, which must happen after the component has its size. The expected
 * numbers are worked out from the component's size, so changing a size means recalculating them.
 */
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/lookandfeel/VLOutlineButton.h"
#include "ui/shell/widgets/VLDisabledAlpha.h"
#include "ui/shell/widgets/VLSlider.h"
#include "ui/shell/widgets/VLWebLinkButton.h"

#include "../VLShellTestFixture.h"

#include <juce_audio_utils/juce_audio_utils.h>

using namespace vltest::ui;

namespace
{
/** A panel button with its own disabled factor. */
struct FaintTextButton : public juce::TextButton, public VLDisabledAlpha
{
    explicit FaintTextButton (float factorToUse) : factor (factorToUse) {}
    // Expected to replace the standard factor of 0.5 while the button is disabled, and to have no
    // effect while it is enabled.
    float getDisabledAlphaFactor() const override { return factor; }
    float factor;
};

// The image button counterpart, tested apart because the standard factor for image buttons is 0.3,
// not 0.5.
struct FaintImageButton : public juce::ImageButton, public VLDisabledAlpha
{
    explicit FaintImageButton (float factorToUse) : factor (factorToUse) {}
    float getDisabledAlphaFactor() const override { return factor; }
    float factor;
};

/** A parent that disables what it holds, as a disabled screen would. */
struct Holder : public juce::Component
{
    // The child must have its final size before it comes here, since the size is copied once. It
    // stays at position (0, 0), so pixel coordinates in the holder's image are also the child's.
    // The child is not owned: the holder detaches it when destroyed, and it can be used again
    // afterwards.
    explicit Holder (juce::Component& child, bool enabled)
    {
        setSize (child.getWidth(), child.getHeight());
        addAndMakeVisible (child);
        // The child's own enabled flag stays set. Its isEnabled() turns false only because JUCE
        // asks the parents too, so drawing code that looked at the flag of the component alone
        // would miss this case.
        setEnabled (enabled);
    }
};

// Pass an opaque colour when the alpha is to be measured: clear() writes the colour as given, so
// with alpha 255 in each pixel the alpha read back after drawing is the opacity that was applied.
juce::Image opaqueImage (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

using VLLookAndFeelTest = VLShellTest;
} // namespace

TEST_F (VLLookAndFeelTest, setsItsColourTable)
{
    // Alpha comes first in these values: 0x8c is 140 of 255, about 55 % opaque, and 0x00000000
    // makes a part invisible, as with the slider thumb and the combo box outline.
    const struct { int id; juce::uint32 argb; } table[] = {
        { juce::TextButton::buttonColourId, 0x8c000000 },
        { juce::TooltipWindow::backgroundColourId, 0xffe3e3e3 },
        { juce::TooltipWindow::outlineColourId, 0xffb2b2b2 },
        { juce::Slider::thumbColourId, 0x00000000 },
        { juce::Slider::rotarySliderFillColourId, 0xff808080 },
        { juce::ComboBox::backgroundColourId, 0x8c000000 },
        { juce::ComboBox::outlineColourId, 0x00000000 },
        { juce::KeyboardComponentBase::upDownButtonBackgroundColourId, 0xffd9d9d9 },
        { juce::PopupMenu::backgroundColourId, 0x8c000000 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x8c484848 },
        { juce::ListBox::backgroundColourId, 0x8c000000 },
    };

    for (const auto& entry : table)
        EXPECT_EQ (lookAndFeel.findColour (entry.id).getARGB(), entry.argb) << std::hex << "colour id 0x" << entry.id;

    // The table's derivations: greys rounded to nearest, the menu colours the button colour
    // made darker and brighter by 0.4.
    EXPECT_EQ (juce::Colour::greyLevel (0.89f).getARGB(), 0xffe3e3e3u);
    // 0.7 x 255 is 178.5, and the expected 0xb2 is 178, so the half lands on the lower value here.
    EXPECT_EQ (juce::Colour::greyLevel (0.7f).getARGB(), 0xffb2b2b2u);
    // brighter() divides the distance to white by 1.4: 255 - 255 / 1.4 = 72.86, cut to 72, which
    // is 0x48. Alpha stays 0x8c. Darkening black leaves it black, which is why the menu background
    // in the table equals the button colour.
    EXPECT_EQ (juce::Colour (0x8c000000).brighter (0.4f).getARGB(), 0x8c484848u);

    // Everything else keeps the dark V4 scheme.
    const juce::LookAndFeel_V4 dark;
    // One colour id outside the table is compared as a sample.
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), dark.findColour (juce::Label::textColourId));
}

TEST_F (VLLookAndFeelTest, textButtonsUseBoldFontsOfSixTenthsTheirHeightUpToSixteenAndLinksRegularUnderlined)
{
    const auto* library = VLFontLibrary::getInstance();

    // 0.6 x 20 = 12 and 0.6 x 10 = 6 follow the ratio, while 0.6 x 40 = 24 is cut to the limit of
    // 16. The first pair spells out its type because the bare braces after it take theirs from it.
    for (const auto& [height, expected] : { std::pair { 20, 12.0f }, { 40, 16.0f }, { 10, 6.0f } })
    {
        juce::TextButton button;
        const auto font = lookAndFeel.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << "height " << height;
        EXPECT_EQ (font.getTypefacePtr(), library->boldTypeface);

        // The same method serves both kinds of button, so it has to tell a link from a plain text
        // button by the object it is given, not by the height.
        VLWebLinkButton link;
        const auto linkFont = lookAndFeel.getTextButtonFont (link, height);
        EXPECT_FLOAT_EQ (linkFont.getHeight(), expected);
        EXPECT_EQ (linkFont.getTypefacePtr(), library->regularTypeface);
        EXPECT_TRUE (linkFont.isUnderlined());
    }

    // Only one height is tried, and there the result is the limit of 16, so the ratio for lower
    // boxes is not covered.
    juce::ComboBox box;
    box.setSize (100, 40);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 16.0f);
    EXPECT_EQ (lookAndFeel.getComboBoxFont (box).getTypefacePtr(), library->boldTypeface);

    juce::Slider slider;
    // createSliderTextBox() returns a new label that the caller owns. A slider would normally take
    // it over; called directly, the test has to delete it.
    std::unique_ptr<juce::Label> textBox (lookAndFeel.createSliderTextBox (slider));
    EXPECT_EQ (textBox->getFont().getTypefacePtr(), library->regularTypeface);
    EXPECT_FLOAT_EQ (textBox->getFont().getHeight(), 14.0f);
}

TEST_F (VLLookAndFeelTest, disabledButtonsDrawAtTheirOwnFactorOrTheStandardOne)
{
    // Opaque white fill, so the drawn alpha is the factor.
    const auto fillAlpha = [] (juce::Button& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
        button.setSize (60, 30);
        // Built after setSize(), because the holder copies the button's size, and destroyed on
        // return, which frees the button from its disabled parent.
        Holder holder (button, false);
        // The patch covers x and y from 2 up to 8, near the corner, so that the centred text stays
        // out of the average.
        return averageColour (renderComponent (holder), { 2, 2, 6, 6 }).getFloatAlpha();
    };

    juce::TextButton plain ("Plain");
    FaintTextButton faint (0.2f);
    EXPECT_NEAR (fillAlpha (plain), 0.5f, 0.01f);
    EXPECT_NEAR (fillAlpha (faint), 0.2f, 0.01f);

    // Enabled, the own factor does not apply.
    faint.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    // The holder used by fillAlpha is gone, so the button has no disabled parent any more and
    // counts as enabled again.
    faint.setSize (60, 30);
    EXPECT_NEAR (averageColour (renderComponent (faint), { 2, 2, 6, 6 }).getFloatAlpha(), 1.0f, 0.01f);

    // Image buttons: 0.3 of their opacity, or their own factor.
    const auto imageAlpha = [] (juce::ImageButton& button)
    {
        const auto image = opaqueImage (juce::Colours::white, 20, 20);
        // The normal, over and down states get the same image at full opacity and without an
        // overlay colour, so the button's state cannot change the result. The first argument keeps
        // the button from resizing itself; the size set next equals the image's 20 x 20, so
        // nothing is scaled.
        button.setImages (false, true, false, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        button.setSize (20, 20);
        Holder holder (button, false);
        return averageColour (renderComponent (holder), { 5, 5, 10, 10 }).getFloatAlpha();
    };

    juce::ImageButton plainImage;
    FaintImageButton faintImage (0.6f);
    EXPECT_NEAR (imageAlpha (plainImage), 0.3f, 0.01f);
    EXPECT_NEAR (imageAlpha (faintImage), 0.6f, 0.01f);
}

TEST_F (VLLookAndFeelTest, buttonsFillSquareCornersAndTheOutlineButtonAddsItsFrame)
{
    VLOutlineButton button ("Outlined");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    button.setColour (VLOutlineButton::outlineColourId, juce::Colours::red);
    button.setSize (80, 30);

    const auto image = renderComponent (button);
    // (0, 0) and (79, 29) are the first and last pixels of an 80 x 30 button, so the frame must
    // reach the very edge on both ends. At (1, 1) only the alpha is checked: a rounded corner
    // would leave that pixel partly or wholly transparent.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (79, 29), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 255);   // square corner, filled
    saveScreenshot (image, "lookandfeel", "outline-button");
}

TEST_F (VLLookAndFeelTest, theComboArrowSitsRightOrLeftOfARightAlignedText)
{
    const auto arrowColumns = [] (juce::Justification justification)
    {
        juce::ComboBox box;
        // With a transparent background and no text in the box, the arrow is what remains to be
        // measured.
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
        box.setJustificationType (justification);
        box.setSize (100, 24);
        return boundsOfPixels (renderComponent (box), alphaAbove (100));
    };

    // Strokes through x 8, 12, 16 (with a 2-pixel pen: 7..17) or width - 19, -15, -11.
    const auto right = arrowColumns (juce::Justification::centredRight);
    // The variable is named after the text's justification, not the arrow's place: right-aligned
    // text puts the arrow at the left edge. The vertical centre of 12 is half the box height of
    // 24.
    EXPECT_NEAR (right.getX(), 7, 1);
    EXPECT_NEAR (right.getRight(), 17, 1);
    EXPECT_NEAR (right.getCentreY(), 12, 1);

    // The strokes run from 100 - 19 = 81 to 100 - 11 = 89, and half the 2-pixel pen adds one pixel
    // on each side, giving 80 to 90.
    const auto left = arrowColumns (juce::Justification::centredLeft);
    EXPECT_NEAR (left.getX(), 100 - 20, 1);
    EXPECT_NEAR (left.getRight(), 100 - 10, 1);
}

TEST_F (VLLookAndFeelTest, aScaledRotaryKnobShrinksItsInsetLineAndThumb)
{
    VLSlider knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The angle 0 points straight up and the range stops just short of a full turn, so the ring is
    // closed closely enough to touch the left, right and top of its bounds.
    knob.setRotaryParameters (0.0f, juce::MathConstants<float>::twoPi * 0.999f, true);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::white);
    // The fill is hidden here and the thumb is transparent in the colour table, which leaves only
    // the outline ring in the first picture.
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.0);
    knob.drawScale = 0.5f;
    knob.setSize (110, 110);

    // Bounds reduced by 5: radius 50, line width min(25, 8) x 0.5 = 4, arc radius 48: the
    // ring spans 46..50 from the centre (55, 55).
    const auto ring = boundsOfPixels (renderComponent (knob), alphaAbove (128));
    // The arc radius of 48 plus half the line width, 2, gives back the radius of 50, so the edges
    // lie at 55 - 50 = 5 and 55 + 50 = 105. These edges do not show the line width; the thumb's
    // centre below does, as it sits on the arc itself.
    EXPECT_NEAR (ring.getX(), 5, 1);
    EXPECT_NEAR (ring.getRight(), 105, 1);
    EXPECT_NEAR (ring.getY(), 5, 1);

    // The thumb: a circle of diameter 8 on the arc at the start angle (straight up).
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    // The same knob is drawn again with the colours swapped, so that the thumb is measured without
    // the ring around it. The value is still 0, which holds it at the start angle.
    knob.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    const auto thumb = boundsOfPixels (renderComponent (knob), alphaAbove (128));
    // Centred at y = 55 - 48 = 7 with a radius of 4, the thumb reaches from y 3 to 11: past the
    // ring's outer edge at 5, yet inside the component, so it is not clipped.
    EXPECT_NEAR (thumb.getWidth(), 8, 1);
    EXPECT_NEAR (thumb.getHeight(), 8, 1);
    EXPECT_NEAR (thumb.getCentreX(), 55, 1);
    EXPECT_NEAR (thumb.getCentreY(), 55 - 48, 1);
}

// JUCE's own V4 drawing leaves out the value arc of a disabled rotary slider, so falling back to
// it would fail here.
TEST_F (VLLookAndFeelTest, aDisabledKnobStillShowsItsValueArcAtHalfAlpha)
{
    VLSlider knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::white);
    knob.setRange (0.0, 1.0);
    // The maximum gives the longest arc and therefore plenty of pixels to judge.
    knob.setValue (1.0);
    knob.setSize (80, 80);

    // An average would mix in the empty background and the smoothed edges of the arc. The maximum
    // finds the pixels the arc covers fully, whose alpha is the opacity it was drawn with.
    const auto strongestAlpha = [] (const juce::Image& image)
    {
        int maximum = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                maximum = juce::jmax (maximum, (int) image.getPixelAt (x, y).getAlpha());
        return maximum;
    };

    EXPECT_EQ (strongestAlpha (renderComponent (knob)), 255);

    // The knob is wrapped only after the enabled picture was taken, since from here on it counts
    // as disabled.
    Holder holder (knob, false);
    const auto disabled = renderComponent (holder);
    // Half of 255 is 127.5, so rounding either way stays within the tolerance.
    EXPECT_NEAR (strongestAlpha (disabled), 128, 2);
    // Guards against a few stray pixels passing for the arc.
    EXPECT_GT (countPixels (disabled, disabled.getBounds(), alphaAbove (100)), 100);
}

TEST_F (VLLookAndFeelTest, menusTakeTheirColoursFromTheTargetComponentWhenThereIsOne)
{
    juce::PopupMenu::Item item ("Item");
    item.isEnabled = true;

    // Calls the drawing method directly, without opening a menu. Each call starts from a
    // transparent image, so a translucent highlight is read back unmixed, and (3, 3) lies near the
    // corner, away from the item's text.
    const auto highlightColour = [this, &item] (const juce::PopupMenu::Options& options)
    {
        juce::Image image (juce::Image::ARGB, 120, 24, true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItemWithOptions (g, image.getBounds(), true, item, options);
        return image.getPixelAt (3, 3);
    };

    juce::Component target;
    target.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff2060a0));

    EXPECT_EQ (highlightColour (juce::PopupMenu::Options().withTargetComponent (&target)), juce::Colour (0xff2060a0));
    // Stored premultiplied, the translucent grey comes back within a step of 0x8C484848.
    const auto standard = highlightColour (juce::PopupMenu::Options());
    // Premultiplied, 72 x 140 / 255 is about 39.5 and is stored as 39 or 40, which convert back to
    // about 71 or 73. Alpha itself is stored exactly.
    EXPECT_EQ (standard.getAlpha(), 0x8c);
    EXPECT_NEAR (standard.getRed(), 0x48, 1);
    EXPECT_NEAR (standard.getBlue(), 0x48, 1);

    // The background too, with its 60 % outline.
    target.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff102030));
    juce::Image background (juce::Image::ARGB, 50, 50, true);
    {
        juce::Graphics g (background);
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 50, 50, juce::PopupMenu::Options().withTargetComponent (&target));
    }
    EXPECT_EQ (background.getPixelAt (25, 25), juce::Colour (0xff102030));
    // The edge pixel only has to differ from the background, which shows that an outline was drawn
    // over it.
    EXPECT_NE (background.getPixelAt (0, 25), juce::Colour (0xff102030));
}

TEST_F (VLLookAndFeelTest, longTooltipsWrapByWordWithinFourHundredPixelsCentred)
{
    const juce::String text ("A tooltip with enough words in it that a single line would run well past the four hundred "
                             "pixels a tooltip may be wide, so it has to wrap between words.");
    // No width is passed, so the default limit applies; further down the same text is laid out
    // again for the real window.
    const auto layout = VLLookAndFeel::layoutTooltipText (text);

    ASSERT_GT (layout.getNumLines(), 1);
    EXPECT_LE (layout.getWidth(), 400.0f);

    // Centred: every line shares the centre of the widest; wrapped by word: no line ends mid-word.
    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        const auto& line = layout.getLine (i);
        const auto lineRange = line.getLineBoundsX();
        EXPECT_NEAR ((lineRange.getStart() + lineRange.getEnd()) * 0.5f, layout.getWidth() * 0.5f, 1.0f) << "line " << i;

        if (i > 0)
        {
            // stringRange indexes the original text, and the space at a break belongs to the line
            // before it, so the character ahead of a new line must be that space. The first line
            // has no character before it and is skipped.
            EXPECT_EQ (text[line.stringRange.getStart() - 1], ' ') << "line " << i;
        }
    }

    // Drawn in the window the look and feel sizes for it, the whole text stays inside: every
    // line fits between the outlines, and the text reaches down to the last line.
    const auto window = lookAndFeel.getTooltipBounds (text, {}, { 0, 0, 2000, 2000 });
    // The window must be narrower than the 400-pixel limit, or the drawing below would not show
    // that the text still fits a window shrunk around it.
    ASSERT_LT (window.getWidth(), 400);
    juce::Image image (juce::Image::ARGB, window.getWidth() + 40, window.getHeight(), true);
    {
        juce::Graphics g (image);
        // Keeps the drawing inside the window's own area, as a real window would, although the
        // image is 40 pixels wider.
        g.reduceClipRegion (0, 0, window.getWidth(), window.getHeight());
        lookAndFeel.drawTooltip (g, text, window.getWidth(), window.getHeight());
        g.resetToDefaultState();
    }
    saveScreenshot (image, "lookandfeel", "tooltip");

    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xffb2b2b2));
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xffe3e3e3));
    const auto fitted = VLLookAndFeel::layoutTooltipText (text, (float) window.getWidth());
    // The 2 pixels leave one for the outline on each side.
    EXPECT_LE (fitted.getWidth(), (float) window.getWidth() - 2.0f);
    EXPECT_LE (fitted.getHeight(), (float) window.getHeight());
    // The outline and the background are both light, so only text counts as dark. A blank
    // transparent pixel has brightness 0 and would count too, so the strips checked next must stay
    // inside the painted window.
    const auto darkText = [] (juce::Colour c) { return c.getBrightness() < 0.5f; };
    EXPECT_EQ (countPixels (image, { 0, 0, 2, window.getHeight() }, darkText), 0);
    EXPECT_EQ (countPixels (image, { window.getWidth() - 2, 0, 2, window.getHeight() }, darkText), 0);
}
