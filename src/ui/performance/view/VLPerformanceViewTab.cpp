/*
 * Turns the children of one tab node into components inside a scrolling viewport and keeps them
 * placed as the node's coordinates change. The constructor sends each child to the builder its
 * type selects, and the builders end in adoptElement, which puts the element into the content and
 * the owning list. One layout pass, resized, then reads the positions back from the elements'
 * nodes at the view's scale, so a later coordinate change needs just that pass again. The view
 * must be able to give its scale and ui node before it creates a tab.
 */
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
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
#include "ui/performance/elements/VLUIElement.h"
#include "ui/performance/view/VLPanelGeometry.h"
#include "ui/performance/view/VLPerformanceView.h"
#include "ui/performance/view/VLPerformanceViewHost.h"

// Three type names lead to the knob kind. An unlisted name ends as none, for which buildElement
// creates nothing, so an unknown node does not stop its siblings.
VLPerformanceViewTab::ElementKind VLPerformanceViewTab::getElementKind (const juce::Identifier& type)
{
    if (type == VLIds::button)                                                                 return ElementKind::button;
    if (type == VLIds::labeled_knob || type == VLIds::labeledKnob || type == VLIds::control)   return ElementKind::knob;
    if (type == VLIds::image)                                                                  return ElementKind::image;
    if (type == VLIds::rectangle)                                                              return ElementKind::rectangle;
    if (type == VLIds::line)                                                                   return ElementKind::line;
    if (type == VLIds::label)                                                                  return ElementKind::label;
    if (type == VLIds::menu)                                                                   return ElementKind::menu;
    if (type == VLIds::multiFrameImage)                                                        return ElementKind::multiFrameImage;
    if (type == VLIds::xyPad)                                                                  return ElementKind::xyPad;
    if (type == VLIds::oscilloscope)                                                           return ElementKind::oscilloscope;
    return ElementKind::none;
}

VLPerformanceViewTab::VLPerformanceViewTab (juce::ValueTree node, VLPerformanceViewHost& hostToUse, VLPerformanceView& viewToUse,
                                            VLAudioProcessor& processorToUse, const bool* showBoundingBoxesFlag)
    : juce::Viewport (juce::String()),
      host (hostToUse),
      view (viewToUse),
      processor (processorToUse),
      tabNode (std::move (node)),
      showBoundingBoxes (showBoundingBoxesFlag)
{
    setViewedComponent (&content, false);
    // Dragging scrolls for touch and pen input only; a mouse drag belongs to the controls.
    setScrollOnDragMode (ScrollOnDragMode::nonHover);
    // Listening starts before the build, so properties the knob builder writes into child nodes
    // already reach valueTreePropertyChanged, which drops names that are not coordinates.
    tabNode.addListener (this);
    buildElements();
}

VLPerformanceViewTab::~VLPerformanceViewTab()
{
    tabNode.removeListener (this);
    cancelPendingUpdate();

    // The tab must leave each slider's listener list while the slider still exists. The knobs are
    // shared with elements, so both lists are cleared only after this loop, while the content they
    // sit in is still alive.
    for (const auto& knob : knobs)
        knob->getSlider().removeListener (static_cast<VLSlider::Listener*> (this));

    knobs.clear();
    elements.clear();
    setViewedComponent (nullptr, false);
}

void VLPerformanceViewTab::buildElements()
{
    for (const auto& child : tabNode)
        buildElement (child);

    // The builders leave their elements unplaced; one pass here places them together.
    resized();
}

void VLPerformanceViewTab::buildElement (const juce::ValueTree& node)
{
    switch (getElementKind (node.getType()))
    {
        case ElementKind::menu:
            buildOptionsMenu (node);
            break;

        case ElementKind::label:
            buildLabel (node);
            break;

        case ElementKind::button:
            buildButton (node);
            break;

        case ElementKind::image:
            buildImage (node);
            break;

        case ElementKind::multiFrameImage:
            buildMultiFrameImage (node);
            break;

        case ElementKind::knob:
            buildLabeledKnob (node);
            break;

        case ElementKind::rectangle:
            buildRectangle (node);
            break;

        case ElementKind::line:
            buildLine (node);
            break;

        case ElementKind::xyPad:
            buildXYPad (node);
            break;

        case ElementKind::oscilloscope:
            buildOscilloscope (node);
            break;

        case ElementKind::none:
            break;
    }
}

