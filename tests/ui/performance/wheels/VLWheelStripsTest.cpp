/*
 * Checks the pitch-bend strip and the modulation wheel against the MIDI state they share. Moves
 * made on a control enter the state's queue with a time from the injected clock, and the next
 * processMidiBuffer call emits them. Wheel messages in an incoming buffer travel the other way and
 * reach a control on its next timerCallback. The tests call both functions themselves in place of
 * an audio device and a running timer, and compare outgoing moves as raw MIDI bytes.
 */
#include "ui/performance/wheels/VLModWheelSlider.h"
#include "ui/performance/wheels/VLPitchBendSlider.h"

#include "../VLPerformanceTestFixture.h"

using namespace vltest::ui;

namespace
{
using Bytes = std::vector<std::vector<int>>;

/** What the next audio block takes from the state's queue, as bytes. */
Bytes takeQueued (VLPitchBendModWheelState& state)
{
    // The buffer starts empty, so what it holds afterwards came from the state's queue. The call
    // also empties that queue, so a second take returns just what was queued since the first.
    juce::MidiBuffer midi;
    state.processMidiBuffer (midi, 512);

    Bytes bytes;

    for (const auto metadata : midi)
        bytes.push_back (std::vector<int> (metadata.data, metadata.data + metadata.numBytes));

    return bytes;
}

// The clock reads now through the captured this, so a test moves time by assigning to now. Left
// alone, time stands still and no queued move grows old.
class VLWheelStripsTest : public VLPerformanceTest
{
protected:
    VLPitchBendModWheelState state;
    juce::uint32 now = 10000;
    VLMillisecondClock clock = [this] { return now; };
};
} // namespace

