/*
 * Snapping, right clicks and image strips of a slider are tested here, partly by calling its
 * methods directly and partly by sending mouse events through a test window. Snapping depends on
 * the drag mode and on JUCE's global modifier keys, which the tests set by hand and the fixture
 * clears after each test. Right clicks are recorded by a listener that also counts the ordinary
 * slider callbacks, to show that these stay silent. Strip tests first check the source rectangle
 * chosen for a value, then the pixels painted from it.
 */
#include "ui/shell/widgets/VLSlider.h"

#include "../VLShellTestFixture.h"

#include <gmock/gmock.h>

using namespace vltest::ui;

namespace
{
struct RecordingListener : public VLSlider::Listener
{
    void sliderValueChanged (juce::Slider*) override                  { ++valueChanges; }
    void sliderDragStarted (juce::Slider*) override                   { ++dragStarts; }
    void sliderRightClicked (VLSlider* slider, const juce::MouseEvent& e) override
    {
        // A press has equal down and event times, while a release comes later, so this comparison
        // tells which of the two was reported.
        rightClicks.push_back ({ slider, e.mouseDownTime < e.eventTime, e.mods.isRightButtonDown() });
    }

    struct RightClick { VLSlider* slider; bool isRelease; bool rightButton; };

    int valueChanges = 0;
    int dragStarts = 0;
    std::vector<RightClick> rightClicks;
};

class VLSliderTest : public VLShellTest
{
protected:
    // The modifier state is global to the process. A Shift left set by one test would switch off
    // snapping in the next.
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

    // Calls the snapping step alone, without mouse events or a range. The default is a drag mode
    // because values that are not dragged pass through unsnapped.
    static double snapped (VLSlider& slider, double value, juce::Slider::DragMode mode = juce::Slider::absoluteDrag)
    {
        return slider.snapValue (value, mode);
    }
};
} // namespace