// adoptElement first applies the plain boolean reading of "visible", which takes a text such as
// "on" for false; the second setVisible overrides that, so such a label shows. The reference stays
// valid after the move because elements keeps the object alive.
void VLPerformanceViewTab::buildLabel (const juce::ValueTree& node)
{
    auto element = std::make_shared<VLLabelUIElement> (showBoundingBoxes);
    element->setState (node);
    element->applyNodeOnce();
    auto& label = *element;
    adoptElement (std::move (element));
    // A label reads "visible" as a text: only "false" hides it.
    label.setVisible (VLLabelUIElement::isNotFalse (node, VLIds::visible));
}

void VLPerformanceViewTab::buildButton (const juce::ValueTree& node)
{
    auto button = std::make_shared<VLButtonUIElement> (&processor.undoManager, processor.fileManager, node, showBoundingBoxes);
    button->setEnabled (node.getProperty (VLIds::enabled, true));
    adoptElement (std::move (button));
}

void VLPerformanceViewTab::buildImage (const juce::ValueTree& node)
{
    auto image = std::make_shared<VLImageUIElement> (processor.fileManager, showBoundingBoxes);
    image->setState (node);
    image->setOpacity ((float) parseNumber (node.getProperty (VLIds::opacity, 1.0)));
    adoptElement (std::move (image));
}

void VLPerformanceViewTab::buildMultiFrameImage (const juce::ValueTree& node)
{
    auto strip = std::make_shared<VLMultiFrameImageUIElement> (processor.fileManager, showBoundingBoxes);
    strip->setState (node);
    adoptElement (std::move (strip));
}

void VLPerformanceViewTab::buildOptionsMenu (const juce::ValueTree& node)
{
    auto menu = std::make_shared<VLOptionsMenu> (showBoundingBoxes, &processor.undoManager);
    menu->setState (node);
    adoptElement (std::move (menu));
}

void VLPerformanceViewTab::buildRectangle (const juce::ValueTree& node)
{
    auto rectangle = std::make_shared<VLRectangleUIElement> (showBoundingBoxes);
    rectangle->setState (node);
    adoptElement (std::move (rectangle));
}

void VLPerformanceViewTab::buildLine (const juce::ValueTree& node)
{
    auto line = std::make_shared<VLLineUIElement> (showBoundingBoxes);
    line->setState (node);
    adoptElement (std::move (line));
}

void VLPerformanceViewTab::buildXYPad (const juce::ValueTree& node)
{
    auto pad = std::make_shared<VLXYPadUIElement> (showBoundingBoxes);
    pad->setState (node);
    adoptElement (std::move (pad));
}

void VLPerformanceViewTab::buildOscilloscope (const juce::ValueTree& node)
{
    adoptElement (std::make_shared<VLOscilloscopeUIElement> (processor.scopeBuffer, node, showBoundingBoxes));
}

// Reads "visible" from the element's own state, so a builder must have handed over the node, by
// setState or in the constructor, before calling this. The content does not own its children; the
// elements list does, and the move into it comes last because the steps before still use the
// pointer.
void VLPerformanceViewTab::adoptElement (std::shared_ptr<VLUIElement> element)
{
    jassert (element != nullptr);
    element->setVisible ((bool) element->getState().getProperty (VLIds::visible, true));
    content.addChildComponent (*element);
    elements.push_back (std::move (element));
}

