/*
 * Checks how a performance panel turns the nodes of a ui section into placed, scrollable child
 * components. Two plain tests exercise static mappings without a processor: node name to element
 * kind, and node coordinates to pixel bounds. The others share one tab node with the processor's
 * instrument, open a TestScreen on that processor, and then change nodes, screen size or scroll
 * position to see how the tab reacts. Nodes that need an element are added before the screen
 * exists, because a node appended to an open screen adds none.
 */
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/controls/VLLabeledKnob.h"
#include "ui/performance/controls/VLOptionsMenu.h"
#include "ui/performance/controls/VLButtonUIElement.h"
#include "ui/performance/controls/VLXYPadUIElement.h"
#include "ui/performance/elements/VLImageUIElement.h"
#include "ui/performance/elements/VLLabelUIElement.h"
#include "ui/performance/elements/VLLineUIElement.h"
#include "ui/performance/elements/VLMultiFrameImageUIElement.h"
#include "ui/performance/elements/VLOscilloscopeUIElement.h"
#include "ui/performance/elements/VLRectangleUIElement.h"
#include "ui/performance/view/VLPanelGeometry.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <functional>
#include <thread>

using namespace vltest::panel;

namespace
{
// Members are initialised in declaration order, so the processor exists before its ui tree is
// taken. A juce::ValueTree is a handle to shared data: what a test writes through ui or tabNode is
// what the processor's instrument and the screens on it read.
class VLPerformanceViewTabTest : public VLPerformanceTest
{
protected:
    VLPerformanceViewTabTest()
    {
        ui.appendChild (tabNode, nullptr);
    }

