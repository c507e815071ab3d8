/*
 * Checks an element that plays a strip image frame by frame: which slice it draws, how fast its
 * timer runs and which frame follows which. Each test makes a property node, passes it to build(),
 * and then changes the node or steps the element by hand through tick(), so playback order is
 * tested without waiting for real time. The node stays linked to the element after building: a
 * property set on the message thread takes effect at once, while one set on another thread waits
 * for the message loop. The fixture writes two strips into a temporary folder that serves as the
 * preset folder, so nodes name images by plain file name.
 */
#include "ui/performance/elements/VLMultiFrameImageUIElement.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <thread>

using namespace vltest::ui;

namespace
{
using Properties = vltest::panel::NodeProperties;

juce::ValueTree stripNode (const Properties& properties)
{
    return vltest::panel::elementNode (VLIds::multiFrameImage, properties);
}

/** A strip of frames side by side (or stacked), frame i filled with colours[i]; pixels
    left over by the division stay transparent. */
juce::Image makeStrip (int width, int height, bool sideBySide, const std::vector<juce::Colour>& colours)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    const auto count = (int) colours.size();

    for (int i = 0; i < count; ++i)
    {
        // Whole-number division sets the frame size: 410 pixels over 4 frames gives 102 each,
        // starting at 0, 102, 204 and 306, with columns 408 and 409 left unfilled.
        const auto frame = sideBySide ? juce::Rectangle<int> (i * (width / count), 0, width / count, height)
                                      : juce::Rectangle<int> (0, i * (height / count), width, height / count);
        image.clear (frame, colours[(size_t) i]);
    }

    return image;
}

const std::vector<juce::Colour> frameColours { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::yellow };

class VLMultiFrameImageUIElementTest : public VLPerformanceTest
{
protected:
    VLMultiFrameImageUIElementTest()
    {
        // The images are looked up in this folder, so it has to be set before an element is built
        // with a path.
        processor.fileManager.presetFolder = temp.getFolder();
        // 410 does not divide by 4, which leaves two spare columns for the slice test to catch.
        EXPECT_TRUE (vltest::panel::writePng (makeStrip (410, 100, true, frameColours), temp.getChildFile ("wide.png")));
        EXPECT_TRUE (vltest::panel::writePng (makeStrip (30, 90, false, std::vector<juce::Colour> (frameColours.begin(), frameColours.begin() + 3)),
                                              temp.getChildFile ("tall.png")));
    }

    /** Built as the tab's builder builds it; the timer is left to the tests to call. */
    VLMultiFrameImageUIElement& build (const juce::ValueTree& node)
    {
        // Held by pointer so that the references handed out stay valid when the vector grows.
        // Earlier elements live on until the test ends, so a running timer has to be stopped by
        // the test that started it.
        elements.push_back (std::make_unique<VLMultiFrameImageUIElement> (processor.fileManager, &showBoxes));
        auto& element = *elements.back();
        element.setState (node);
        element.setBounds (0, 0, 40, 40);
        return element;
    }

    /** The frames shown after each of the ticks. */
    static std::vector<int> tick (VLMultiFrameImageUIElement& element, int ticks)
    {
        std::vector<int> frames;

        for (int i = 0; i < ticks; ++i)
        {
            // Called directly, so a step happens even when a frame rate of 0 has stopped the
            // timer.
            element.timerCallback();
            frames.push_back (element.getCurrentFrame());
        }

        return frames;
    }

    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    bool showBoxes = false;
    // Declared last and so destroyed first, while the file manager and the flag the elements were
    // given still exist.
    std::vector<std::unique_ptr<VLMultiFrameImageUIElement>> elements;
};
} // namespace

