/*
 * These tests drive a numeric input, a caption paired with a slider bar, through its setters and
 * through simulated mouse clicks. Layout tests compare the bounds of both children with
 * whole-pixel arithmetic. Event tests attach a recording listener and check that a change or right
 * click on a child arrives once, with the input itself as the sender where that is recorded.
 * Changes sent synchronously can be checked at once, while a double click needs the message loop
 * to run first. The last test just saves a picture of both layouts.
 */
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/widgets/VLNumericInput.h"

#include "../VLShellTestFixture.h"

#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
struct RecordingInputListener : public VLNumericInput::Listener
{
    void numericInputValueChanged (VLNumericInput* input, double value) override   { values.push_back ({ input, value }); }
    void numericInputRightClicked (VLNumericInput*, const juce::MouseEvent&) override { ++rightClicks; }

    // The sender is kept beside each value so a test can tell that the input, not its inner
    // slider, was passed on.
    std::vector<std::pair<VLNumericInput*, double>> values;
    int rightClicks = 0;
};

using VLNumericInputTest = VLShellTest;
} // namespace

TEST_F (VLNumericInputTest, stackedLayoutCentresTheCaptionAboveASeventeenPixelBar)
{
    // Caption and bar are centred as one block. At height 41 with a 20-high caption, (41 - 37) / 2
    // = 2 is the caption's y and 2 + 20 = 22 the bar's. At height 20, (20 - 34) / 2 = -7, and the
    // bar ends at 27, 7 below the edge.
    const struct { int height; int captionHeight; int captionY; int barY; } cases[] = {
        { 40, 17, 3, 20 },
        { 60, 17, 13, 30 },
        { 41, 20, 2, 22 },
        { 20, 17, -7, 10 },     // too small: the pair overhangs both edges evenly (integer halving)
    };

    for (const auto& c : cases)
    {
        VLNumericInput input;
        input.setFontHeight (c.captionHeight);
        input.setSize (80, c.height);

        EXPECT_EQ (input.caption.getBounds(), juce::Rectangle<int> (0, c.captionY, 80, c.captionHeight)) << "height " << c.height;
        EXPECT_EQ (input.slider.getBounds(), juce::Rectangle<int> (0, c.barY, 80, 17)) << "height " << c.height;
    }
}

TEST_F (VLNumericInputTest, rowLayoutPutsCaptionAndBarSideBySideWithTheBarAtMostAHundredWide)
{
    // The bar gets half the width, at most 100, and the caption the rest. For 201, the integer
    // half is 100, which leaves 101.
    const struct { int width; int captionWidth; int barWidth; } cases[] = {
        { 300, 200, 100 },
        { 120, 60, 60 },
        { 201, 101, 100 },
    };

    for (const auto& c : cases)
    {
        VLNumericInput input;
        input.setSize (c.width, 51);
        // The layout is switched after sizing, so the switch itself has to place the children
        // again. Both land at y = (51 - 17) / 2 = 17.
        input.setRowLayout();
        EXPECT_EQ (input.getLayout(), VLNumericInput::row);

        EXPECT_EQ (input.caption.getBounds(), juce::Rectangle<int> (0, 17, c.captionWidth, 17)) << "width " << c.width;
        EXPECT_EQ (input.slider.getBounds(), juce::Rectangle<int> (c.captionWidth, 17, c.barWidth, 17)) << "width " << c.width;
    }
}

