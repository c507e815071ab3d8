/*
 * These tests drive an XY pad element with the mouse, with node changes and from a second thread,
 * and check that the marker, the pad's values and the node agree. Both values run from 0 to 1,
 * with y growing upwards, over the distance the marker's centre can travel, which is the pad's
 * size less the marker's diameter. Unusable node values are corrected while the element is built,
 * and a counting listener tells a real change from an echo written back. Changes made on another
 * thread reach the pad only when the message loop runs, so those tests pump messages first.
 */
#include "ui/performance/controls/VLXYPadUIElement.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace vltest::ui;

namespace
{
using Properties = vltest::panel::NodeProperties;

juce::ValueTree padNode (const Properties& properties)
{
    return vltest::panel::elementNode (VLIds::xyPad, properties);
}

/** Counts the node's property changes as another listener (the instrument) hears them. */
struct ChangeCounter : juce::ValueTree::Listener
{
    // JUCE attaches listeners to the ValueTree object and not to the shared data, so the counter
    // registers on its own member, which lives as long as the registration.
    explicit ChangeCounter (juce::ValueTree nodeToWatch) : node (std::move (nodeToWatch))   { node.addListener (this); }
    ~ChangeCounter() override                                                               { node.removeListener (this); }
    // A ValueTree also reports changes in its descendants, so these count too. Read the count
    // before a test changes a child node.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override      { ++changes; }

    juce::ValueTree node;
    // The callback runs on whichever thread sets the property, which in one test is not the
    // message thread.
    std::atomic<int> changes { 0 };
};

class VLXYPadTest : public VLPerformanceTest
{
protected:
    // Replaces the previous element, so older references dangle. The default size with a marker of
    // 10 leaves a travel of 190 by 90.
    VLXYPadUIElement& build (juce::ValueTree node, int width = 200, int height = 100)
    {
        element = std::make_unique<VLXYPadUIElement> (&showBoxes);
        element->setState (std::move (node));
        element->setSize (width, height);
        // JUCE components start out invisible, and a later test expects the element itself to stay
        // visible when only its pad is hidden.
        element->setVisible (true);
        return *element;
    }

    juce::Image paint()
    {
        return renderComponent (*element);
    }

    bool showBoxes = false;
    std::unique_ptr<VLXYPadUIElement> element;
};
} // namespace

TEST_F (VLXYPadTest, PressAndDragMoveTheMarkerAndWriteBothValues)
{
    // A 200 x 100 pad, marker 10: the centre travels from 5 to 195 and from 95 up to 5.
    enum Action { click, press, drag };
    struct Step { Action action; juce::Point<float> position; float x, y; };
    // For the third click, x is (52.5 - 5) / 190 = 0.25 and y is (95 - 72.5) / 90 = 0.25. The
    // order matters: the two drags continue the press before them.
    const Step steps[] = {
        { click, { 5.0f, 95.0f }, 0.0f, 0.0f },
        { click, { 195.0f, 5.0f }, 1.0f, 1.0f },
        { click, { 52.5f, 72.5f }, 0.25f, 0.25f },
        { press, { 100.0f, 50.0f }, 0.5f, 0.5f },
        // Dragged outside, the marker stays at the nearest edge.
        { drag, { 300.0f, -40.0f }, 1.0f, 1.0f },
        { drag, { -50.0f, 50.0f }, 0.0f, 0.5f },
    };
    auto node = padNode ({ { VLIds::xValue, 0.5 }, { VLIds::yValue, 0.5 } });
    auto& pad = build (node);
    ChangeCounter counter (node);
    TestWindow window (pad);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.position.toString());

        if (step.action == click)       window.click (step.position);
        else if (step.action == press)  window.mouseDown (step.position);
        else                            window.mouseDrag (step.position);

        EXPECT_FLOAT_EQ (pad.getPad().getX(), step.x);
        EXPECT_FLOAT_EQ (pad.getPad().getY(), step.y);
        EXPECT_FLOAT_EQ ((float) node[VLIds::xValue], step.x);
        EXPECT_FLOAT_EQ ((float) node[VLIds::yValue], step.y);
    }

    // Ends the gesture that the press began, at the position of the last drag.
    window.mouseUp ({ -50.0f, 50.0f });
    EXPECT_GT (counter.changes.load(), 0);
}