    // Sets the properties while the node is still detached and then appends it, so a listener on
    // the tree hears of one complete child instead of a child followed by its properties. The
    // returned handle refers to the appended node, so a later setProperty on it changes the live
    // tree.
    juce::ValueTree addNode (const juce::Identifier& type, std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
    {
        juce::ValueTree node (type);

        for (const auto& [name, value] : properties)
            node.setProperty (name, value, nullptr);

        tabNode.appendChild (node, nullptr);
        return node;
    }

    // Fetches the view's current tab. Ask again after anything that may rebuild the view, as the
    // scrolling test does after refreshForPreset, instead of holding on to the reference.
    VLPerformanceViewTab& tabOf (TestScreen& screen)
    {
        auto* tab = screen.view.getTab();
        EXPECT_NE (tab, nullptr);
        return *tab;
    }

    VLAudioProcessor processor;
    juce::ValueTree ui { processor.instrument.uiTree };
    juce::ValueTree tabNode { VLIds::tab };
};

// Builds a node without a parent, for cases that need nothing but its properties and for a child
// that a test appends while a screen is already open.
juce::ValueTree node (const juce::Identifier& type, std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree result (type);

    for (const auto& [name, value] : properties)
        result.setProperty (name, value, nullptr);

    return result;
}
} // namespace

// Three spellings lead to the knob kind, yet plain "knob" does not, and a capital letter is enough
// to miss, as with "Image". A name that matches nothing gives none, which also covers nodes such
// as "tab" that are no elements.
TEST (VLPerformanceViewTabKinds, ElementNamesAreMatchedExactly)
{
    using Kind = VLPerformanceViewTab::ElementKind;
    const std::pair<const char*, Kind> cases[] = {
        { "button", Kind::button }, { "labeled-knob", Kind::knob }, { "labeledKnob", Kind::knob }, { "control", Kind::knob },
        { "image", Kind::image }, { "rectangle", Kind::rectangle }, { "line", Kind::line }, { "label", Kind::label },
        { "menu", Kind::menu }, { "multiFrameImage", Kind::multiFrameImage }, { "xyPad", Kind::xyPad },
        { "oscilloscope", Kind::oscilloscope },
        { "knob", Kind::none }, { "Image", Kind::none }, { "tab", Kind::none }, { "state", Kind::none },
    };

    for (const auto& [name, kind] : cases)
        EXPECT_EQ (VLPerformanceViewTab::getElementKind (name), kind) << name;
}

// Elements other than lines scale around a level 50 pixels above the origin: y becomes (y + 50) *
// scale - 50, so at 1.5 a y of 0 gives 25 and 100 gives 175, while x is simply multiplied. A line
// scales without that offset, takes its box from the end points in either order and ignores x and
// y. Without a thickness it grows by 1 on each side, so the ends (50, 80) and (10, 20) give 9, 19,
// 42, 62.
TEST (VLPerformanceViewTabLayout, ElementsArePlacedFromTheirDesignCoordinates)
{
    struct Case { juce::ValueTree element; float scale; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { node (VLIds::label, { { VLIds::x, 10 }, { VLIds::y, 20 }, { VLIds::width, 30 }, { VLIds::height, 40 } }), 1.0f, { 10, 20, 30, 40 } },
        // Scaled, an element keeps its distance from the panel's top edge 50 pixels above.
        { node (VLIds::label, { { VLIds::y, 0 } }), 1.5f, { 0, 25, 165, 195 } },
        { node (VLIds::rectangle, { { VLIds::x, 100 }, { VLIds::y, 100 } }), 1.5f, { 150, 175, 165, 195 } },
        // Without a size: 110 x 130.
        { node (VLIds::button, {}), 1.0f, { 0, 0, 110, 130 } },
        // Lines: their end points, grown by half the thickness rounded up, then scaled.
        { node (VLIds::line, { { VLIds::x2, 100 }, { VLIds::lineThickness, 3 } }), 1.5f, { -3, -3, 156, 6 } },
        { node (VLIds::line, { { VLIds::x1, 50 }, { VLIds::y1, 80 }, { VLIds::x2, 10 }, { VLIds::y2, 20 } }), 1.0f, { 9, 19, 42, 62 } },
        { node (VLIds::line, { { VLIds::x, 500 }, { VLIds::y, 500 }, { VLIds::x2, 10 } }), 1.0f, { -1, -1, 12, 2 } },
        // Text that is no number reads as 0; numbers in text are truncated.
        { node (VLIds::label, { { VLIds::x, "left" }, { VLIds::y, "12.9" }, { VLIds::width, "" }, { VLIds::height, "abc" } }), 1.0f, { 0, 12, 0, 0 } },
        { node (VLIds::line, { { VLIds::x2, "ten" }, { VLIds::lineThickness, "thick" } }), 1.0f, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLPanelGeometry::elementBounds (c.element, c.scale), c.expected) << c.element.toXmlString();
}

// The content is 133 pixels lower than the design height: 375 leaves 242 and 500 leaves 367. A
// screen of 700 x 260 is smaller than the default design size of 812 x 375, so the panel stays at
// scale 1 and its 812 pixels do not fit across.
TEST_F (VLPerformanceViewTabTest, AtTheDesignSizeTheContentScrollsOverTheDesignArea)
{
    // No width or height: 812 x (375 - 133).
    TestScreen screen (processor);
    screen.setSize (700, 260);
    auto& tab = tabOf (screen);

    EXPECT_TRUE (screen.view.isNaturalSize());
    EXPECT_EQ (tab.getContent().getBounds(), juce::Rectangle<int> (0, 0, 812, 242));
    EXPECT_TRUE (tab.getHorizontalScrollBar().isVisible());

    ui.setProperty (VLIds::width, 1000, nullptr);
    ui.setProperty (VLIds::height, 500, nullptr);
    // Both properties are set before the refresh and the content is checked after it. The tab is
    // fetched anew, since the earlier reference may no longer be the view's tab.
    screen.refreshForPreset();
    EXPECT_EQ (tabOf (screen).getContent().getBounds(), juce::Rectangle<int> (0, 0, 1000, 367));

    // Scaled: the content takes the tab's size and nothing scrolls.
    screen.setSize (1500, 900);
    // 1500 x 900 exceeds the design size of 1000 x 500 in both directions, so the panel grows
    // instead of scrolling.
    EXPECT_EQ (tabOf (screen).getContent().getBounds(), tabOf (screen).getLocalBounds());
    EXPECT_FALSE (tabOf (screen).getHorizontalScrollBar().isVisible());
    EXPECT_FALSE (tabOf (screen).getVerticalScrollBar().isVisible());
}

// A change to one element's coordinate places the whole set, which is why the line's y2 also puts
// the knob back. Thickness, value and a new child leave bounds set by hand untouched.
TEST_F (VLPerformanceViewTabTest, OnlyCoordinateChangesPlaceTheElementsAgain)
{
    auto knob = addNode (VLIds::labeled_knob, { { VLIds::x, 10 }, { VLIds::y, 10 }, { VLIds::width, 50 }, { VLIds::height, 60 } });
    auto line = addNode (VLIds::line, { { VLIds::x2, 40 } });
    TestScreen screen (processor);
    screen.setSize (800, 500);     // narrower than 812: scale 1
    auto& tab = tabOf (screen);
    adoptStubElements (tab);
    // Fatal when it fails, because the next line dereferences the element found for the knob.
    ASSERT_EQ (tab.getElements().size(), 2u);
    auto& knobElement = *elementFor (tab, knob);

    knob.setProperty (VLIds::x, 200, nullptr);
    EXPECT_EQ (knobElement.getBounds(), juce::Rectangle<int> (200, 10, 50, 60));

    // Placed by hand, the element stays until a coordinate changes.
    knobElement.setBounds (1, 1, 1, 1);
    // The new thickness is stored but does not reach the bounds yet; it shows once the y2 change
    // below triggers placement.
    line.setProperty (VLIds::lineThickness, 9, nullptr);
    knob.setProperty (VLIds::value, 0.7, nullptr);
    tabNode.appendChild (node (VLIds::label, {}), nullptr);
    EXPECT_EQ (knobElement.getBounds(), juce::Rectangle<int> (1, 1, 1, 1));
    EXPECT_EQ (tab.getElements().size(), 2u);
    EXPECT_EQ (tab.getContent().getNumChildComponents(), 2);

    // Writing 0 leaves the end point where it was, since a missing y2 already reads as 0, but it
    // adds a property and so counts as a change. Half of thickness 9 rounds up to 5, which turns
    // the span from 0 to 40 into x -5 with width 50, and the flat y into -5 with height 10.
    line.setProperty (VLIds::y2, 0, nullptr);
    EXPECT_EQ (knobElement.getBounds(), juce::Rectangle<int> (200, 10, 50, 60));
    EXPECT_EQ (elementFor (tab, line)->getBounds(), juce::Rectangle<int> (-5, -5, 50, 10));
}

TEST_F (VLPerformanceViewTabTest, ACoordinateChangedOnAnotherThreadIsPlacedOnTheMessageThread)
{
    auto knob = addNode (VLIds::labeled_knob, { { VLIds::x, 10 } });
    TestScreen screen (processor);
    screen.setSize (800, 500);     // narrower than 812: scale 1
    auto& tab = tabOf (screen);
    adoptStubElements (tab);
    auto& element = *tab.getElements()[0];

    // When join returns, the property is written, but the element is still at 10 because this
    // thread has dispatched no message since. Pumping the queue lets the placement run here, which
    // keeps component bounds off the writing thread.
    std::thread ([&] { knob.setProperty (VLIds::x, 300, nullptr); }).join();
    EXPECT_EQ (element.getX(), 10);
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return element.getX() == 300; }));
}

