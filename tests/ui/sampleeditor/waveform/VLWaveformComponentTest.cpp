/*
 * Checks what a waveform view draws and how its zoom buttons change it. Tests that need audio call
 * showFile, which writes a file, hands it to the view and waits for the thumbnail to load, so
 * pixels and ranges are read from a finished waveform. The expected figures rest on the fixture's
 * size of 400 by 120, and clicks go through a TestWindow. Calling showFile again also puts the
 * vertical zoom back to 1.
 */
#include "ui/sampleeditor/waveform/VLWaveformComponent.h"

#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include "VLUITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vltest::ui;

namespace
{
class WaveformComponentTest : public ::testing::Test
{
protected:
    WaveformComponentTest()
    {
        formats.registerBasicFormats();
        // Made in the body so that the formats are already registered when the view gets the
        // manager.
        waveform = std::make_unique<VLWaveformComponent> (formats);
        waveform->setSize (400, 120);
    }

    /** A mono 44.1 kHz file of these seconds, shown whole. */
    void showFile (double seconds)
    {
        const auto file = folder.getChildFile ("tone.wav");
        vltest::AudioFileSpec spec;
        // Rounded rather than cut off, so a product just below a whole number doesn't lose a
        // frame. Two seconds give 88200 frames.
        spec.frames = (int) std::lround (seconds * 44100.0);
        ASSERT_TRUE (vltest::writeAudioFile (file, spec));

        waveform->setSource (new juce::FileInputSource (file, false));
        waveform->setSampleRate (44100.0);
        // The thumbnail loads while messages are pumped; a picture taken earlier could show part
        // of the waveform.
        ASSERT_TRUE (vltest::pumpMessagesUntil ([this] { return waveform->thumbnail.isFullyLoaded(); }, 10000));
    }

    // Destruction runs in reverse order: the view goes first, while the folder with its file and
    // the format manager still exist.
    juce::AudioFormatManager formats;
    vltest::ScopedTempFolder folder;
    std::unique_ptr<VLWaveformComponent> waveform;
};

// Stricter than the text test below: white at 0.9 over black comes to about 230 and fails here,
// while the solid white start line passes.
bool isWhite (juce::Colour c)     { return c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240; }
} // namespace

TEST_F (WaveformComponentTest, withoutAFileOrASampleRateItShowsNoFileLoaded)
{
    // Each case lacks one of the two things a waveform needs. "no file" has to come first, because
    // both cases share one view and showFile leaves its source in place.
    const struct
    {
        const char* name;
        bool withFile;
        double sampleRate;
    } cases[] = { { "no file", false, 44100.0 }, { "sample rate 0", true, 0.0 } };

    for (const auto& c : cases)
    {
        if (c.withFile)
            showFile (1.0);

        // Must follow showFile, which sets 44100 itself; in the second case this puts the rate to
        // 0 with the file still loaded.
        waveform->setSampleRate (c.sampleRate);
        EXPECT_FALSE (waveform->showsWaveform()) << c.name;

        const auto image = renderComponent (*waveform, juce::Colours::black);
        saveScreenshot (image, "waveform", juce::String (c.name).replaceCharacter (' ', '-'));

        // Only the background and the centred text (white at 0.9): nothing bright at the left edge.
        const auto isText = [] (juce::Colour p) { return p.getRed() > 180 && p.getGreen() > 180 && p.getBlue() > 180; };
        EXPECT_GT (countPixels (image, { 100, 40, 200, 40 }, isText), 20) << c.name << ": no text";
        EXPECT_EQ (countPixels (image, { 0, 0, 60, 120 }, isText), 0) << c.name;
        // The picture is rendered onto black, so the expected colour is the translucent background
        // laid over black.
        EXPECT_EQ (image.getPixelAt (2, 60), juce::Colours::black.overlaidWith (waveform->getBackgroundColour())) << c.name;
    }
}

TEST_F (WaveformComponentTest, verticalZoomStopsOneStepPastEachLimit)
{
    showFile (1.0);

    // Each press multiplies or divides by 1.5. The stops are seven steps up, about 17.09, and six
    // steps down, about 0.088, so twelve presses run well past either.
    const struct
    {
        const char* name;
        juce::Button* button;
        float expected;
    } cases[] = {
        { "zoom in", &waveform->verticalZoomInButton, std::pow (1.5f, 7.0f) },
        { "zoom out", &waveform->verticalZoomOutButton, std::pow (1.5f, -6.0f) },
    };

    TestWindow window (*waveform);

    for (const auto& c : cases)
    {
        showFile (1.0);     // a new source starts at 1
        ASSERT_EQ (waveform->getVerticalZoom(), 1.0f) << c.name;

        for (int press = 0; press < 12; ++press)
            window.clickOn (*c.button);

        EXPECT_NEAR (waveform->getVerticalZoom(), c.expected, 1.0e-4f) << c.name;
    }

    // Eight presses are enough to reach the upper stop: the test comes before the step.
    showFile (1.0);

    // Seven presses reach 1.5 to the power of 7 and the eighth must leave it there.
    for (int press = 0; press < 8; ++press)
        window.clickOn (waveform->verticalZoomInButton);

    EXPECT_NEAR (waveform->getVerticalZoom(), std::pow (1.5f, 7.0f), 1.0e-4f);
}