TEST_F (VLXYPadTest, NodeValuesAreClampedAndWrittenBackWithoutAnUndoStep)
{
    struct Case { const char* what; Properties properties; float x, y; };
    const Case cases[] = {
        { "beyond the range", { { VLIds::xValue, 1.5 }, { VLIds::yValue, -2 } }, 1.0f, 0.0f },
        { "missing", {}, 0.0f, 0.0f },
        { "not finite", { { VLIds::xValue, std::numeric_limits<double>::quiet_NaN() }, { VLIds::yValue, std::numeric_limits<double>::infinity() } }, 0.0f, 0.0f },
        { "text", { { VLIds::xValue, "0.75" }, { VLIds::yValue, "high" } }, 0.75f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VLAudioProcessor processor;
        juce::ValueTree tab (VLIds::tab);
        auto node = padNode (c.properties);
        tab.appendChild (node, nullptr);
        processor.instrument.uiTree.appendChild (tab, nullptr);
        // Cleared before the screen exists, so the canUndo() check below covers what building the
        // element and correcting its values add.
        processor.undoManager.clearUndoHistory();
        vltest::panel::TestScreen screen (processor);
        screen.setSize (800, 500);

        ASSERT_EQ (screen.view.getTab()->getElements().size(), 1u);
        auto* built = dynamic_cast<VLXYPadUIElement*> (screen.view.getTab()->getElements()[0].get());
        ASSERT_NE (built, nullptr);
        EXPECT_EQ (built->getKind(), 7);
        EXPECT_FLOAT_EQ (built->getPad().getX(), c.x);
        EXPECT_FLOAT_EQ (built->getPad().getY(), c.y);

        for (const auto* property : { &VLIds::xValue, &VLIds::yValue })
        {
            // A property that is not set converts to 0, so the "missing" case passes here whether
            // or not a value was written.
            const auto value = node[*property];
            EXPECT_TRUE (std::isfinite ((double) value)) << property->toString();
        }

        EXPECT_FLOAT_EQ ((float) node[VLIds::xValue], c.x);
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    // At x = 1 the marker touches the right edge.
    auto& pad = build (padNode ({ { VLIds::xValue, 1.5 } }));
    // The left edge is 1 x 190, and 190 + 10 reaches the pad's width of 200. The missing y counts
    // as 0, which puts the marker at the bottom, from 90 to 100.
    EXPECT_EQ (pad.getPad().getMarkerBounds(), juce::Rectangle<float> (190.0f, 90.0f, 10.0f, 10.0f));
}

TEST_F (VLXYPadTest, AChangeFromAnotherThreadMovesTheMarkerLaterAndIsNotWrittenBack)
{
    auto node = padNode ({ { VLIds::xValue, 0.1 }, { VLIds::yValue, 0.2 } });
    auto& pad = build (node);
    ChangeCounter counter (node);

    std::thread ([&] {
        node.setProperty (VLIds::xValue, 0.3, nullptr);
        node.setProperty (VLIds::enabled, false, nullptr);
    }).join();
    // The writes are finished, but no message has been dispatched yet, so the pad still has its
    // old state.
    EXPECT_FLOAT_EQ (pad.getPad().getX(), 0.1f);
    EXPECT_TRUE (pad.getPad().isEnabled());

    // Exact comparison works here because 0.3 narrowed to float is the same value as 0.3f.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return pad.getPad().getX() == 0.3f; }));
    EXPECT_FLOAT_EQ (pad.getPad().getY(), 0.2f);
    EXPECT_FALSE (pad.getPad().isEnabled());
    vltest::pumpMessagesFor (20);
    // Only the other thread's two writes: 0.3 comes back as a float, and is not rewritten.
    EXPECT_EQ (counter.changes.load(), 2);
    // A write-back of the pad's float would leave about 0.3000000119 in the node, which differs
    // from the double 0.3.
    EXPECT_EQ ((double) node[VLIds::xValue], 0.3);

    // On the message thread a change moves the marker at once; "visible" shows or hides the pad.
    node.setProperty (VLIds::yValue, 0.9, nullptr);
    node.setProperty (VLIds::visible, false, nullptr);
    EXPECT_FLOAT_EQ (pad.getPad().getY(), 0.9f);
    EXPECT_FALSE (pad.getPad().isVisible());
    EXPECT_TRUE (pad.isVisible());     // the element's own visibility is the builder's
    // The two writes of the thread plus the two just above; following them must not add a write of
    // the pad's own.
    EXPECT_EQ (counter.changes.load(), 4);

    // The axes' binding nodes are the pad's children: their changes are not the pad's.
    juce::ValueTree xAxis (VLIds::x);
    node.appendChild (xAxis, nullptr);
    // The child uses the same property name as the pad, and the pad's listener hears it as well.
    // Without a check of which node changed, x would jump from 0.3 to 0.
    xAxis.setProperty (VLIds::xValue, 0.0, nullptr);
    EXPECT_FLOAT_EQ (pad.getPad().getX(), 0.3f);
}

TEST_F (VLXYPadTest, PadColoursArePlainHexadecimalSoSixDigitsAreTransparent)
{
    struct Case { const char* text; juce::Colour background; };
    const Case cases[] = {
        { "#000000", juce::Colour() },
        { "FF000000", juce::Colour (0xff000000) },
        { "#FF102030", juce::Colour (0xff102030) },
        { "none", juce::Colour (0x00000e) },   // "e": the only hexadecimal digit
        { "xyz", juce::Colour() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto& pad = build (padNode ({ { VLIds::bgColor, c.text } }));
        EXPECT_EQ (pad.getPad().getBackgroundColour(), c.background);
        // The pixel lies clear of the frame and of the marker, which sits at the bottom left for
        // values of 0. A colour with zero alpha paints nothing, so "none" keeps its 0x0e in the
        // pad but leaves the pixel empty.
        EXPECT_EQ (paint().getPixelAt (100, 10), c.background.getAlpha() == 0 ? juce::Colour() : c.background);
    }

    // Without colours: grey, a white frame, and an opaque white marker with a white outline.
    auto& plain = build (padNode ({ { VLIds::xValue, 0.5 }, { VLIds::yValue, 0.5 } }));
    const auto picture = paint();
    EXPECT_EQ (picture.getPixelAt (100, 10), juce::Colour (0xff808080));
    EXPECT_EQ (picture.getPixelAt (0, 10), juce::Colour (0xffffffff));
    // At 0.5 the marker's centre is 5 + 0.5 x 190 = 100 across and 95 - 0.5 x 90 = 50 down.
    EXPECT_EQ (picture.getPixelAt (100, 50), juce::Colour (0xffffffff));
    // The stored fill has zero alpha although the pixel above is opaque, so the opacity is
    // supplied when the marker is drawn.
    EXPECT_EQ (plain.getPad().getMarkerFillColour(), juce::Colour (0x00ffffff));
}

TEST_F (VLXYPadTest, ADisabledPadDimsItsMarkerAndIgnoresTheMouse)
{
    auto node = padNode ({ { VLIds::enabled, "false" }, { VLIds::bgColor, "FF000000" }, { VLIds::xValue, 0.5 }, { VLIds::yValue, 0.5 } });
    auto& pad = build (node);
    TestWindow window (pad);

    EXPECT_FALSE (pad.getPad().isEnabled());
    const auto marker = paint().getPixelAt (100, 50);
    // Half of 0xff is about 0x80; the tolerance allows for rounding in the blend.
    EXPECT_NEAR (marker.getRed(), 0x80, 2);   // half-alpha white over black

    window.click ({ 20.0f, 20.0f });
    // Calls the pad directly, without the window's event delivery, so the pad itself has to
    // refuse. Otherwise x would become (20 - 5) / 190, about 0.08.
    pad.getPad().setValuesFromMouse ({ 20.0f, 20.0f });
    EXPECT_FLOAT_EQ (pad.getPad().getX(), 0.5f);
    EXPECT_FLOAT_EQ ((float) node[VLIds::xValue], 0.5f);
}

TEST_F (VLXYPadTest, AnAxisNoLargerThanTheMarkerIgnoresTheMouseOnThatAxis)
{
    struct Case { int width, height; Properties properties; float x, y; };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // A width of 10 leaves a travel of 0, which cannot be divided by, and 8 leaves -2. In the -20
    // case, using that diameter as given would make the travel 30 and move x to 0.5; staying at
    // 0.25 shows that the default applies.
    const Case cases[] = {
        // Width 10 = the diameter: x stays, y follows.
        { 10, 100, {}, 0.25f, 0.5f },
        { 8, 100, {}, 0.25f, 0.5f },
        { 30, 30, { { VLIds::markerDiameter, 40 } }, 0.25f, 0.25f },
        // Diameters that make no sense are the default 10.
        { 10, 100, { { VLIds::markerDiameter, -20 } }, 0.25f, 0.5f },
        { 10, 100, { { VLIds::markerDiameter, nan } }, 0.25f, 0.5f },
        // No marker size: the whole pad is the range.
        { 200, 100, { { VLIds::markerDiameter, 0 } }, 0.5f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        auto properties = c.properties;
        // Starting at 0.25 separates an axis that stays from one that follows the mouse, since the
        // centre of the pad gives 0.5.
        properties.push_back ({ VLIds::xValue, 0.25 });
        properties.push_back ({ VLIds::yValue, 0.25 });
        auto node = padNode (properties);
        auto& pad = build (node, c.width, c.height);

        // The x positions differ, so an ignored axis has to ignore both. The second position, the
        // centre, decides the expected result.
        for (const auto& position : { juce::Point<float> (0.0f, 50.0f), juce::Point<float> (c.width * 0.5f, (float) c.height * 0.5f) })
            pad.getPad().setValuesFromMouse (position);

        EXPECT_FLOAT_EQ (pad.getPad().getX(), c.x);
        EXPECT_FLOAT_EQ (pad.getPad().getY(), c.y);
        // A division by a travel of 0 could produce infinity or NaN, which must not reach the
        // node.
        EXPECT_TRUE (std::isfinite ((double) node[VLIds::xValue]));
        EXPECT_TRUE (std::isfinite ((double) node[VLIds::yValue]));
        EXPECT_FLOAT_EQ ((float) node[VLIds::xValue], c.x);
    }
}