TEST_F (VLNumericInputTest, startsAsATransparentVerticalBarWithABoldWhiteCaption)
{
    VLNumericInput input;

    EXPECT_EQ (input.slider.getSliderStyle(), juce::Slider::LinearBarVertical);
    // With this off, pressing on the bar does not make the value jump to the mouse; it changes
    // relative to where the drag began.
    EXPECT_FALSE (input.slider.getSliderSnapsToMousePosition());
    EXPECT_EQ (input.slider.findColour (juce::Slider::trackColourId), juce::Colour (0x00000000));
    EXPECT_EQ (input.slider.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00000000));
    EXPECT_TRUE (input.slider.isTextBoxEditable());
    EXPECT_EQ (input.getBackgroundColour(), juce::Colour (0x8c000000));
    EXPECT_EQ (input.getCaptionHeight(), 17);

    EXPECT_EQ (input.caption.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (input.caption.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (input.caption.getFont().getTypefacePtr(), VLFontLibrary::getInstance()->boldTypeface);
    EXPECT_FLOAT_EQ (input.caption.getFont().getHeight(), 17.0f);

    // The caption keeps the bold face when it refits, and setFontHeight lasts only until then.
    input.setFontHeight (22);
    EXPECT_FLOAT_EQ (input.caption.getFont().getHeight(), 22.0f);
    input.setSize (80, 60);
    // The caption is now 22 pixels high, so its label fits the font to 13.2, below the maximum of
    // 16.
    EXPECT_FLOAT_EQ (input.caption.getFont().getHeight(), juce::jmin (16.0f, 22.0f * 0.6f));
    EXPECT_EQ (input.caption.getFont().getTypefacePtr(), VLFontLibrary::getInstance()->boldTypeface);

    // A fixed caption height survives layouts.
    input.setCaptionFontHeight (11.0f);
    input.setSize (80, 90);
    EXPECT_FLOAT_EQ (input.caption.getFont().getHeight(), 11.0f);
}

TEST_F (VLNumericInputTest, doubleClickingTheCaptionResetsTheValueAndTellsTheListeners)
{
    VLNumericInput input;
    input.setNormalisableRange ({ 0.0, 127.0, 1.0 });
    // Starting away from the reset value makes the double click a real change; a slider already at
    // 127 would have nothing to report.
    input.setValue (12.0, juce::dontSendNotification);
    input.setDoubleClickReturnValue (127.0);
    input.setCaptionText ("Velocity");
    input.setSize (80, 40);

    RecordingInputListener listener;
    input.addListener (&listener);
    TestWindow window (input);

    window.doubleClick (input.caption.getBounds().getCentre().toFloat());
    // The change may be delivered by a posted message, so the loop runs until it arrives. The
    // assertion also stops the test before an empty list is indexed.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&listener] { return ! listener.values.empty(); }));

    EXPECT_DOUBLE_EQ (input.slider.getValue(), 127.0);
    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_EQ (listener.values[0].first, &input);
    EXPECT_DOUBLE_EQ (listener.values[0].second, 127.0);

    // The bar's own double-click (and Alt-click) returns to the same value.
    EXPECT_TRUE (input.slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (input.slider.getDoubleClickReturnValue(), 127.0);

    // The listener is declared after the input and so is destroyed first; it has to be off the
    // list by then.
    input.removeListener (&listener);
}

TEST_F (VLNumericInputTest, withoutAResetValueADoubleClickOnTheCaptionChangesNothing)
{
    VLNumericInput input;
    input.setNormalisableRange ({ 0.0, 127.0, 1.0 });
    input.setValue (12.0, juce::dontSendNotification);
    input.setSize (80, 40);
    TestWindow window (input);

    window.doubleClick (input.caption.getBounds().getCentre().toFloat());
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // in which a wrong reset could still arrive.
    vltest::pumpMessagesFor (50);
    EXPECT_DOUBLE_EQ (input.slider.getValue(), 12.0);
}

TEST_F (VLNumericInputTest, forwardsValueChangesAndRightClicksOfItsBar)
{
    VLNumericInput input;
    input.setNormalisableRange ({ -24.0, 24.0 });
    input.setSize (80, 40);

    RecordingInputListener listener;
    input.addListener (&listener);

    // Synchronous notification calls the listener before setValue returns, so no message loop is
    // needed.
    input.setValue (5.5, juce::sendNotificationSync);
    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_DOUBLE_EQ (listener.values[0].second, 5.5);

    TestWindow window (input);
    window.click (input.slider.getBounds().getCentre().toFloat(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (listener.rightClicks, 1);
    // The count is still one: the right click was reported without also moving the bar's value.
    EXPECT_EQ (listener.values.size(), 1u);

    input.removeListener (&listener);
    input.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (listener.values.size(), 1u);
}

TEST_F (VLNumericInputTest, textFunctionsSuffixAndWholeNumberSnappingReachTheBar)
{
    VLNumericInput input;
    input.setNormalisableRange ({ 0.0, 100.0 });
    input.setTextValueSuffix (" st");
    input.setWholeNumberSnapping();
    input.setValue (42.0, juce::dontSendNotification);

    EXPECT_EQ (input.slider.snapMode, VLSlider::snapWholeNumbers);
    EXPECT_EQ (input.slider.getNumDecimalPlacesToDisplay(), 2);
    // Snapping to whole numbers does not change the display, which keeps two decimals before the
    // suffix.
    EXPECT_EQ (input.slider.getTextFromValue (42.0), "42.00 st");

    input.setTextFromValueFunction ([] (double v) { return "v=" + juce::String (v, 1); });
    input.setValueFromTextFunction ([] (const juce::String& text) { return text.fromFirstOccurrenceOf ("=", false, false).getDoubleValue(); });
    // The custom function replaces the number's text, but the suffix is still appended to what it
    // returns.
    EXPECT_EQ (input.slider.getTextFromValue (3.0), "v=3.0 st");
    EXPECT_DOUBLE_EQ (input.slider.getValueFromText ("v=7.5"), 7.5);
}

TEST_F (VLNumericInputTest, screenshotsOfBothLayouts)
{
    // The panel is declared before the inputs, so it outlives them and each input leaves its
    // parent as it is destroyed.
    juce::Component panel;
    panel.setSize (340, 120);

    VLNumericInput stacked, row, disabled;
    for (auto* input : { &stacked, &row, &disabled })
    {
        input->setNormalisableRange ({ -24.0, 24.0, 0.01 });
        input->setValue (3.25, juce::dontSendNotification);
        input->setTextValueSuffix (" st");
        panel.addAndMakeVisible (input);
    }

    stacked.setCaptionText ("TUNE");
    stacked.setBounds (10, 10, 100, 44);
    disabled.setCaptionText ("DISABLED");
    disabled.setBounds (120, 10, 100, 44);
    disabled.setEnabled (false);
    row.setCaptionText ("VOLUME");
    row.setRowLayout();
    // Here the row layout is chosen before the size. At 320 by 40 the caption takes 220 and the
    // bar 100, both at y = (40 - 17) / 2 = 11.
    row.setBounds (10, 70, 320, 40);

    saveScreenshot (panel, "numeric-input", "layouts", juce::Colour (0xff3a4a5a));
}