// The text "false" hides the element as a boolean would. The hidden element keeps its entry in the
// list, its coordinates and its child index, so the visible one after it is at index 1.
TEST_F (VLPerformanceViewTabTest, ElementsHiddenByTheirNodeAreStillPlaced)
{
    addNode (VLIds::label, { { VLIds::visible, "false" }, { VLIds::x, 30 } });
    addNode (VLIds::label, { { VLIds::x, 60 } });
    TestScreen screen (processor);
    screen.setSize (800, 500);     // narrower than 812: scale 1
    auto& tab = tabOf (screen);
    adoptStubElements (tab);

    ASSERT_EQ (tab.getElements().size(), 2u);
    EXPECT_FALSE (tab.getElements()[0]->isVisible());
    EXPECT_EQ (tab.getElements()[0]->getX(), 30);
    EXPECT_TRUE (tab.getElements()[1]->isVisible());
    // Later children lie above earlier ones.
    EXPECT_EQ (tab.getContent().getIndexOfChildComponent (tab.getElements()[1].get()), 1);
}

TEST_F (VLPerformanceViewTabTest, TheBackgroundFollowsEachNewScrollPositionOnce)
{
    ui.setProperty (VLIds::width, 1000, nullptr);
    ui.setProperty (VLIds::height, 800, nullptr);
    TestScreen screen (processor);
    screen.setSize (600, 500);
    // The view is resized by hand after the screen has laid it out, so that the content of 1000 x
    // 667 overflows 500 x 300 both ways and the positions below can be reached.
    screen.view.setBounds (0, 50, 500, 300);
    auto& tab = tabOf (screen);
    ASSERT_TRUE (screen.view.isNaturalSize());

    // Five requests hold three distinct positions; the repeated ones check that standing still
    // costs no repaint. Waiting for each offset before the next request keeps two moves from
    // merging into one.
    for (const auto position : { juce::Point<int> (0, 40), juce::Point<int> (0, 40), juce::Point<int> (120, 40),
                                 juce::Point<int> (120, 40), juce::Point<int> (120, 90) })
    {
        tab.setViewPosition (position);
        vltest::pumpMessagesUntil ([&] { return screen.background.getScrollOffset() == position; }, 1000);
    }

    // Every scroll-bar event hands the position on; the screen repaints only on a change.
    tab.scrollBarMoved (&tab.getVerticalScrollBar(), 90);
    EXPECT_EQ (screen.background.getScrollOffset(), juce::Point<int> (120, 90));
    // The direct scrollBarMoved call repeats a known position, so it adds to the offsets handed
    // over while the repaints stay at three: for (0, 40), (120, 40) and (120, 90).
    EXPECT_GT (screen.calls.scrollOffsets.size(), 3u);
    EXPECT_EQ (screen.calls.repaints, 3);
}