// At height 106 the middle is y 52 and full bend lies 50 pixels to either side, so y 27 gives 25 /
// 50 = 0.5 and anything further out is clamped to 1 or -1. At height 7 a single pixel off the
// middle is already full bend. Heights of 6 and below, including zero and negative ones, give 0
// instead of a division by nothing.
TEST_F (VLWheelStripsTest, ABendFollowsTheDragAndStaysFiniteOnAnyHeight)
{
    const struct { int y, h; float expected; } cases[] = {
        { 2, 106, 1.0f }, { 52, 106, 0.0f }, { 102, 106, -1.0f }, { 27, 106, 0.5f },
        { -300, 106, 1.0f }, { 900, 106, -1.0f },
        { 1, 7, 1.0f }, { 2, 7, 0.0f }, { 3, 7, -1.0f }, { 0, 6, 0.0f }, { 5, 0, 0.0f }, { 5, -4, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto bend = VLPitchBendSlider::bendForPosition (c.y, c.h);
        EXPECT_TRUE (std::isfinite (bend));
        EXPECT_FLOAT_EQ (bend, c.expected) << "y " << c.y << ", h " << c.h;
    }
}

// The two data bytes hold the low and then the high seven bits: 0x7f 0x7f is 16383, and 0x00 0x40
// is 64 * 128 = 8192. The press at y 52 hits the middle of a strip 106 high, so it bends nothing
// and adds no message of its own.
TEST_F (VLWheelStripsTest, DragsAndReleasesOfThePitchStripQueueExactPitchWheelBytes)
{
    const std::vector<int> up { 0xe0, 0x7f, 0x7f }, down { 0xe0, 0x00, 0x00 }, centre { 0xe0, 0x00, 0x40 };

    const struct { std::vector<int> drags; bool release; Bytes expected; } cases[] = {
        { { -40 }, false, { up } },                 // beyond the top: exactly +1
        { { 500 }, false, { down } },               // beyond the bottom: exactly -1
        { { -40, 2 }, false, { up } },              // the same bend twice is sent once
        { { -40 }, true, { up, centre } },          // a release sends the MIDI centre, 8192, once
        { { 500, 2 }, true, { down, up, centre } },
        { {}, true, {} },                           // a release at rest sends nothing
    };

    for (const auto& c : cases)
    {
        // State and strip are new for each case, so they start at rest with an empty queue. As
        // repeated values are not sent again, a bend left over from the previous case would change
        // the result.
        VLPitchBendModWheelState fresh;
        VLPitchBendSlider strip (fresh, clock);
        strip.setSize (20, 106);
        TestWindow window (strip);

        window.mouseDown ({ 10.0f, 52.0f });

        for (const auto y : c.drags)
            window.mouseDrag ({ 10.0f, (float) y });

        if (c.release)
        {
            window.mouseUp ({ 10.0f, 52.0f });
            EXPECT_EQ (strip.getBendValue(), 0.0f);
            EXPECT_EQ (fresh.getPitchBend(), 0.0f);
        }

        EXPECT_EQ (takeQueued (fresh), c.expected) << "drags " << c.drags.size() << ", release " << c.release;
    }
}

// At height 6 there is no travel, so even drags far outside the strip give 0. setBendValue also
// refuses NaN and infinity, which leaves the value at 0 and the queue empty.
TEST_F (VLWheelStripsTest, AStripTooShortToBendSendsNothing)
{
    VLPitchBendSlider strip (state, clock);
    strip.setSize (20, 6);
    TestWindow window (strip);

    window.mouseDown ({ 10.0f, 3.0f });
    window.mouseDrag ({ 10.0f, -50.0f });
    window.mouseDrag ({ 10.0f, 60.0f });
    window.mouseUp ({ 10.0f, 60.0f });

    EXPECT_TRUE (takeQueued (state).empty());
    EXPECT_EQ (strip.getBendValue(), 0.0f);

    strip.setBendValue (std::numeric_limits<float>::quiet_NaN(), true);
    strip.setBendValue (std::numeric_limits<float>::infinity(), true);
    EXPECT_EQ (strip.getBendValue(), 0.0f);
    EXPECT_TRUE (takeQueued (state).empty());
}

TEST_F (VLWheelStripsTest, TheModWheelQueuesController1AndClampsDrags)
{
    VLModWheelSlider wheel (state, clock);
    wheel.setSize (20, 106);

    // 0.5 * 127 is 63.5 and is truncated to 63, which is 0x3f. Each value differs from the one
    // before it, so each assignment is a real change and yields one message.
    const struct { double value; int expectedByte; } cases[] = { { 1.0, 0x7f }, { 0.5, 0x3f }, { 0.0, 0x00 } };

    for (const auto& c : cases)
    {
        wheel.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (takeQueued (state), (Bytes { { 0xb0, 0x01, c.expectedByte } })) << c.value;
        EXPECT_FLOAT_EQ (state.getModWheel(), (float) c.value);
    }

    // Dragged far beyond the top, the wheel stops at 1 and stays there when released.
    TestWindow window (wheel);
    window.mouseDown ({ 10.0f, 100.0f });
    window.mouseDrag ({ 10.0f, -400.0f });
    window.mouseUp ({ 10.0f, -400.0f });
    EXPECT_DOUBLE_EQ (wheel.getValue(), 1.0);
    // The last message alone is compared, because the drag may have queued others on the way up.
    EXPECT_EQ (takeQueued (state).back(), (std::vector<int> { 0xb0, 0x01, 0x7f }));
}

TEST_F (VLWheelStripsTest, MovesOlderThan500MsBeforeTheNewestAreDropped)
{
    VLPitchBendSlider strip (state, clock);
    strip.setSize (20, 106);

    const struct { juce::uint32 time; float bend; } moves[] = { { 1000, 0.5f }, { 1300, 0.75f }, { 1500, 1.0f }, { 1600, -1.0f } };

    for (const auto& move : moves)
    {
        // The time is set before the move, because the strip's clock is read when the move is
        // queued.
        now = move.time;
        strip.setBendValue (move.bend, true);
    }

    // 1000 lies more than 500 ms before 1600; 1300 and 1500 do not.
    EXPECT_EQ (state.getNumQueuedEvents(), 3);
    const auto queued = takeQueued (state);
    ASSERT_EQ (queued.size(), 3u);
    // 0.75 * 8191 is 6143 after truncation, and 8192 + 6143 = 14335 = 111 * 128 + 127, hence the
    // low byte 0x7f and the high byte 0x6f.
    EXPECT_EQ (queued.front(), (std::vector<int> { 0xe0, 0x7f, 0x6f }));   // 0.75: 8192 + 0.75 * 8191
    EXPECT_EQ (queued.back(), (std::vector<int> { 0xe0, 0x00, 0x00 }));
}

// The messages arrive on channels 3 and 2 while the controls send on channel 1, so they follow
// wheel moves from other channels too. The queue must stay empty, or an incoming move would be
// sent out again as an echo.
TEST_F (VLWheelStripsTest, IncomingWheelMessagesMoveTheStripsWithinOneTickAndQueueNothing)
{
    VLPitchBendSlider strip (state, clock);
    VLModWheelSlider wheel (state, clock);

    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::pitchWheel (3, 16383), 0);
    incoming.addEvent (juce::MidiMessage::controllerEvent (2, 1, 127), 1);
    state.processMidiBuffer (incoming, 64);

    strip.timerCallback();
    wheel.timerCallback();
    EXPECT_EQ (strip.getBendValue(), 1.0f);
    EXPECT_DOUBLE_EQ (wheel.getValue(), 1.0);
    EXPECT_EQ (state.getNumQueuedEvents(), 0);

    // Nothing new heard: the next ticks change nothing.
    strip.setBendValue (0.25f, false);
    // The last bend heard is still the full one, so a tick that applied it again would push the
    // strip from 0.25 back to 1.
    strip.timerCallback();
    EXPECT_EQ (strip.getBendValue(), 0.25f);
}

TEST_F (VLWheelStripsTest, ScreenshotsAtRestAndBent)
{
    juce::Component pair;
    VLPitchBendSlider strip (state, clock);
    VLModWheelSlider wheel (state, clock);
    pair.setSize (50, 120);
    strip.setBounds (2, 2, 20, 116);
    wheel.setBounds (27, 2, 20, 116);
    pair.addAndMakeVisible (strip);
    pair.addAndMakeVisible (wheel);

    const auto rest = renderComponent (pair, screenshotBackdrop);
    saveScreenshot (rest, "wheels", "at-rest");

    // Both controls are moved without notification, so the picture changes but no MIDI is queued.
    strip.setBendValue (0.7f, false);
    wheel.setValue (0.6, juce::dontSendNotification);
    const auto bent = renderComponent (pair, screenshotBackdrop);
    saveScreenshot (bent, "wheels", "bent");

    // The bend bar sits at the middle at rest and moves up when bent.
    const auto barAt = [] (const juce::Image& image)
    {
        // The crop lies inside the strip's bounds (2, 2, 20, 116) and is 112 high, so a resting
        // bar centres near 56. Pixels are compared with the one at (12, 10), near the strip's top,
        // which therefore has to be clear of the bar in both pictures.
        return boundsOfPixels (image.getClippedImage ({ 6, 4, 12, 112 }), differsFrom (image.getPixelAt (12, 10), 10)).getCentreY();
    };
    EXPECT_NEAR (barAt (rest), 56, 2);
    EXPECT_LT (barAt (bent), barAt (rest) - 30);
}
