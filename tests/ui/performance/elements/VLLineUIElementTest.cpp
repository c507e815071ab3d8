/*
 * Checks where a line element lies, how thick it is drawn and how it reacts to changes of its
 * node. Most tests build one element from a node, place it with the panel's geometry function and
 * call its paint method on a transparent image, so exact pixel bounds can be compared. The box is
 * larger than the span between the end points by a margin for half the thickness, and most
 * expected numbers follow from that. The last test puts the line into a real tab and changes the
 * node from another thread.
 */
#include "ui/performance/elements/VLLineUIElement.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPanelGeometry.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <limits>
#include <thread>

using namespace vltest::ui;

namespace
{
using Properties = vltest::panel::NodeProperties;

juce::ValueTree lineNode (const Properties& properties)
{
    return vltest::panel::elementNode (VLIds::line, properties);
}

class VLLineUIElementTest : public VLPerformanceTest
{
protected:
    /** Built and placed as the tab does at the scale. */
    VLLineUIElement& build (juce::ValueTree node, float scale = 1.0f)
    {
        // Replaces the element of an earlier call, so a reference from that call must not be used
        // any more.
        element = std::make_unique<VLLineUIElement> (&showBoxes);
        element->setState (node);
        // The element and its bounds must get the same scale, or the line would be drawn at
        // another size than its box.
        element->setScaleFactor (scale);
        element->setBounds (VLPanelGeometry::elementBounds (node, scale));
        return *element;
    }

    juce::Image paint()
    {
        // An image needs at least one pixel each way, while a line without length and thickness
        // has an empty box; jmax covers that case.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, element->getWidth()), juce::jmax (1, element->getHeight()), true);
        juce::Graphics g (image);
        element->paint (g);
        return image;
    }

    bool showBoxes = false;
    std::unique_ptr<VLLineUIElement> element;
};

const juce::Colour yellow (0xffffff00);
// The high threshold leaves out pixels that the line covers only in part and that anti-aliasing
// makes half transparent.
auto isOpaque() { return alphaAbove (250); }
} // namespace

TEST_F (VLLineUIElementTest, AThickLineRunsThroughItsBoxHalfItsThicknessFromTheEdges)
{
    // (0, 0) to (100, 0), 3 thick: from (2, 2) to (102, 2) in a 104 x 4 box.
    struct Case { float scale; juce::Rectangle<int> box; juce::Rectangle<int> opaqueArea; };
    // At scale 1 the line covers y = 0.5 to 3.5, so rows 1 and 2 are full and rows 0 and 3 half
    // covered. At 1.5 it covers 0.75 to 5.25, which fills rows 1 to 4. The margin is half the
    // thickness rounded up: 1.5 becomes 2 and 2.25 becomes 3.
    const Case cases[] = {
        { 1.0f, { -2, -2, 104, 4 }, { 2, 1, 100, 2 } },
        // Scaled with its box: 4.5 thick from (3, 3) to (153, 3) in 156 x 6.
        { 1.5f, { -3, -3, 156, 6 }, { 3, 1, 150, 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        // The three coordinates not given count as 0.
        auto& line = build (lineNode ({ { VLIds::x2, 100 }, { VLIds::lineThickness, 3 }, { VLIds::lineColor, "#FFFF00" } }), c.scale);
        ASSERT_EQ (line.getBounds(), c.box);
        const auto image = paint();

        EXPECT_EQ (boundsOfPixels (image, isOpaque()), c.opaqueArea);
        EXPECT_EQ (image.getPixelAt (c.opaqueArea.getX(), c.opaqueArea.getCentreY()), yellow) << "first end";
        EXPECT_EQ (image.getPixelAt (c.opaqueArea.getRight() - 1, c.opaqueArea.getCentreY()), yellow) << "second end";
        // Butt ends: nothing beyond the end points.
        EXPECT_EQ (image.getPixelAt (c.opaqueArea.getX() - 1, c.opaqueArea.getCentreY()).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.opaqueArea.getRight(), c.opaqueArea.getCentreY()).getAlpha(), 0);
    }
}

TEST_F (VLLineUIElementTest, ThicknessZeroDrawsNothingAndThicknessesThatMakeNoSenseActAsOne)
{
    auto& thin = build (lineNode ({ { VLIds::x2, 50 }, { VLIds::y2, 40 }, { VLIds::lineThickness, 0 } }));
    // Without thickness there is no margin, so the box is exactly the span between the ends.
    EXPECT_EQ (thin.getBounds(), juce::Rectangle<int> (0, 0, 50, 40));
    EXPECT_EQ (countPixels (paint(), { 0, 0, 50, 40 }, alphaAbove (0)), 0);

    // A line without extent and thickness is a box of no size.
    build (lineNode ({ { VLIds::lineThickness, 0 } }));
    EXPECT_EQ (countPixels (paint(), { 0, 0, 1, 1 }, alphaAbove (0)), 0);

    // A negative, an infinite and an undefined thickness are all replaced by 1, which also keeps
    // the box finite.
    for (const auto& thickness : { juce::var (-3), juce::var (std::numeric_limits<double>::infinity()),
                                   juce::var (std::numeric_limits<double>::quiet_NaN()) })
    {
        SCOPED_TRACE (thickness.toString());
        auto& line = build (lineNode ({ { VLIds::x2, 20 }, { VLIds::lineThickness, thickness } }));
        EXPECT_EQ (line.getThickness(), 1.0f);
        // Half of 1 rounds up to a margin of 1 on each side: 20 + 2 = 22 wide and 0 + 2 = 2 high.
        EXPECT_EQ (line.getBounds(), juce::Rectangle<int> (-1, -1, 22, 2));
        // The line covers y = 0.5 to 1.5 of the box, half of each row, so its pixels have about
        // half alpha. That is why the threshold is 100 here and not the one for opaque pixels.
        EXPECT_EQ (boundsOfPixels (paint(), alphaAbove (100)), juce::Rectangle<int> (1, 0, 20, 2));
    }
}

TEST_F (VLLineUIElementTest, DefaultsToAOnePixelBlackPassiveLine)
{
    auto& line = build (lineNode ({ { VLIds::x1, 10 }, { VLIds::y1, 30 }, { VLIds::x2, 10 }, { VLIds::y2, 5 } }));

    EXPECT_EQ (line.getKind(), 9);
    EXPECT_EQ (line.getColour(), juce::Colour (0xff000000));
    // The ends keep their order although the line runs upwards; only the box is sorted.
    EXPECT_EQ (line.getEnds(), juce::Line<int> (10, 30, 10, 5));
    // From x = 10 and y = 5 to 30 with a margin of 1: the corner is (9, 4) and the size 0 + 2 by
    // 25 + 2.
    EXPECT_EQ (line.getBounds(), juce::Rectangle<int> (9, 4, 2, 27));
    bool interceptsSelf = true, interceptsChildren = true;
    line.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf || interceptsChildren);
    EXPECT_EQ (boundsOfPixels (paint(), alphaAbove (100)), juce::Rectangle<int> (0, 1, 2, 25));
}

