/*
 * Checks a filled rectangle with an optional border, by painting it and reading single pixels and
 * by asking the element for its colours and thickness. build() makes the element from a property
 * node and paint() draws it straight into an image, so most tests need no window or parent. The
 * node remains linked to the element: changes on the message thread show at once, and those from
 * another thread wait until the message loop runs.
 */
#include "ui/performance/elements/VLRectangleUIElement.h"

#include "foundation/ids/VLIds.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <limits>
#include <thread>

using namespace vltest::ui;

namespace
{
using Properties = vltest::panel::NodeProperties;

juce::ValueTree rectangleNode (const Properties& properties)
{
    return vltest::panel::elementNode (VLIds::rectangle, properties);
}

class VLRectangleUIElementTest : public VLPerformanceTest
{
protected:
    // A ValueTree is a handle to shared data, so moving this copy into the element still leaves
    // the caller's own handle on the same node. The element of an earlier call is destroyed.
    VLRectangleUIElement& build (juce::ValueTree node, int width = 40, int height = 30)
    {
        element = std::make_unique<VLRectangleUIElement> (&showBoxes);
        element->setState (std::move (node));
        element->setSize (width, height);
        return *element;
    }

    juce::Image paint()
    {
        // The image is at least one pixel in size, so that an empty element can still be painted
        // and checked.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, element->getWidth()), juce::jmax (1, element->getHeight()), true);
        juce::Graphics g (image);
        element->paint (g);
        return image;
    }

    bool showBoxes = false;
    std::unique_ptr<VLRectangleUIElement> element;
};

/** Equal but for the rounding of premultiplied alpha. */
bool sameColour (juce::Colour actual, juce::Colour expected)
{
    return ! differsFrom (expected, 3) (actual);
}

const juce::Colour red (0xffff0000), green (0xff00ff00), grey (0xff808080), white (0xffffffff);
} // namespace

TEST_F (VLRectangleUIElementTest, TheFillComesFromFillColorElseColorAndTheBorderLiesInsideInWholePixels)
{
    struct Case { const char* what; Properties properties; juce::Colour fill; juce::Colour border; int borderPixels; };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // An empty "fillColor" counts as absent and gives way to "color", but one without hex digits
    // counts as given and is transparent. Border thickness is cut down to whole pixels, so 2.7
    // draws 2 and 0.5 draws none; negative values and NaN draw none either.
    const Case cases[] = {
        { "nothing", {}, grey, grey, 0 },
        { "color alone", { { VLIds::color, "#FF0000" } }, red, red, 0 },
        { "fillColor wins", { { VLIds::color, "#FF0000" }, { VLIds::fillColor, "#00FF00" } }, green, green, 0 },
        { "empty fillColor", { { VLIds::color, "#FF0000" }, { VLIds::fillColor, "" } }, red, red, 0 },
        { "no hex digits", { { VLIds::fillColor, "#zz" } }, {}, {}, 0 },
        { "2.7 draws 2", { { VLIds::borderColor, "#FFFFFF" }, { VLIds::borderThickness, 2.7 } }, grey, white, 2 },
        { "0.5 draws none", { { VLIds::borderColor, "#FFFFFF" }, { VLIds::borderThickness, 0.5 } }, grey, grey, 0 },
        { "0 draws none", { { VLIds::borderColor, "#FFFFFF" }, { VLIds::borderThickness, 0 } }, grey, grey, 0 },
        { "negative", { { VLIds::borderColor, "#FFFFFF" }, { VLIds::borderThickness, -4 } }, grey, grey, 0 },
        { "not a number", { { VLIds::borderColor, "#FFFFFF" }, { VLIds::borderThickness, nan } }, grey, grey, 0 },
        // Transparent by default: the thickness alone shows nothing.
        { "no border colour", { { VLIds::borderThickness, 3 } }, grey, grey, 0 },
        { "eight digits keep alpha", { { VLIds::fillColor, "#80FF0000" }, { VLIds::borderColor, "#FF00FF00" }, { VLIds::borderThickness, 1 } },
          juce::Colour (0x80ff0000), green, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        build (rectangleNode (c.properties));
        const auto image = paint();

        EXPECT_PRED2 (sameColour, image.getPixelAt (20, 15), c.fill);
        // For a thickness of 2.7 this is row 2, which a border rounded up to 3 would cover.
        // Without a border it is the outermost row.
        EXPECT_PRED2 (sameColour, image.getPixelAt (20, c.borderPixels), c.fill) << "first row inside the border";

        // The element is 40 x 30, so pixel i from the right is at x = 39 - i and pixel i from the
        // bottom at y = 29 - i.
        for (int i = 0; i < c.borderPixels; ++i)
        {
            EXPECT_PRED2 (sameColour, image.getPixelAt (20, i), c.border) << "top " << i;
            EXPECT_PRED2 (sameColour, image.getPixelAt (i, 15), c.border) << "left " << i;
            EXPECT_PRED2 (sameColour, image.getPixelAt (39 - i, 15), c.border) << "right " << i;
            EXPECT_PRED2 (sameColour, image.getPixelAt (20, 29 - i), c.border) << "bottom " << i;
        }
    }
}

TEST_F (VLRectangleUIElementTest, IsPassiveAndAZeroSizeDrawsNothing)
{
    // The border is opaque and wider than the element, so it would show if it were drawn in spite
    // of the zero size.
    auto& rectangle = build (rectangleNode ({ { VLIds::borderColor, "#FFFFFFFF" }, { VLIds::borderThickness, 5 } }), 0, 0);

    EXPECT_EQ (rectangle.getKind(), 8);
    bool interceptsSelf = true, interceptsChildren = true;
    rectangle.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);
    EXPECT_EQ (countPixels (paint(), { 0, 0, 1, 1 }, alphaAbove (0)), 0);
}

