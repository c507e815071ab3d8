#pragma once

#include "ui/shell/widgets/VLSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VLAudioProcessor;
class VLLabeledKnob;
class VLPerformanceView;
class VLPerformanceViewHost;
class VLUIElement;

/** One "tab" node of the preset's ui section turned into live components: a viewport whose
    content holds one element per child node, in child order (later children lie above
    earlier ones). Elements are placed from their design coordinates times the view's
    scale and placed again when a coordinate changes in the tree; nodes added or removed
    later take effect at the next rebuild. At the design size the content scrolls, and
    the main view's background follows the scroll position. A right-click on a knob opens
    the main view's MIDI-learn menu for the knob's node. Message thread, except the tree
    callbacks, which hand coordinate changes over to it. */
class VLPerformanceViewTab : public juce::Viewport,
                             public VLSlider::Listener,
                             public juce::ValueTree::Listener,
                             private juce::AsyncUpdater
{
public:
    /** The element kinds, in the order element names are compared. */
    enum class ElementKind
    {
        none, button, knob, image, rectangle, line, label, menu, multiFrameImage, xyPad, oscilloscope
    };

    /** The kind a child node's type names; none for any other name (names are case-sensitive). */
    static ElementKind getElementKind (const juce::Identifier& type);

    /** Builds every element of the tab node (an invalid node gives an empty tab). */
    VLPerformanceViewTab (juce::ValueTree tabNode, VLPerformanceViewHost& host, VLPerformanceView& view,
                          VLAudioProcessor& processor, const bool* showBoundingBoxes);
    ~VLPerformanceViewTab() override;

    /** The builders' common end: keeps the element, shows or hides it by its node's
        "visible" (default true) and adds it on top of the content without showing it
        otherwise. */
    void adoptElement (std::shared_ptr<VLUIElement> element);

    const std::vector<std::shared_ptr<VLUIElement>>& getElements() const noexcept   { return elements; }
    juce::Component& getContent() noexcept                                          { return content; }
    const juce::ValueTree& getTabNode() const noexcept                              { return tabNode; }
    /** The view's bounding-box switch, which every element is constructed with. */
    const bool* getShowBoundingBoxesFlag() const noexcept                           { return showBoundingBoxes; }

    /** The layout: every element from its node at the view's scale; at the design size the
        content takes the design width and the design height less the main view's bars. */
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The viewport scrolls, then the main view's background follows. */
    void scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderRightClicked (VLSlider* slider, const juce::MouseEvent& event) override;

    /** A coordinate change anywhere below the tab node places the elements again. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    /** The part of the tab inside the main view, where a user can see it. */
    juce::Rectangle<int> getAreaOnScreen() const;

    void buildElements();
    void buildElement (const juce::ValueTree& node);
    void buildLabel (const juce::ValueTree& node);
    void buildButton (const juce::ValueTree& node);
    void buildImage (const juce::ValueTree& node);
    void buildMultiFrameImage (const juce::ValueTree& node);
    void buildLabeledKnob (const juce::ValueTree& node);
    void buildOptionsMenu (const juce::ValueTree& node);
    void buildRectangle (const juce::ValueTree& node);
    void buildLine (const juce::ValueTree& node);
    void buildXYPad (const juce::ValueTree& node);
    void buildOscilloscope (const juce::ValueTree& node);
    void handleAsyncUpdate() override;

    VLPerformanceViewHost& host;
    VLPerformanceView& view;
    VLAudioProcessor& processor;
    juce::Component content;
    juce::ValueTree tabNode;
    std::vector<std::shared_ptr<VLUIElement>> elements;
    // Also in elements; kept to stop listening to their sliders before they go.
    std::vector<std::shared_ptr<VLLabeledKnob>> knobs;
    const bool* showBoundingBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPerformanceViewTab)
};