// The slider's name carries the uid to look for. Another knob stands first among the nodes, so a
// lookup that took the first knob would fail here.
TEST_F (VLPerformanceViewTabTest, ARightClickedKnobIsFoundByItsUid)
{
    addNode (VLIds::labeled_knob, { { VLIds::_uid, "aBcDeFgHiJk" } });
    auto knob = addNode (VLIds::labeled_knob, { { VLIds::_uid, "Q0123456789" } });
    TestScreen screen (processor);
    auto& tab = tabOf (screen);

    VLSlider slider;
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, juce::Time(), {}, juce::Time(), 1, false);

    slider.setName ("Q0123456789");
    tab.sliderRightClicked (&slider, click);
    slider.setName ("nobody");
    tab.sliderRightClicked (&slider, click);
    slider.setName ({});
    tab.sliderRightClicked (&slider, click);

    // Three clicks leave two menu requests. The first holds the node whose uid matched and the
    // second an invalid node, so a name without a node can still ask for a menu, while one of the
    // two unmatched names asks for nothing.
    ASSERT_EQ (screen.calls.midiLearnMenus.size(), 2u);
    EXPECT_EQ (screen.calls.midiLearnMenus[0].first, 0);
    EXPECT_EQ (screen.calls.midiLearnMenus[0].second, knob);
    EXPECT_EQ (screen.calls.midiLearnMenus[1].first, 0);
    EXPECT_FALSE (screen.calls.midiLearnMenus[1].second.isValid());
}

TEST_F (VLPerformanceViewTabTest, EachNodeIsBuiltAsItsOwnKindOrNotAtAll)
{
    // One node of every kind: those whose builders exist make their own element, the
    // rest make nothing (never another kind's element).
    for (const auto& type : { VLIds::button, VLIds::labeled_knob, VLIds::image, VLIds::rectangle, VLIds::line, VLIds::label,
                              VLIds::menu, VLIds::multiFrameImage, VLIds::xyPad, VLIds::oscilloscope })
        addNode (type, { { VLIds::x, 10 }, { VLIds::y, 10 }, { VLIds::width, 50 }, { VLIds::height, 20 } });

    TestScreen screen (processor);
    screen.setSize (812, 375);

    // Every kind, each checked against its node's type.
    const std::pair<juce::Identifier, std::function<bool (VLUIElement*)>> builtKinds[] = {
        { VLIds::label, [] (VLUIElement* e) { return dynamic_cast<VLLabelUIElement*> (e) != nullptr; } },
        { VLIds::menu, [] (VLUIElement* e) { return dynamic_cast<VLOptionsMenu*> (e) != nullptr; } },
        { VLIds::button, [] (VLUIElement* e) { return dynamic_cast<VLButtonUIElement*> (e) != nullptr; } },
        { VLIds::labeled_knob, [] (VLUIElement* e) { return dynamic_cast<VLLabeledKnob*> (e) != nullptr; } },
        { VLIds::image, [] (VLUIElement* e) { return dynamic_cast<VLImageUIElement*> (e) != nullptr; } },
        { VLIds::multiFrameImage, [] (VLUIElement* e) { return dynamic_cast<VLMultiFrameImageUIElement*> (e) != nullptr; } },
        { VLIds::rectangle, [] (VLUIElement* e) { return dynamic_cast<VLRectangleUIElement*> (e) != nullptr; } },
        { VLIds::line, [] (VLUIElement* e) { return dynamic_cast<VLLineUIElement*> (e) != nullptr; } },
        { VLIds::xyPad, [] (VLUIElement* e) { return dynamic_cast<VLXYPadUIElement*> (e) != nullptr; } },
        { VLIds::oscilloscope, [] (VLUIElement* e) { return dynamic_cast<VLOscilloscopeUIElement*> (e) != nullptr; } },
    };

    // Each element is tried against the whole table, so it must pass the cast for its own node
    // type and fail the other nine. As dynamic_cast also accepts derived classes, deriving one
    // listed class from another would break this.
    for (const auto& element : tabOf (screen).getElements())
    {
        const auto type = element->getState().getType();
        SCOPED_TRACE (type.toString());

        for (const auto& [kindType, isKind] : builtKinds)
            EXPECT_EQ (isKind (element.get()), type == kindType) << kindType.toString();
    }

    // The loop says nothing about a node that produced no element, so the count ties the ten nodes
    // to ten elements.
    EXPECT_EQ (tabOf (screen).getElements().size(), std::size (builtKinds));
}
