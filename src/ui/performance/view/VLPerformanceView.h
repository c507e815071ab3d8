#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VLAudioProcessor;
class VLPerformanceViewHost;
class VLPerformanceViewTab;

/** The area of the main view that shows the loaded preset's own control panel: one tab
    built from the first "tab" node of the preset's ui section, shown at its design size
    (the tab then scrolls) or scaled up to fill the main view. It holds the switch that
    makes every element draw its bounding box. The main view clears and rebuilds it on
    every preset load; between loads the elements follow their own nodes. Message thread. */
class VLPerformanceView : public juce::Viewport,
                          public juce::ValueTree::Listener
{
public:
    /** Reads the instrument's ui section and builds the panel at once. */
    VLPerformanceView (VLAudioProcessor& processor, VLPerformanceViewHost& host);
    ~VLPerformanceView() override;

    /** Builds the panel from the instrument's current ui section. */
    void rebuild();

    /** Drops the panel and the ui section; the view counts as not built until the next rebuild. */
    void clear();

    /** Whether the panel shows at its design size: always with the barebones layout,
        otherwise when the main view (without a parent, the main display's user area) is
        narrower or lower than the design size. */
    bool isNaturalSize() const;

    /** 1 at the design size, otherwise the largest factor that fits the main view, never
        below 1, keeping the panel's aspect ratio. */
    float getUIScale() const;

    /** Switches the elements' bounding boxes; repaints only on a change. */
    void setShowBoundingBoxes (bool shouldShow);
    bool isShowingBoundingBoxes() const noexcept    { return showBoundingBoxes; }

    int getDesignWidth() const noexcept     { return uiWidth; }
    int getDesignHeight() const noexcept    { return uiHeight; }

    /** Whether a rebuild has run to its end since the last clear. */
    bool isBuilt() const noexcept           { return built; }

    /** The tab showing the panel; null while the view is empty. */
    VLPerformanceViewTab* getTab() const noexcept;

    const juce::ValueTree& getUINode() const noexcept  { return uiNode; }

    void resized() override;
    void paint (juce::Graphics&) override;

    // The view registers with no tree; these only note the change for the log.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeParentChanged (juce::ValueTree&) override;

private:
    juce::Rectangle<int> getAvailableArea() const;

    int uiWidth = 0;
    int uiHeight = 0;
    VLAudioProcessor& processor;
    VLPerformanceViewHost& host;
    juce::ValueTree uiNode;
    std::vector<std::unique_ptr<VLPerformanceViewTab>> tabs;
    bool built = false;
    bool showBoundingBoxes = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPerformanceView)
};