TEST_F (VLSliderTest, snapModesTruncateTowardZeroOrPickTheNearestStopPoint)
{
    // Truncation drops digits toward zero: -0.55 in tenths is -5.5, cut to -5, giving -0.5 where
    // rounding down would give -0.6. For stop points, 15.5 is 5.5 from 10 but 4.5 from 20, so 20
    // wins. Unknown modes return the value as it is, and an empty stop list gives 0.
    const struct { int mode; std::vector<float> stops; double value; double expected; } cases[] = {
        { VLSlider::snapNone, {}, 5.93, 5.93 },
        { VLSlider::snapWholeNumbers, {}, 5.9, 5.0 },
        { VLSlider::snapWholeNumbers, {}, -5.9, -5.0 },
        { VLSlider::snapWholeNumbers, {}, 2.99, 2.0 },
        { VLSlider::snapTenths, {}, -0.55, -0.5 },
        { VLSlider::snapTenths, {}, 3.47, 3.4 },
        { VLSlider::snapHundredths, {}, 1.239, 1.23 },
        { VLSlider::snapThousandths, {}, 0.12349, 0.123 },
        { 9, {}, 5.93, 5.93 },
        { -1, {}, 5.93, 5.93 },
        { VLSlider::snapStopPoints, { 0.0f, 10.0f, 20.0f }, 14.0, 10.0 },
        { VLSlider::snapStopPoints, { 0.0f, 10.0f, 20.0f }, 15.5, 20.0 },
        { VLSlider::snapStopPoints, { 0.0f, 10.0f, 20.0f }, 15.0, 10.0 },    // a tie: the earlier point
        { VLSlider::snapStopPoints, { 20.0f, 10.0f }, 15.0, 20.0 },          // earlier in the list, not smaller
        { VLSlider::snapStopPoints, { 0.0f, 10.0f, 20.0f }, -40.0, 0.0 },
        { VLSlider::snapStopPoints, { 7.5f }, 100.0, 7.5 },
        { VLSlider::snapStopPoints, {}, 14.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        VLSlider slider;
        slider.snapMode = c.mode;
        slider.setStopPoints (juce::Array<float> (c.stops.data(), (int) c.stops.size()));
        EXPECT_NEAR (snapped (slider, c.value), c.expected, 1e-9) << "mode " << c.mode << ", value " << c.value;
        // The second drag mode must snap exactly like the first.
        EXPECT_NEAR (snapped (slider, c.value, juce::Slider::velocityDrag), c.expected, 1e-9);
    }
}

TEST_F (VLSliderTest, valuesNotDraggedAndDragsWithShiftStayUnsnapped)
{
    VLSlider slider;
    slider.snapMode = VLSlider::snapWholeNumbers;
    EXPECT_DOUBLE_EQ (snapped (slider, 2.5, juce::Slider::notDragging), 2.5);

    // snapValue receives no mouse event, so Shift has to be set in the global state.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (snapped (slider, 2.5), 2.5);

    // Shift is still held here; turning the flag off makes snapping ignore it, and 2.5 becomes 2.
    slider.defeatSnapWithShift = false;
    EXPECT_DOUBLE_EQ (snapped (slider, 2.5), 2.0);
}

TEST_F (VLSliderTest, draggingSnapsUnlessShiftIsHeldAndTypedValuesAreNotSnapped)
{
    VLSlider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 10.0);
    slider.snapMode = VLSlider::snapWholeNumbers;
    slider.setSize (210, 30);
    TestWindow window (slider);

    const auto dragTo = [&window] (float x, juce::ModifierKeys keys)
    {
        // The keys are set before the press so that they hold for the whole gesture, from press to
        // release.
        juce::ModifierKeys::currentModifiers = keys;
        window.mouseDown ({ 20.0f, 15.0f });
        window.mouseDrag ({ x, 15.0f });
        window.mouseUp ({ x, 15.0f });
    };

    dragTo (140.0f, {});
    EXPECT_EQ (slider.getValue(), std::trunc (slider.getValue()));
    // The starting value 0 is whole too, so this proves that the drag really moved the slider.
    EXPECT_GT (slider.getValue(), 4.0);

    dragTo (147.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NE (slider.getValue(), std::trunc (slider.getValue()));

    // Text typed into the value box arrives as "not dragging".
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 30);
    // The slider had no text box until the style changed, so its first child is now the value
    // label. The cast and the assertion stop the test if that does not hold.
    auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    // Synchronous notification makes the slider read the text before the next check.
    box->setText ("3.7", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.7);
}