TEST_F (VLMultiFrameImageUIElementTest, FramesAreEqualSlicesOfTheStripAndLeftoverPixelsNeverShow)
{
    struct Case { const char* path; const char* format; int numFrames, frame; juce::Rectangle<int> source; };
    // Only the exact, case-sensitive text "horizontal_image_strip" cuts along the width; other
    // text cuts along the height. In wide.png frame 3 starts at 3 x 102 = 306; in tall.png frame 2
    // starts at 2 x 30 = 60. With 1000 frames, 30 / 1000 gives a width of 0.
    const Case cases[] = {
        { "wide.png", "horizontal_image_strip", 4, 3, { 306, 0, 102, 100 } },
        { "wide.png", "horizontal_image_strip", 4, 0, { 0, 0, 102, 100 } },
        { "tall.png", "vertical_image_strip", 3, 2, { 0, 60, 30, 30 } },
        { "tall.png", "anything else", 3, 1, { 0, 30, 30, 30 } },
        { "tall.png", "Horizontal_Image_Strip", 3, 1, { 0, 30, 30, 30 } },
        // Fewer pixels than frames: frames of no size, nothing drawn.
        { "tall.png", "horizontal_image_strip", 1000, 5, {} },
        { "missing.png", "vertical_image_strip", 3, 1, {} },
    };

    for (const auto& c : cases)
    {
        // Frame rate 0 keeps the timer off, so the frame under test cannot move on.
        auto node = stripNode ({ { VLIds::path, c.path }, { VLIds::sourceFormat, c.format }, { VLIds::numFrames, c.numFrames },
                                 { VLIds::currentFrame, c.frame }, { VLIds::frameRate, 0 } });
        auto& element = build (node);
        SCOPED_TRACE (node.toXmlString());
        EXPECT_EQ (element.getFrameSource(), c.source);

        if (c.source.isEmpty())
        {
            EXPECT_EQ (countPixels (renderComponent (element), { 0, 0, 40, 40 }, alphaAbove (0)), 0);
        }
    }

    // The frame's colour fills the element.
    auto& element = build (stripNode ({ { VLIds::path, "wide.png" }, { VLIds::sourceFormat, "horizontal_image_strip" },
                                        { VLIds::numFrames, 4 }, { VLIds::currentFrame, 2 }, { VLIds::opacity, 2.0 } }));
    // Frame 2 is the blue one. The opacity of 2.0 has to act as full opacity, and the limits allow
    // one step of rounding per channel.
    const auto shown = averageColour (renderComponent (element), { 0, 0, 40, 40 });
    EXPECT_GE (shown.getBlue(), 254);
    EXPECT_GE (shown.getAlpha(), 254);
    EXPECT_LE (shown.getRed() + shown.getGreen(), 2);
}

TEST_F (VLMultiFrameImageUIElementTest, TheFrameRateSetsTheTimerAndZeroFreezes)
{
    struct Case { juce::var rate; int interval; };
    // The interval is 1000 / rate in whole milliseconds: 12 gives 83. Rates above 24 count as 24,
    // so 30 gives 41 and not 33. A missing rate acts as 12, while zero, negative numbers and text
    // without a number leave the timer stopped.
    const Case cases[] = { { {}, 83 }, { 12, 83 }, { 30, 41 }, { 24, 41 }, { 1, 1000 }, { 0, 0 }, { -5, 0 }, { "abc", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate.toString());
        auto node = stripNode ({ { VLIds::numFrames, 3 } });

        // A void rate stands for a node without the property, which differs from a rate of 0.
        if (! c.rate.isVoid())
            node.setProperty (VLIds::frameRate, c.rate, nullptr);

        auto& element = build (node);
        EXPECT_EQ (element.isTimerRunning(), c.interval > 0);
        EXPECT_EQ (element.getTimerInterval(), c.interval);
        // The element stays in the fixture, so its timer is stopped before the next case.
        element.stopTimer();
    }

    // Set to 0 while running: the timer stops and the frame stays.
    auto node = stripNode ({ { VLIds::numFrames, 3 }, { VLIds::currentFrame, 1 } });
    auto& element = build (node);
    node.setProperty (VLIds::frameRate, 0, nullptr);
    EXPECT_FALSE (element.isTimerRunning());
    EXPECT_EQ (element.getCurrentFrame(), 1);
    node.setProperty (VLIds::frameRate, 6, nullptr);
    // A rate above zero starts the stopped timer again, at 1000 / 6 = 166 ms.
    EXPECT_EQ (element.getTimerInterval(), 166);
    element.stopTimer();
}