TEST_F (WaveformComponentTest, horizontalZoomNarrowsAroundTheMiddleAndNeverPassesTheFile)
{
    showFile (10.0);
    TestWindow window (*waveform);

    // The steps run one after another on the same view. Zooming in halves the 10 seconds around
    // their middle at 5, giving 2.5 to 7.5. Zooming out doubles that back to 0 to 10, and a
    // further doubling, -5 to 15, is held to the file's ends.
    const struct
    {
        const char* name;
        juce::Button* button;
        float start, end;
    } steps[] = {
        { "zoom in", &waveform->horizontalZoomInButton, 2.5f, 7.5f },
        { "zoom out", &waveform->horizontalZoomOutButton, 0.0f, 10.0f },
        { "zoom out beyond the file", &waveform->horizontalZoomOutButton, 0.0f, 10.0f },
    };

    EXPECT_FLOAT_EQ (waveform->getVisibleStart(), 0.0f);
    EXPECT_FLOAT_EQ (waveform->getVisibleEnd(), 10.0f);

    for (const auto& step : steps)
    {
        window.clickOn (*step.button);
        // The scroll bar reports its new range later; the view then keeps it.
        vltest::pumpMessagesFor (50);
        EXPECT_NEAR (waveform->getVisibleStart(), step.start, 1.0e-3f) << step.name;
        EXPECT_NEAR (waveform->getVisibleEnd(), step.end, 1.0e-3f) << step.name;
        // The scroll bar and the view each hold a range, and they must still agree once the
        // delayed report has been handled.
        EXPECT_NEAR (waveform->scrollBar.getCurrentRangeStart(), step.start, 1.0e-3) << step.name;
    }

    window.clickOn (waveform->horizontalZoomInButton);
    vltest::pumpMessagesFor (50);
    saveScreenshot (*waveform, "waveform", "zoomed-in");
}

TEST_F (WaveformComponentTest, theStartLineSplitsTheGreyPartFromTheWhiteOne)
{
    showFile (2.0);
    // Sample 44100 is one second into a file of two, so the line falls at 400 / 2 = 200.
    waveform->setStartSample (44100);
    waveform->setBackgroundColour (juce::Colour::fromHSV (0.0f, 0.0f, 0.1f, 230.0f / 255.0f));

    const auto image = renderComponent (*waveform);
    saveScreenshot (image, "waveform", "start-marker");

    // One second of two: the white line sits in the middle column.
    const auto lineColumn = boundsOfPixels (image.getClippedImage ({ 150, 0, 100, 120 }), isWhite);
    // A count of 120 in a column one pixel wide means the line runs the full height without a gap.
    EXPECT_EQ (countPixels (image, { 200, 0, 1, 120 }, isWhite), 120) << "the start line is not at x = 200";

    // Left of it: the opaque background and grey waveform, nothing white.
    EXPECT_EQ (countPixels (image, { 0, 0, 199, 120 }, isWhite), 0);
    EXPECT_EQ (image.getPixelAt (60, 2).getAlpha(), 255);
    // The band from 101 to 159 lies between the background, at a brightness of 0.1, and the white
    // line, so it counts the grey waveform alone.
    EXPECT_GT (countPixels (image, { 0, 0, 199, 120 }, [] (juce::Colour c) { return c.getRed() > 100 && c.getRed() < 160; }), 50)
        << "no grey waveform before the start";
    EXPECT_LT (image.getPixelAt (300, 2).getAlpha(), 255) << "the part after the start keeps the background's alpha";
    EXPECT_FALSE (lineColumn.isEmpty());
}

TEST_F (WaveformComponentTest, theVerticalZoomButtonsHideBelowEightyPixels)
{
    // 79 and 80 pin the limit down: a view exactly 80 high still shows the buttons. isVisible()
    // reads a button's own flag, so no window is needed.
    const struct
    {
        int height;
        bool visible;
    } cases[] = { { 79, false }, { 80, true }, { 200, true } };

    for (const auto& c : cases)
    {
        waveform->setSize (400, c.height);
        EXPECT_EQ (waveform->verticalZoomInButton.isVisible(), c.visible) << c.height;
        EXPECT_EQ (waveform->verticalZoomOutButton.isVisible(), c.visible) << c.height;
        EXPECT_TRUE (waveform->horizontalZoomInButton.isVisible()) << c.height;
        // The horizontal buttons keep to the bottom right corner: the right one ends at 395, 5
        // pixels from the edge, with 5 more between the two. At a height of 79 their top is at 54.
        EXPECT_EQ (waveform->horizontalZoomInButton.getBounds(), juce::Rectangle<int> (350, c.height - 25, 20, 20)) << c.height;
        EXPECT_EQ (waveform->horizontalZoomOutButton.getBounds(), juce::Rectangle<int> (375, c.height - 25, 20, 20)) << c.height;
    }
}
