/*
 * Checks how the box lays out the region bar and the scrolling mapper, marks root keys on the
 * keyboard, and places, draws and selects regions. The fixture's fake data stands in for the
 * sample table: the stage builds its regions from it, and its list of written regions must stay
 * empty when a region is only repositioned. The box has to be sized and the data source set before
 * a test uses the stage's key and velocity grids or its regions. Root marks are refreshed by hand
 * after the selected trees are changed directly.
 */
#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapperBox.h"

#include "VLSampleEditorSampleMapperTestSupport.h"
#include "foundation/ids/VLIds.h"

using namespace vltest;
using namespace vltest::ui;

namespace
{
bool isWhitish (juce::Colour c)      { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

class VLSampleEditorSampleMapperBoxTest : public ::testing::Test
{
protected:
    juce::MidiKeyboardState keyboardState;
    juce::UndoManager undoManager;
    VLSampleEditorSampleMapperBox box { keyboardState, &undoManager };
    FakeMapperData data { box.mapper.stage };
};
} // namespace

TEST_F (VLSampleEditorSampleMapperBoxTest, theBarSitsOnTopAndTheMapperKeepsTheKeyboardsFullWidthInAViewport)
{
    box.setSize (900, 430);

    EXPECT_EQ (box.regionBar.getBounds(), juce::Rectangle<int> (0, 0, 900, 30));
    EXPECT_EQ (box.viewport.getBounds(), juce::Rectangle<int> (0, 30, 900, 400));
    EXPECT_EQ (box.mapper.getWidth(), (int) box.mapper.keyboard.getTotalKeyboardWidth());
    EXPECT_GT (box.mapper.getWidth(), 900);
    // The scroll bar for the wide keyboard takes its thickness out of the viewport's 400 pixels;
    // the mapper is shortened by that much so no vertical bar is needed.
    EXPECT_EQ (box.mapper.getHeight(), 400 - box.viewport.getScrollBarThickness());
    EXPECT_TRUE (box.viewport.isHorizontalScrollBarShown());
    EXPECT_FALSE (box.viewport.isVerticalScrollBarShown());

    // The stage over the keyboard, which is as wide as the stage.
    EXPECT_EQ (box.mapper.stage.getBounds(), juce::Rectangle<int> (0, 0, box.mapper.getWidth(), box.mapper.getHeight() - 100));
    EXPECT_EQ (box.mapper.keyboard.getBounds(), juce::Rectangle<int> (0, box.mapper.getHeight() - 100, box.mapper.getWidth(), 100));

    // Scrolled sideways, the mapper keeps its place in the viewport rather than being resized.
    box.viewport.setViewPosition (300, 0);
    box.setSize (900, 430);
    EXPECT_EQ (box.mapper.getX(), -300);
}

TEST_F (VLSampleEditorSampleMapperBoxTest, theRootKeysOfTheSelectedSamplesAreMarkedAndOddOnesIgnored)
{
    const auto sample = [] (const juce::var& root)
    {
        juce::ValueTree tree ("sample");

        if (! root.isVoid())
            tree.setProperty (VLIds::rootNote, root, nullptr);

        return tree;
    };

    // A missing root falls back to 48, 200 and -1 lie outside the 128 keys and mark nothing, and
    // 127 is the last key that can be marked.
    box.selectedTrees = { sample (60), sample ({}), sample (200), sample (-1), sample (127) };
    box.updateRootKeyMarks();

    // Not fetched again after the selection is cleared, so the last check relies on this being a
    // reference to the live marks and not a copy.
    const auto& marked = box.mapper.keyboard.getHighlightedNotes();
    std::vector<int> keys;

    for (int i = 0; i < (int) marked.size(); ++i)
        if (marked[(size_t) i])
            keys.push_back (i);

    EXPECT_EQ (keys, (std::vector<int> { 48, 60, 127 }));

    box.selectedTrees.clear();
    box.updateRootKeyMarks();
    EXPECT_EQ (std::count (marked.begin(), marked.end(), true), 0);
}

TEST_F (VLSampleEditorSampleMapperBoxTest, aRepositionedRegionLandsOnTheGridWithoutBeingWrittenBack)
{
    box.setSize (900, 430);
    data.regions = { { "a", 1, 127, 60, 62 } };
    box.mapper.stage.setDataSource (&data);

    // The values are name, low velocity, high velocity, low note, high note. The new top edge
    // therefore follows velocity 40 and the left edge key 64.
    data.regions[0] = { "renamed", 20, 40, 64, 64 };
    box.repositionRegion (0);
    box.repositionRegion (5);   // no such region: nothing

    auto& stage = box.mapper.stage;
    auto& region = *stage.regions[0];
    EXPECT_EQ (region.getX(), (int) stage.keyX[64]);
    EXPECT_EQ (region.getY(), (int) stage.velY[40]);
    EXPECT_EQ (region.text, "renamed");
    EXPECT_TRUE (data.written.empty());
}

TEST (VLSampleEditorSampleMapperRegionTest, aNameTooWideIsStackedDownTheRegionUnlessTheRegionIsTwelvePixelsOrLess)
{
    const struct { const char* what; int width; bool textAcrossTop, textStacked; } cases[] = {
        { "wide region, name across the top", 300, true, false },
        { "narrow region, name stacked", 14, false, true },
        { "twelve pixels, no name", 12, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VLSampleEditorSampleMapperRegion region (nullptr);
        region.text = "Grand Piano C4";
        region.setSize (c.width, 220);
        const auto picture = renderComponent (region, juce::Colours::black);

        const auto acrossTop = countPixels (picture, { 3, 3, c.width - 6, 14 }, isWhitish);
        // A stacked name may also put letters in the top strip, so only pixels from y 20 down tell
        // the two layouts apart.
        const auto below = countPixels (picture, { 0, 20, c.width, 200 }, isWhitish);
        EXPECT_EQ (acrossTop > 0 && below == 0, c.textAcrossTop) << acrossTop << " " << below;
        EXPECT_EQ (below > 0, c.textStacked) << below;

        if (c.textStacked)
        {
            // The column starts at x 5: nothing white left of it.
            EXPECT_EQ (countPixels (picture, { 0, 0, 2, 220 }, isWhitish), 0);
        }

        saveScreenshot (picture, "sample-mapper", juce::String ("region-") + juce::String (c.width));
    }
}

TEST_F (VLSampleEditorSampleMapperBoxTest, screenshotOfOverlappingRegionsASelectionAndARubberBand)
{
    box.setSize (900, 430);
    data.regions = {
        { "Piano pp C3", 1, 60, 45, 50 },
        { "Piano ff C3", 61, 127, 45, 50 },
        { "Layer", 30, 100, 48, 56 },
        { "Narrow stacked name", 1, 127, 58, 58 },
        { "Short", 1, 127, 60, 61 },
    };
    auto& stage = box.mapper.stage;
    stage.setDataSource (&data);
    box.viewport.setViewPosition ((int) stage.keyX[36], 0);

    // The layer selected, then a band drawn with shift over the loud piano adds it.
    stage.setSelection ({ 2 }, false);
    stage.shiftDown = true;
    // The band covers keys 40 to 46 and velocities 70 to 110. It meets region 1, at keys 45 to 50
    // and velocities 61 to 127, but passes above region 0, which ends at 60, and stops before the
    // layer at key 48. Velocity 110 lies higher on the stage, so its y is the smaller one.
    stage.setRubberBand ({ stage.keyX[40], stage.velY[110], stage.keyX[46] - stage.keyX[40], stage.velY[70] - stage.velY[110] });

    box.selectedTrees = { juce::ValueTree ("sample").setProperty (VLIds::rootNote, 52, nullptr) };
    box.updateRootKeyMarks();

    EXPECT_EQ (stage.selection, (juce::Array<int> { 2, 1 }));
    saveScreenshot (box, "sample-mapper", "box");
}