TEST_F (VLMultiFrameImageUIElementTest, EachPlaybackModeStepsThroughThreeFramesInItsOrder)
{
    struct Case { juce::var mode; std::vector<int> frames; };
    // Each list holds the frames after successive ticks, starting from frame 0 of three. Ping-pong
    // turns round without showing an end frame twice: 1, 2, 1, 0, 1. Upper and lower case are
    // alike, and an unknown mode such as "pingpong" plays as a forward loop.
    const Case cases[] = {
        { "stopped", { 0, 0, 0, 0 } },
        { {}, { 1, 2, 0, 1, 2 } },
        { "forward_loop", { 1, 2, 0, 1, 2 } },
        { "forward_once", { 1, 2, 2, 2 } },
        // Built, "currentFrame" (0) comes after the mode: a reverse mode starts from frame 0.
        { "reverse_loop", { 2, 1, 0, 2, 1 } },
        { "REVERSE_LOOP", { 2, 1, 0, 2, 1 } },
        { "reverse_once", { 0, 0, 0 } },
        { "ping_pong_loop", { 1, 2, 1, 0, 1, 2, 1 } },
        { "pingpong", { 1, 2, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode.toString());
        auto node = stripNode ({ { VLIds::numFrames, 3 }, { VLIds::frameRate, 0 } });

        if (! c.mode.isVoid())
            node.setProperty (VLIds::playbackMode, c.mode, nullptr);

        auto& element = build (node);
        EXPECT_EQ (tick (element, (int) c.frames.size()), c.frames);
    }

    // Chosen later, a reverse mode jumps to the last frame; "currentFrame" moves a running loop.
    auto node = stripNode ({ { VLIds::numFrames, 3 }, { VLIds::frameRate, 0 } });
    auto& element = build (node);
    // Here the mode arrives after the current frame has been applied, so the jump to the last
    // frame is not overwritten as it is during building.
    node.setProperty (VLIds::playbackMode, "REVERSE_ONCE", nullptr);
    EXPECT_EQ (element.getCurrentFrame(), 2);
    EXPECT_EQ (tick (element, 3), (std::vector<int> { 1, 0, 0 }));
    node.setProperty (VLIds::playbackMode, "reverse_loop", nullptr);
    node.setProperty (VLIds::currentFrame, 1, nullptr);
    // From frame 1 the loop steps back to 0 and then wraps to the last frame, 2.
    EXPECT_EQ (tick (element, 2), (std::vector<int> { 0, 2 }));
}

TEST_F (VLMultiFrameImageUIElementTest, FrameNumbersAndCountsAreClampedAndTheFrameStaysInTheStrip)
{
    auto node = stripNode ({ { VLIds::path, "wide.png" }, { VLIds::sourceFormat, "horizontal_image_strip" },
                             { VLIds::numFrames, 4 }, { VLIds::frameRate, 0 } });
    auto& element = build (node);

    // With 4 frames the valid numbers are 0 to 3, so 9 becomes 3 and -2 becomes 0.
    for (const auto& [frame, shown] : { std::pair<int, int> { 9, 3 }, { -2, 0 }, { 2, 2 } })
    {
        node.setProperty (VLIds::currentFrame, frame, nullptr);
        EXPECT_EQ (element.getCurrentFrame(), shown) << frame;
    }

    // Counts are held between 0 and 1000. The list ends with 7 because the next step needs frame 6
    // to exist.
    for (const auto& [count, kept] : { std::pair<int, int> { 5000, 1000 }, { -3, 0 }, { 7, 7 } })
    {
        node.setProperty (VLIds::numFrames, count, nullptr);
        EXPECT_EQ (element.getNumFrames(), kept) << count;
    }

    // Fewer frames than the one shown: the last frame there is, never a slice past the strip.
    node.setProperty (VLIds::currentFrame, 6, nullptr);
    node.setProperty (VLIds::numFrames, 2, nullptr);
    EXPECT_EQ (element.getCurrentFrame(), 1);
    // Two frames of 410 / 2 = 205 pixels: frame 1 runs from 205 to the end of the strip.
    EXPECT_EQ (element.getFrameSource(), juce::Rectangle<int> (205, 0, 205, 100));

    // No frames: nothing drawn, frame 0 kept, and the timer changes nothing in any mode.
    node.setProperty (VLIds::numFrames, 0, nullptr);
    EXPECT_EQ (element.getCurrentFrame(), 0);
    EXPECT_TRUE (element.getFrameSource().isEmpty());

    for (const auto* mode : { "forward_loop", "forward_once", "reverse_loop", "reverse_once", "ping_pong_loop" })
    {
        node.setProperty (VLIds::playbackMode, mode, nullptr);
        // With a count of 0, a mode that jumps to or wraps at the last frame must not arrive at 0
        // - 1 = -1.
        EXPECT_EQ (tick (element, 3), (std::vector<int> { 0, 0, 0 })) << mode;
    }

    EXPECT_EQ (countPixels (renderComponent (element), { 0, 0, 40, 40 }, alphaAbove (0)), 0);
}

TEST_F (VLMultiFrameImageUIElementTest, ChangesFromAnotherThreadAreAppliedOnTheMessageThreadInOrder)
{
    auto node = stripNode ({ { VLIds::path, "tall.png" }, { VLIds::numFrames, 3 }, { VLIds::tooltip, "Meter" } });
    auto& element = build (node);
    // A JUCE component starts hidden. Without this the later check that it has become invisible
    // would prove nothing.
    element.setVisible (true);
    EXPECT_EQ (element.getKind(), 6);
    EXPECT_EQ (element.getTooltip(), "Meter");
    EXPECT_EQ (element.getTimerInterval(), 83);

    std::thread ([&] {
        // Frame 3 is written while only frames 0 to 2 exist. Applied in the order written, it
        // would be clamped to 2.
        node.setProperty (VLIds::currentFrame, 3, nullptr);
        node.setProperty (VLIds::numFrames, 4, nullptr);
        node.setProperty (VLIds::frameRate, 0, nullptr);
        node.setProperty (VLIds::opacity, 0.5, nullptr);
        node.setProperty (VLIds::sourceFormat, "horizontal_image_strip", nullptr);
        node.setProperty (VLIds::visible, "false", nullptr);
        node.setProperty (VLIds::tooltip, "Level", nullptr);
    }).join();

    // The thread has finished, but the message loop has not run since, so the element still shows
    // the old values.
    EXPECT_EQ (element.getNumFrames(), 3);
    EXPECT_TRUE (element.isVertical());
    EXPECT_TRUE (element.isTimerRunning());

    // Only the count is waited for. Nothing is pumped after it, so the other changes must have
    // been applied by then too.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return element.getNumFrames() == 4; }));
    // The count comes before the frame, whatever order they were written in.
    EXPECT_EQ (element.getCurrentFrame(), 3);
    EXPECT_FALSE (element.isTimerRunning());
    EXPECT_FLOAT_EQ (element.getOpacity(), 0.5f);
    EXPECT_FALSE (element.isVertical());
    EXPECT_FALSE (element.isVisible());
    EXPECT_EQ (element.getTooltip(), "Level");

    // Both start as true, so the checks pass only if the call really writes false.
    bool selfIntercepts = true, childrenIntercept = true;
    element.getInterceptsMouseClicks (selfIntercepts, childrenIntercept);
    EXPECT_FALSE (selfIntercepts);
    EXPECT_FALSE (childrenIntercept);
}