TEST_F (VLSliderTest, aRightClickChangesNothingAndIsReportedOnceWithTheReleaseEvent)
{
    VLSlider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 10.0);
    slider.setValue (2.0);
    // JUCE's own menu is switched on so that a right click reaching the base slider would open it;
    // the check further down that no menu was dismissed depends on this.
    slider.setPopupMenuEnabled (true);
    slider.setSize (200, 30);

    RecordingListener listener;
    slider.addListener (&listener);
    TestWindow window (slider);

    // The click lands far from the position of value 2, so a press treated as a normal one would
    // move the slider.
    window.click ({ 180.0f, 15.0f }, juce::ModifierKeys::rightButtonModifier);

    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
    EXPECT_EQ (listener.valueChanges, 0);
    EXPECT_EQ (listener.dragStarts, 0);
    ASSERT_EQ (listener.rightClicks.size(), 1u);
    EXPECT_EQ (listener.rightClicks[0].slider, &slider);
    EXPECT_TRUE (listener.rightClicks[0].isRelease);
    EXPECT_TRUE (listener.rightClicks[0].rightButton);

    // JUCE's own slider menu did not open either, and a left click still drags as usual.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    window.click ({ 180.0f, 15.0f });
    EXPECT_EQ (listener.dragStarts, 1);
    EXPECT_EQ (listener.rightClicks.size(), 1u);

    // Removed, the listener hears neither kind of event.
    slider.removeListener (&listener);
    window.click ({ 180.0f, 15.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (listener.rightClicks.size(), 1u);
}

TEST_F (VLSliderTest, theImageStripShowsTheFrameOfTheValue)
{
    // The frame is value * (frames - 1), cut to a whole number: 0.5 * 63 = 31.5 gives frame 31 at
    // y = 31 * 64, and 0.25 * 9 = 2.25 gives frame 2 at x = 2 * 50. Value 1 therefore reaches the
    // last frame, not one past it. A 40-pixel strip with 64 frames has a frame height of 40 / 64 =
    // 0.
    const struct { bool horizontal; int frames; int width; int height; double value; juce::Rectangle<int> expected; } cases[] = {
        { false, 64, 64, 4096, 1.0, { 0, 4032, 64, 64 } },
        { false, 64, 64, 4096, 0.0, { 0, 0, 64, 64 } },
        { false, 64, 64, 4096, 0.5, { 0, 31 * 64, 64, 64 } },
        { true, 10, 500, 40, 1.0, { 450, 0, 50, 40 } },
        { true, 10, 500, 40, 0.25, { 100, 0, 50, 40 } },
        { true, 1, 30, 30, 0.7, { 0, 0, 30, 30 } },
        { false, 64, 64, 40, 1.0, { 0, 0, 64, 0 } },    // fewer pixels than frames: no frame
    };

    for (const auto& c : cases)
    {
        VLSlider slider;
        slider.setRange (0.0, 1.0);
        slider.setValue (c.value);
        slider.useImageStrip = true;
        slider.stripImage = juce::Image (juce::Image::ARGB, c.width, c.height, true);
        slider.stripFrames = c.frames;
        slider.stripHorizontal = c.horizontal;
        EXPECT_EQ (slider.getStripSourceArea(), c.expected) << c.frames << " frames, value " << c.value;
    }
}

TEST_F (VLSliderTest, theStripIsDrawnStretchedAndAnUnusableStripFallsBackOrDrawsNothing)
{
    // Four frames stacked: red, green, blue, white.
    const juce::Colour frameColours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::white };
    juce::Image strip (juce::Image::ARGB, 10, 40, true);
    {
        // The inner block ends the graphics context, so drawing into the strip is finished before
        // the slider uses it.
        juce::Graphics g (strip);
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (frameColours[i]);
            g.fillRect (0, i * 10, 10, 10);
        }
    }

    VLSlider slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::orange);
    // Four frames over a range of 0 to 3 make each whole value select the frame of the same
    // number.
    slider.setRange (0.0, 3.0);
    slider.setSize (60, 60);
    slider.stripImage = strip;
    slider.stripFrames = 4;
    slider.useImageStrip = true;

    for (int frame = 0; frame < 4; ++frame)
    {
        slider.setValue (frame);
        const auto image = renderComponent (slider);
        // Each 10 by 10 frame is stretched to 60 by 60. The outer 5 pixels are left out, where
        // scaling may blend the edges, so the rest must match the frame colour exactly.
        EXPECT_EQ (averageColour (image, { 5, 5, 50, 50 }), frameColours[frame]) << "frame " << frame;
    }

    saveScreenshot (slider, "slider", "strip-last-frame");

    // No frames: the look and feel draws the knob (its orange track, at the minimum) as without a strip.
    slider.setValue (0.0);
    slider.stripFrames = 0;
    // The thresholds match orange but none of the four frame colours: red lacks green, lime and
    // blue lack red, and white has too much blue. The pixels counted must therefore come from the
    // knob.
    EXPECT_GT (countPixels (renderComponent (slider), slider.getLocalBounds(),
                            [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 100 && c.getBlue() < 50; }), 50);

    // More frames than pixels: nothing at all.
    slider.stripFrames = 64;
    // The strip is 40 pixels tall, so 64 frames leave each one 0 high. Unlike zero frames, this
    // does not bring the knob back, and even the faintest pixel would fail the check.
    EXPECT_EQ (countPixels (renderComponent (slider), slider.getLocalBounds(), alphaAbove (0)), 0);
}
