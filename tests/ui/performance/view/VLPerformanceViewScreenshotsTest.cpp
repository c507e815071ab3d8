#include "ui/performance/view/VLPerformanceView.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPanelGeometry.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace vltest::panel;
using namespace vltest::ui;

namespace
{
/** The gallery preset on a screen of the main view's rows, its elements stood in for by
    outlines until their builders exist. */
class VLPerformanceViewScreenshotsTest : public VLPerformanceTest
{
protected:
    // Declared first and so destroyed last, which keeps the gallery's folder in place while the
    // processor and the screen exist.
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    TestScreen screen { processor };
};
} // namespace

TEST_F (VLPerformanceViewScreenshotsTest, GalleryAtScaleOneAndOneAndAHalf)
{
    struct Case { int width, height; float scale; const char* name; };
    // The expected scales agree with the widths: 812 / 812 = 1 and 1218 / 812 = 1.5.
    const Case cases[] = { { 812, 375, 1.0f, "gallery-scale-1" }, { 1218, 923, 1.5f, "gallery-scale-1.5" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (loadPreset (processor, makeGallery (temp.getChildFile (c.name))));
        screen.setSize (c.width, c.height);
        screen.refreshForPreset();
        // Fetched anew for each case, after the refresh for that case's preset.
        auto& tab = *screen.view.getTab();
        adoptStubElements (tab);

        EXPECT_FLOAT_EQ (screen.view.getUIScale(), c.scale);
        ASSERT_TRUE (screen.background.getImage().isValid());
        const auto picture = renderComponent (screen);
        saveScreenshot (picture, "performance-view", c.name);

        // The colour fills, the blurred copy covers the screen, and the panel image
        // stands at the view's place: the screen is opaque everywhere.
        EXPECT_EQ (countPixels (picture, picture.getBounds(), [] (juce::Colour p) { return p.getAlpha() < 255; }), 0);
        // A knob at (40, 60) in design pixels sits at (40, (60 + 50) x s - 50) in the tab.
        const auto knobNode = tab.getTabNode().getChild (4);
        // The knob's node is picked by its index among the tab's children, so a change to the
        // gallery's order has to be followed there.
        const auto knob = VLPanelGeometry::elementBounds (knobNode, c.scale);
        const auto& elements = tab.getElements();
        // Comparing value trees asks whether they are the same node, not whether their contents
        // match, so another knob with equal properties would not be found.
        const auto knobElement = std::find_if (elements.begin(), elements.end(), [&] (const auto& e) { return e->getState() == knobNode; });
        ASSERT_NE (knobElement, elements.end());
        // Both sides use the same geometry, so this checks that the tab placed the element by it
        // at the current scale.
        EXPECT_EQ ((*knobElement)->getBounds(), knob);
    }
}

TEST_F (VLPerformanceViewScreenshotsTest, ScrolledWithBoundingBoxes)
{
    ASSERT_TRUE (loadPreset (processor, makeGallery (temp.getFolder())));
    screen.setSize (700, 360);
    screen.refreshForPreset();
    auto& tab = *screen.view.getTab();
    ASSERT_TRUE (screen.view.isNaturalSize());
    adoptStubElements (tab);
    saveScreenshot (screen, "performance-view", "gallery-natural-size");

    tab.setViewPosition (0, 40);
    // The background learns the new scroll position through the message loop, so the picture has
    // to wait for it or it would show the panel and the elements shifted against each other.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return screen.background.getScrollOffset() == tab.getViewPosition(); }));
    // The tab may limit the requested position. If it could not scroll at all, both offsets would
    // be 0 and the wait above would pass without testing anything.
    EXPECT_GT (tab.getViewPosition().y, 0);
    saveScreenshot (screen, "performance-view", "gallery-scrolled");

    // Every stand-in element shows its half-transparent red box once the switch is on.
    const auto before = renderComponent (screen);
    screen.view.setShowBoundingBoxes (true);
    const auto after = renderComponent (screen);
    saveScreenshot (after, "performance-view", "gallery-scrolled-bounding-boxes");
    // Asks for red well above both green and blue, so white, grey and black pixels do not count
    // however bright they are.
    const auto reddened = [] (juce::Colour p) { return p.getRed() > p.getGreen() + 60 && p.getRed() > p.getBlue() + 60; };
    // Red that belongs to the gallery itself is in both counts; only the boxes can supply the
    // 10000 extra pixels.
    EXPECT_GT (countPixels (after, after.getBounds(), reddened), countPixels (before, before.getBounds(), reddened) + 10000);
}

TEST_F (VLPerformanceViewScreenshotsTest, WithoutBackgroundOnlyTheChildrenShow)
{
    ASSERT_TRUE (loadPreset (processor, makeGallery (temp.getFolder())));
    screen.setSize (812, 375);
    screen.refreshForPreset();
    adoptStubElements (*screen.view.getTab());

    // No refresh is needed after this; the next render already leaves the background out.
    screen.background.hideBackground = true;
    const auto picture = renderComponent (screen);
    saveScreenshot (picture, "performance-view", "gallery-without-background", juce::Colours::transparentBlack);

    // Only the stand-ins' outlines are drawn: the top bar's rows stay empty.
    EXPECT_EQ (countPixels (picture, { 0, 0, 812, 50 }, alphaAbove (0)), 0);
    // Guards the check above, which a completely empty picture would pass too.
    EXPECT_GT (countPixels (picture, picture.getBounds(), alphaAbove (0)), 0);

    screen.background.hideBackground = false;
    // The count equals the whole strip, so with the background back no pixel of these rows is left
    // transparent.
    EXPECT_EQ (countPixels (renderComponent (screen), { 0, 0, 812, 50 }, alphaAbove (0)), 812 * 50);
}

TEST_F (VLPerformanceViewScreenshotsTest, CompleteGalleryAtBothScalesWithAndWithoutBoundingBoxes)
{
    struct Case { int width, height; float scale; const char* name; };
    // The second size is the first times 1.5: 812 x 1.5 = 1218, and 615 x 1.5 = 922.5, rounded up
    // to 923.
    const Case cases[] = { { 812, 615, 1.0f, "complete-gallery-scale-1" }, { 1218, 923, 1.5f, "complete-gallery-scale-1.5" } };
    // The fill and line colours repeat the texts by which the two elements are looked up below.
    const juce::Colour fill (0xffc03030), border (0xff30c0ff), lineColour (0xffffd040);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (loadPreset (processor, makeGallery (temp.getChildFile (c.name))));
        screen.setSize (c.width, c.height);
        screen.refreshForPreset();
        auto& tab = *screen.view.getTab();
        adoptStubElements (tab);
        ASSERT_FLOAT_EQ (screen.view.getUIScale(), c.scale);

        const auto& tabNode = tab.getTabNode();
        // Looked up by property instead of index, so the order of the gallery does not matter. The
        // colour is compared as text and has to be spelled as in the preset.
        auto* rectangle = elementFor (tab, tabNode.getChildWithProperty (VLIds::color, "#FFC03030"));
        auto* line = elementFor (tab, tabNode.getChildWithProperty (VLIds::lineColor, "#FFFFD040"));
        auto* label = elementFor (tab, tabNode.getChildWithProperty (VLIds::text, "GALLERY"));
        ASSERT_TRUE (rectangle != nullptr && line != nullptr && label != nullptr);

        // The same pixel checks run with the boxes off and on, so the boxes must not change the
        // places sampled here.
        for (const bool boxes : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (boxes ? " with bounding boxes" : ""));
            screen.view.setShowBoundingBoxes (boxes);
            const auto picture = renderComponent (screen);
            saveScreenshot (picture, "performance-view", juce::String (c.name) + (boxes ? "-bounding-boxes" : ""));

            const auto pixel = [&] (juce::Component& element, int x, int y)
            {
                // Converts from the element's coordinates to the screen's, as the picture covers
                // the whole screen while elements sit inside the tab.
                const auto point = screen.getLocalPoint (&element, juce::Point<int> (x, y));
                return picture.getPixelAt (point.x, point.y);
            };

            // The opaque fill covers its bounding box; the 3-pixel border lies inside the bounds.
            EXPECT_EQ (pixel (*rectangle, 20, 10), fill);
            // Columns 0 to 2 are border and column 3 is the first of the fill. This holds at scale
            // 1.5 too, so the border's width does not grow with the scale.
            EXPECT_EQ (pixel (*rectangle, 3, 10), fill);
            EXPECT_EQ (pixel (*rectangle, 2, 10), border);
            EXPECT_EQ (pixel (*rectangle, 0, 10), border);
            EXPECT_EQ (pixel (*rectangle, rectangle->getWidth() - 1, 30), border);
            // The third row from the bottom is the innermost one of the lower border.
            EXPECT_EQ (pixel (*rectangle, 20, rectangle->getHeight() - 3), border);

            // The line, 4 thick, spans its box as at scale 1: its ends lie 2 design pixels
            // in from the box's ends.
            const auto& lineNode = line->getState();
            const auto length = (int) lineNode[VLIds::x2] - (int) lineNode[VLIds::x1];
            // For a length of 100 the line covers columns 2 to 101 at scale 1, and 3 to 152 at
            // scale 1.5, which is 100 and 150 columns.
            const auto firstColumn = (int) std::ceil (2.0f * c.scale);
            const auto lastColumn = (int) ((float) (length + 2) * c.scale) - 1;
            const auto middleRow = line->getHeight() / 2;
            EXPECT_EQ (pixel (*line, firstColumn, middleRow), lineColour);
            EXPECT_EQ (pixel (*line, lastColumn, middleRow), lineColour);
            // One column beyond either end must clearly differ from the line's colour; together
            // with the two checks above this fixes both ends to the pixel.
            EXPECT_TRUE (differsFrom (lineColour, 40) (pixel (*line, firstColumn - 1, middleRow)));
            EXPECT_TRUE (differsFrom (lineColour, 40) (pixel (*line, lastColumn + 1, middleRow)));

            // The label's text is white.
            const auto labelArea = screen.getLocalArea (label, label->getLocalBounds());
            // A small count of nearly white pixels shows that the text is drawn without depending
            // on the exact shapes of its glyphs.
            EXPECT_GT (countPixels (picture, labelArea, [] (juce::Colour p) { return p.getRed() > 250 && p.getGreen() > 250 && p.getBlue() > 250; }), 20);
        }

        // The screen is used again for the next case, so the switch is turned off before that
        // preset is loaded.
        screen.view.setShowBoundingBoxes (false);
    }
}
