/*
 * Checks how the performance view derives its design size and scale from the ui section's width
 * and height, and what it builds when that section is empty, lacks a tab or is missing. The tests
 * write to the tree shared with the processor and then make a TestScreen, whose view is built from
 * the start; clear followed by rebuild makes it read the section again. The scale is 1 at natural
 * size, where the panel scrolls, and otherwise the smaller of the two ratios of available to
 * design size.
 */
#include "ui/performance/view/VLPerformanceView.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"

using namespace vltest::panel;

namespace
{
// The constructor adds one tab. A test that needs a different section edits ui, which refers to
// the same tree as the instrument's handle as long as that handle is not replaced.
class VLPerformanceViewTest : public VLPerformanceTest
{
protected:
    VLPerformanceViewTest()
    {
        ui.appendChild (juce::ValueTree (VLIds::tab), nullptr);
    }

    /** A ui section of the given text attributes (none when empty) with one tab. */
    void setDesignSize (const juce::var& width, const juce::var& height)
    {
        // Clearing first matters when one test runs several cases: a void argument must leave the
        // property absent, not at the previous case's value.
        ui.removeAllProperties (nullptr);

        if (! width.isVoid())
            ui.setProperty (VLIds::width, width, nullptr);

        if (! height.isVoid())
            ui.setProperty (VLIds::height, height, nullptr);
    }

    VLAudioProcessor processor;
    juce::ValueTree ui { processor.instrument.uiTree };
};
} // namespace

// Natural size applies as soon as one side falls short, so 1200 x 499 stays at 1 although its
// width alone would allow 1.2. Otherwise the smaller ratio wins: 2000 x 600 gives min (600 / 500,
// 2000 / 1000) = 1.2.
TEST_F (VLPerformanceViewTest, ThePanelGrowsToFillTheMainViewButNeverShrinks)
{
    struct Case { int width, height; bool barebones; bool naturalSize; float scale; };
    // Design size 1000 x 500.
    const Case cases[] = {
        { 1500, 900, false, false, 1.5f },     // min (900 / 500, 1500 / 1000)
        { 2000, 600, false, false, 1.2f },     // the height limits
        { 1000, 500, false, false, 1.0f },     // exactly the design size
        { 900, 900, false, true, 1.0f },       // narrower: design size, scrolling
        { 1200, 499, false, true, 1.0f },      // lower: likewise
        { 1500, 900, true, true, 1.0f },       // barebones layout: always the design size
    };
    setDesignSize (1000, 500);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.barebones ? " barebones" : ""));
        TestScreen screen (processor);
        // Set before setSize, so that the layout caused by the resize already sees the flag.
        screen.barebones = c.barebones;
        screen.setSize (c.width, c.height);

        EXPECT_EQ (screen.view.getDesignWidth(), 1000);
        EXPECT_EQ (screen.view.isNaturalSize(), c.naturalSize);
        EXPECT_FLOAT_EQ (screen.view.getUIScale(), c.scale);
    }
}

// The height behaves like the width: 375 on the first build, and the view's own 300 later.
TEST_F (VLPerformanceViewTest, AMissingWidthTakesTheViewsWidthAndTheFirstBuild812)
{
    setDesignSize ({}, {});
    TestScreen screen (processor);

    EXPECT_EQ (screen.view.getDesignWidth(), 812);
    EXPECT_EQ (screen.view.getDesignHeight(), 375);

    screen.view.setSize (640, 300);
    // Clearing first lets rebuild start from nothing and work out the design size from the new
    // view bounds.
    screen.view.clear();
    screen.view.rebuild();
    EXPECT_EQ (screen.view.getDesignWidth(), 640);
    EXPECT_EQ (screen.view.getDesignHeight(), 300);
}