TEST_F (VLRectangleUIElementTest, WithBoundingBoxesATransparentFillShowsTheRedBox)
{
    auto& rectangle = build (rectangleNode ({ { VLIds::fillColor, "#00000000" } }));
    EXPECT_EQ (paint().getPixelAt (5, 5), juce::Colour());

    // The element was given the address of this flag, so the next paint follows the change without
    // a rebuild.
    showBoxes = true;
    EXPECT_PRED2 (sameColour, paint().getPixelAt (5, 5), juce::Colour (VLUIElement::boundingBoxColour));
    // The box is only painted; the fill colour the element reports stays transparent.
    EXPECT_EQ (rectangle.getFillColour(), juce::Colour());
}

TEST_F (VLRectangleUIElementTest, ChangesFromAnotherThreadReachThePaintedLookOnTheMessageThreadOnly)
{
    auto node = rectangleNode ({ { VLIds::color, "#FF0000" } });
    auto& rectangle = build (node);
    juce::Component parent;
    // Also makes the element visible, since JUCE components start hidden; otherwise the wait for
    // it to disappear would end at once. The parent does not own the element, which the fixture
    // deletes later.
    parent.addAndMakeVisible (rectangle);

    // Joining the thread makes sure that all four writes are done before the first check, so old
    // values there mean pending and not still to come.
    std::thread ([&] {
        node.setProperty (VLIds::fillColor, "#00FF00", nullptr);
        node.setProperty (VLIds::borderColor, "#FFFFFF", nullptr);
        node.setProperty (VLIds::borderThickness, 2, nullptr);
        node.setProperty (VLIds::visible, false, nullptr);
    }).join();

    // Kept pending until the message loop runs.
    EXPECT_EQ (rectangle.getFillColour(), red);
    EXPECT_EQ (rectangle.getBorderThickness(), 0.0f);
    EXPECT_TRUE (rectangle.isVisible());

    // Visibility is written last and waited for here. No pumping follows, so the colours and the
    // thickness must have arrived with it.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! rectangle.isVisible(); }));
    EXPECT_EQ (rectangle.getFillColour(), green);
    EXPECT_EQ (rectangle.getBorderColour(), white);
    EXPECT_EQ (rectangle.getBorderThickness(), 2.0f);

    // On the message thread a change shows at once; emptying "fillColor" falls back to "color".
    node.setProperty (VLIds::fillColor, "", nullptr);
    node.setProperty (VLIds::visible, true, nullptr);
    EXPECT_EQ (rectangle.getFillColour(), red);
    EXPECT_TRUE (rectangle.isVisible());
    // Column 1 lies inside the border of 2 pixels, so the border has survived the later change of
    // fill.
    EXPECT_EQ (paint().getPixelAt (1, 15), white);
}