// Computes the layout from the nodes and not from the current bounds, so repeated runs do not
// scale twice: at scale 1.5 a design x of 100 gives 150 each time. It serves the first build, size
// changes and coordinate changes alike.
void VLPerformanceViewTab::resized()
{
    juce::Viewport::resized();

    const auto scale = view.getUIScale();
    // A re-layout while scrolled keeps the place the user scrolled to.
    const auto scrolledTo = getViewPosition();
    // Putting the content back at the origin loses the scroll position, hence the copy taken just
    // before. When scaled up, this is already the final size.
    content.setBounds (getLocalBounds());

    for (const auto& element : elements)
    {
        // A line is drawn scaled with its box.
        if (dynamic_cast<VLLineUIElement*> (element.get()) != nullptr)
            element->setScaleFactor (scale);

        element->setBounds (VLPanelGeometry::elementBounds (element->getState(), scale));
    }

    if (view.isNaturalSize())
    {
        const auto& ui = view.getUINode();
        const auto designHeight = (float) VLPanelGeometry::readDesignHeight (ui, VLPanelGeometry::defaultDesignHeight);
        const auto contentWidth = VLPanelGeometry::readDesignWidth (ui, VLPanelGeometry::defaultDesignWidth);
        const auto contentHeight = juce::jmax (0, (int) (designHeight - VLPanelGeometry::reservedDesignHeight));

        // A bar only along a side where the content overflows the part of the tab on screen
        // (a centred panel wider than the main view reaches past its edges): a panel exactly
        // as wide as that part gets no horizontal bar for the width the vertical bar takes
        // (its last few pixels lie under that bar), and likewise the other way.
        const auto onScreen = getAreaOnScreen();
        // The first argument is the vertical bar, the second the horizontal one. A content of 1000
        // by 700 with 800 by 700 on screen gets the horizontal bar alone, since 700 does not
        // exceed 700.
        setScrollBarsShown (contentHeight > onScreen.getHeight(), contentWidth > onScreen.getWidth());
        content.setSize (contentWidth, contentHeight);
        // The viewport clamps a position to the content's size, so the old one can return only
        // after setSize.
        setViewPosition (scrolledTo);
    }
    else
    {
        setScrollBarsShown (true, true);
    }
}

// Converts the main view's bounds into the tab's coordinates before intersecting. A tab 1000 wide
// that starts 100 left of an 800-wide main view sees it at 100 to 900 and gets a width of 800.
// Without a parent the whole tab counts.
juce::Rectangle<int> VLPerformanceViewTab::getAreaOnScreen() const
{
    auto area = getLocalBounds();

    if (auto* mainView = view.getParentComponent())
        area = area.getIntersection (getLocalArea (mainView, mainView->getLocalBounds()));

    return area;
}

void VLPerformanceViewTab::paint (juce::Graphics&)
{
}

void VLPerformanceViewTab::scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart)
{
    juce::Viewport::scrollBarMoved (scrollBar, newRangeStart);
    // Read after the base call, so the host gets the new position and not the previous one.
    host.setBackgroundScrollOffset (getViewPosition());
}

void VLPerformanceViewTab::sliderValueChanged (juce::Slider*)
{
}

void VLPerformanceViewTab::sliderRightClicked (VLSlider* slider, const juce::MouseEvent&)
{
    // A knob's slider carries its node's "_uid" as its name.
    const auto uid = slider != nullptr ? slider->getName() : juce::String();

    if (uid.isEmpty())
        return;

    // Searches the tab's direct children, the level the knobs were built from. If two share a
    // "_uid", the first in child order is found for both.
    host.showMidiLearnMenu (0, tabNode.getChildWithProperty (VLIds::_uid, uid));
}

// A layout touches components, so it runs at once only on the message thread. From another thread
// it is posted, and several changes arriving before it runs share one pass.
void VLPerformanceViewTab::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (! VLPanelGeometry::isCoordinate (property))
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The layout below reads the current nodes, so it also covers a change still waiting.
        cancelPendingUpdate();
        resized();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void VLPerformanceViewTab::handleAsyncUpdate()
{
    resized();
}
