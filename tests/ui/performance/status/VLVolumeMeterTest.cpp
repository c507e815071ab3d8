/*
 * Fills a scope record by hand and checks what the volume meter and the voice overlay make of it.
 * The tests call the timer callbacks themselves, so one call is one tick and no test waits for
 * real time. A new value in the record shows only after the next tick, so each test sets values,
 * ticks, and then reads the pixels, the clip state or the text.
 */
#include "ui/performance/status/VLVolumeMeter.h"
#include "ui/performance/status/VLVoiceCountOverlay.h"

#include "engine/voices/VLScopeBuffer.h"

#include "../VLPerformanceTestFixture.h"

using namespace vltest::ui;

namespace
{
class VLVolumeMeterTest : public VLPerformanceTest
{
protected:
    VLVolumeMeterTest() { meter.setSize (19, 48); }

    void setPeaks (float left, float right)
    {
        record.levelLeft = left;
        record.levelRight = right;
    }

    /** The rendered meter's bars: how many rows of each are lit white, unlit grey and red. */
    struct Bars { int litLeft, litRight, redLeft, redRight; };

    // Counts along a column one pixel wide inside each bar, so the number of matching pixels is
    // the number of rows.
    Bars measure()
    {
        const auto image = renderComponent (meter, juce::Colours::black);
        const auto column = [&] (int x, const std::function<bool (juce::Colour)>& test)
        {
            return countPixels (image, { x, 0, 1, image.getHeight() }, test);
        };
        // The high limits keep unlit grey rows out of the lit count, and the low green limit below
        // keeps white and grey out of the red count.
        const auto white = [] (juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240; };
        const auto red = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 40; };

        // x = (19 - 9) / 2 = 5: the left bar covers 5..8, the right one 10..13.
        return { column (6, white), column (11, white), column (6, red), column (11, red) };
    }

    // Declared before the meter, which holds a pointer to it.
    VLScopeBuffer record;
    VLVolumeMeter meter { &record };
};
} // namespace

TEST_F (VLVolumeMeterTest, BarsFollowThePeaksLinearlyAndOddPeaksDrawEmptyOrFull)
{
    // d = 48 - 8 = 40 rows of travel.
    const struct { float left, right; int litLeft, litRight; } cases[] = {
        { 0.5f, 0.25f, 20, 10 },
        { 1.0f, 0.0f, 40, 0 },
        { 1.5f, 0.1f, 40, 4 },                                          // beyond full scale: a full bar, no more
        { -0.5f, 0.5f, 0, 20 },                                         // negative: empty
        { std::numeric_limits<float>::quiet_NaN(), 0.5f, 0, 20 },       // lost: empty
        { std::numeric_limits<float>::infinity(), 0.5f, 40, 20 },
    };

    for (const auto& c : cases)
    {
        setPeaks (c.left, c.right);
        meter.timerCallback();
        const auto bars = measure();
        // A peak of 0.25 lights 40 x 0.25 = 10 rows; one row of tolerance covers rounding at the
        // bar's edge.
        EXPECT_NEAR (bars.litLeft, c.litLeft, 1) << c.left;
        EXPECT_NEAR (bars.litRight, c.litRight, 1) << c.right;
    }
}

TEST_F (VLVolumeMeterTest, OneClippingBlockLightsTheMarkForSevenTicks)
{
    setPeaks (0.8f, 0.8f);
    meter.timerCallback();
    // The count goes up once and is not reset, so the mark has to follow the change and not the
    // value; otherwise it would stay lit for all nine ticks.
    ++record.clipCountLeft;

    std::vector<bool> lit;

    for (int tick = 0; tick < 9; ++tick)
    {
        meter.timerCallback();
        // Read after the tick, so the tick that notices the clip is the first of the seven.
        lit.push_back (meter.isClipLit (false));
        EXPECT_FALSE (meter.isClipLit (true));
    }

    EXPECT_EQ (lit, (std::vector<bool> { true, true, true, true, true, true, true, false, false }));

    // Clipping in every block keeps it lit.
    for (int tick = 0; tick < 20; ++tick)
    {
        // Raised before each tick, which starts the hold anew; 20 ticks are well beyond a single
        // hold of seven.
        ++record.clipCountRight;
        meter.timerCallback();
        EXPECT_TRUE (meter.isClipLit (true));
    }

    EXPECT_GT (measure().redRight, 6);
    // The left mark's hold ran out in the first loop, so red on this side could only come from the
    // right channel's clipping.
    EXPECT_EQ (measure().redLeft, 0);
}

TEST_F (VLVolumeMeterTest, SilenceShowsTwoEmptyBarsAndNoClipMark)
{
    setPeaks (0.9f, 0.9f);
    meter.timerCallback();
    ++record.clipCountLeft;
    meter.timerCallback();
    saveScreenshot (meter, "status", "meter-clipping");

    setPeaks (0.0f, 0.0f);
    meter.timerCallback();
    EXPECT_TRUE (meter.isClipLit (false));      // the hold still runs ...
    const auto bars = measure();                // ... but silence draws no mark
    EXPECT_EQ (bars.redLeft, 0);
    EXPECT_EQ (bars.litLeft + bars.litRight, 0);
    saveScreenshot (meter, "status", "meter-silent");

    setPeaks (0.6f, 0.45f);
    // Eight ticks outlast what is left of the seven-tick hold, so the saved picture shows lit bars
    // without a clip mark.
    for (int tick = 0; tick < 8; ++tick)
        meter.timerCallback();
    saveScreenshot (meter, "status", "meter-lit");
}

TEST_F (VLPerformanceTest, TheVoiceOverlayReadsThePlayerCountsWhileVisible)
{
    VLScopeBuffer record;
    VLVoiceCountOverlay overlay (&record, 100, 32);
    overlay.setSize (220, 20);

    EXPECT_EQ (overlay.getText(), "Voices: 0/100  Osc: 0/32");
    // The timer is tied to visibility: it starts when the overlay is shown and stops when it is
    // hidden, so a hidden overlay costs no updates.
    EXPECT_FALSE (overlay.isTimerRunning());

    overlay.setVisible (true);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 100);

    record.busyWavePlayers = 12;
    record.busyOscillatorPlayers = 3;
    // Calls the tick directly instead of waiting for the 100 ms timer; the text changes with it,
    // not with the record.
    overlay.timerCallback();
    EXPECT_EQ (overlay.getText(), "Voices: 12/100  Osc: 3/32");

    const auto image = renderComponent (overlay, screenshotBackdrop);
    saveScreenshot (image, "status", "voice-overlay");
    EXPECT_GT (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getRed() > 120 && c.getGreen() < 60; }), 30);

    overlay.setVisible (false);
    EXPECT_FALSE (overlay.isTimerRunning());
}