TEST_F (VLLineUIElementTest, InATabAMovedEndAndAColourFromAnotherThreadShowAfterTheMessageLoop)
{
    VLAudioProcessor processor;
    juce::ValueTree tab (VLIds::tab);
    auto node = lineNode ({ { VLIds::x1, 10 }, { VLIds::y1, 20 }, { VLIds::x2, 110 }, { VLIds::y2, 20 }, { VLIds::lineThickness, 2 } });
    tab.appendChild (node, nullptr);
    processor.instrument.uiTree.appendChild (tab, nullptr);
    vltest::panel::TestScreen screen (processor);
    screen.setSize (800, 500);     // narrower than 812: scale 1

    const auto& elements = screen.view.getTab()->getElements();
    ASSERT_EQ (elements.size(), 1u);
    auto* line = dynamic_cast<VLLineUIElement*> (elements[0].get());
    ASSERT_NE (line, nullptr);
    EXPECT_EQ (line->getBounds(), juce::Rectangle<int> (9, 19, 102, 2));

    // Joined before the checks, so the old end and colour seen next prove that the element waits
    // for the message loop.
    std::thread ([&] {
        node.setProperty (VLIds::x2, 210, nullptr);
        node.setProperty (VLIds::lineColor, "#FFFF00", nullptr);
    }).join();
    EXPECT_EQ (line->getEnds().getEndX(), 110);
    EXPECT_EQ (line->getColour(), juce::Colour (0xff000000));

    // Waits for both changes together: the new width is 210 - 10 + 2 = 202.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return line->getWidth() == 202 && line->getColour() == yellow; }));
    EXPECT_EQ (line->getEnds(), juce::Line<int> (10, 20, 210, 20));
    const auto picture = renderComponent (*line);
    // The box starts at x = 9, so the ends lie at 1 and 201 inside it. Pixel 200 is the last one
    // covered, and 201 belongs to the margin.
    EXPECT_EQ (picture.getPixelAt (1, 1), yellow);
    EXPECT_EQ (picture.getPixelAt (200, 1), yellow);
    EXPECT_EQ (picture.getPixelAt (201, 1).getAlpha(), 0);
}
