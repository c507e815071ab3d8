/*
 * Checks where the main view places its parts at given parent sizes, and how the panel's design
 * size changes the area of the performance view. The first test compares nearly every part with a
 * table of bounds on both sides of the width at which the tune input and the two strips disappear.
 * The others load presets of different design sizes and look at the performance view alone.
 */
#include "VLMainViewScreenTestSupport.h"

namespace
{
using Bounds = juce::Rectangle<int>;

// An empty tune rectangle means that the input must be hidden. For the two strips, empty bounds
// are compared like any others.
struct ExpectedLayout
{
    int parentWidth;
    Bounds logo, browse, filenameBox, volume, meter, tune, file, view, pitchBend, modWheel, keyboard, overlay;
};

void expectLayout (VLMainViewScreen& screen, const ExpectedLayout& expected)
{
    SCOPED_TRACE ("parent width " + juce::String (expected.parentWidth));
    EXPECT_EQ (screen.getLogo().getBounds(), expected.logo);
    EXPECT_EQ (screen.getBrowseButton().getBounds(), expected.browse);
    EXPECT_EQ (screen.getFilenameBox().getBounds(), expected.filenameBox);
    EXPECT_EQ (screen.getVolumeInput().getBounds(), expected.volume);
    EXPECT_EQ (screen.getVolumeMeter().getBounds(), expected.meter);
    EXPECT_EQ (screen.getFileButton().getBounds(), expected.file);
    EXPECT_EQ (screen.getPerformanceView().getBounds(), expected.view);
    EXPECT_EQ (screen.getPitchBendSlider().getBounds(), expected.pitchBend);
    EXPECT_EQ (screen.getModWheelSlider().getBounds(), expected.modWheel);
    EXPECT_EQ (screen.getKeyboard().getBounds(), expected.keyboard);
    EXPECT_EQ (screen.getVoiceCountOverlay().getBounds(), expected.overlay);

    // A hidden tune input is checked for its visibility only, whatever bounds it has.
    EXPECT_EQ (screen.getTuneInput().isVisible(), ! expected.tune.isEmpty());

    if (! expected.tune.isEmpty())
    {
        EXPECT_EQ (screen.getTuneInput().getBounds(), expected.tune);
    }
}

// The top bar is 50 high; the keyboard row keeps 100 above a 10-pixel margin; the view takes the rest.
const ExpectedLayout wide { 812,
                            { 0, 0, 46, 50 }, { 47, 0, 160, 50 }, { 208, 0, 325, 50 }, { 534, 0, 80, 50 }, { 615, 0, 15, 50 },
                            { 631, 0, 80, 50 }, { 712, 0, 100, 50 }, { 0, 50, 812, 215 },
                            { 10, 265, 20, 100 }, { 35, 265, 20, 100 }, { 60, 265, 742, 100 }, { 10, 241, 180, 20 } };

// One pixel below the full width. The tune input gives up 80 pixels and a gap of 1, so the
// filename box grows by 81 - 1 = 80, from 325 to 405. Without the strips the keyboard starts at 10
// and is 811 - 20 = 791 wide.
const ExpectedLayout narrow { 811,
                              { 0, 0, 46, 50 }, { 47, 0, 160, 50 }, { 208, 0, 405, 50 }, { 614, 0, 80, 50 }, { 695, 0, 15, 50 },
                              {}, { 711, 0, 100, 50 }, { 0, 50, 811, 215 },
                              {}, {}, { 10, 265, 791, 100 }, { 10, 241, 180, 20 } };
} // namespace

TEST_F (VLMainViewScreenTest, BelowTheFullWidthTuneAndTheStripsLeaveAndWideningBringsThemBack)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60)));

    // Each width comes up twice, so the layout is checked after a change in both directions and
    // not only when first made.
    for (const auto* expected : { &narrow, &wide, &narrow, &wide })
    {
        layOutAt (expected->parentWidth, 375);
        expectLayout (*screen, *expected);
    }
}

TEST_F (VLMainViewScreenTest, APanelSmallerThanTheScreenIsCentredAtItsDesignWidth)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60, {}, " width='600' height='300'")));
    layOutAt (1000, 500);

    // 1000 x 500 holds 600 x 300, so the panel is scaled up and fills its row.
    EXPECT_EQ (screen->getPerformanceView().getBounds(), Bounds (0, 50, 1000, 340));

    // A height of 600 does not fit into 500, so this panel keeps its width of 900 and is centred,
    // with (1000 - 900) / 2 = 50 on each side. There is no new layOutAt call: loading the preset
    // must be enough to move the view.
    ASSERT_TRUE (loadPreset (presetXml (48, 60, {}, " width='900' height='600'")));
    EXPECT_EQ (screen->getPerformanceView().getBounds(), Bounds (50, 50, 900, 340));
}

TEST_F (VLMainViewScreenTest, WithoutADesignWidthThePanelTakesTheScreensWidth)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60, {}, {})));
    layOutAt (900, 375);

    // The view starts at the left edge and is as wide as the screen. Its height is 375 less 50 for
    // the top bar and 110 for the keyboard row and margin, which leaves 215.
    EXPECT_EQ (screen->getPerformanceView().getBounds(), Bounds (0, 50, 900, 215));
}