// Width and height are judged separately: 1.0e300 is cut to 4096 while the NaN beside it falls
// back to 375. Zero, negative and non-numeric values give 812 x 375 even though the view measures
// 700 x 400 at the time of the check. Usable fractions are truncated, as 640.9 to 640, also when
// given as text.
TEST_F (VLPerformanceViewTest, DesignSizesThatMakeNoSenseStillGiveAUsableView)
{
    struct Case { juce::var width, height; int expectedWidth, expectedHeight; };
    const Case cases[] = {
        { 0, 0, 812, 375 },
        { "0", "0", 812, 375 },
        { -100, "-100", 812, 375 },
        { "wide", "tall", 812, 375 },
        { 1.0e9, "1000000000", 4096, 4096 },
        { 1.0e300, std::numeric_limits<double>::quiet_NaN(), 4096, 375 },
        { "640.9", 200.7, 640, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width.toString() + " x " + c.height.toString());
        setDesignSize (c.width, c.height);
        TestScreen screen (processor);
        screen.setSize (800, 600);
        screen.view.setSize (700, 400);
        screen.view.rebuild();

        EXPECT_EQ (screen.view.getDesignWidth(), c.expectedWidth);
        EXPECT_EQ (screen.view.getDesignHeight(), c.expectedHeight);
        ASSERT_NE (screen.view.getTab(), nullptr);
        // The content may follow the design area or the tab's own size, depending on the scale, so
        // limits that suit both are checked instead of exact bounds.
        const auto content = screen.view.getTab()->getContent().getBounds();
        EXPECT_GE (content.getWidth(), 0);
        EXPECT_GE (content.getHeight(), 0);
        EXPECT_LE (content.getWidth(), 4096);
        EXPECT_LE (content.getHeight(), 4096);
        EXPECT_GE (screen.view.getUIScale(), 1.0f);
        EXPECT_TRUE (std::isfinite (screen.view.getUIScale()));
    }
}

// A section without children and an invalid section both count as built but have no tab. A section
// whose children include none named exactly "tab" still gets a tab, with an invalid node and no
// elements; "Tab" does not match.
TEST_F (VLPerformanceViewTest, AnEmptyUiSectionGivesAnEmptyViewAndOneWithoutTabAnEmptyTab)
{
    ui.removeAllChildren (nullptr);
    {
        TestScreen screen (processor);
        EXPECT_TRUE (screen.view.isBuilt());
        EXPECT_EQ (screen.view.getTab(), nullptr);
    }

    ui.appendChild (juce::ValueTree ("keyboard"), nullptr);
    ui.appendChild (juce::ValueTree ("Tab"), nullptr);
    {
        TestScreen screen (processor);
        ASSERT_NE (screen.view.getTab(), nullptr);
        EXPECT_FALSE (screen.view.getTab()->getTabNode().isValid());
        EXPECT_TRUE (screen.view.getTab()->getElements().empty());
        EXPECT_EQ (screen.view.getTab()->getParentComponent(), &screen.view);
    }

    // No ui section at all: the instrument's handle is invalid.
    const auto kept = processor.instrument.uiTree;
    // The copy in kept is a second handle to the section, so assigning an empty tree detaches the
    // instrument from it without destroying it. The inner blocks end each screen before the tree
    // is altered again.
    processor.instrument.uiTree = {};
    {
        TestScreen screen (processor);
        EXPECT_TRUE (screen.view.isBuilt());
        EXPECT_EQ (screen.view.getTab(), nullptr);
    }
    processor.instrument.uiTree = kept;
}

TEST_F (VLPerformanceViewTest, ClearDropsThePanelAndRebuildReadsTheSectionAgain)
{
    TestScreen screen (processor);
    screen.setSize (900, 600);
    ASSERT_NE (screen.view.getTab(), nullptr);

    // Turned on before clear, so the check after rebuild shows that the setting belongs to the
    // view and not to the tab that clear drops.
    screen.view.setShowBoundingBoxes (true);
    screen.view.clear();
    EXPECT_FALSE (screen.view.isBuilt());
    EXPECT_EQ (screen.view.getTab(), nullptr);
    EXPECT_FALSE (screen.view.getUINode().isValid());

    screen.view.rebuild();
    EXPECT_TRUE (screen.view.isBuilt());
    ASSERT_NE (screen.view.getTab(), nullptr);
    // The switch survives the rebuild, and the tab fills the view.
    EXPECT_TRUE (screen.view.isShowingBoundingBoxes());
    EXPECT_EQ (screen.view.getTab()->getBounds(), screen.view.getLocalBounds());
}
