/*
 * Builds a preset's panel as one tab and works out how far it may be enlarged. rebuild() drops the
 * old tab, reads the design size and creates the new tab from the instrument's current tree;
 * clear() undoes this. The scale is computed on request from the stored design size and the space
 * around the view, so it follows a resized parent without a rebuild. The tab is a direct child and
 * fills the view.
 */
#include "ui/performance/view/VLPerformanceView.h"

#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPanelGeometry.h"
#include "ui/performance/view/VLPerformanceViewHost.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

VLPerformanceView::VLPerformanceView (VLAudioProcessor& processorToUse, VLPerformanceViewHost& hostToUse)
    : juce::Viewport (juce::String()),
      processor (processorToUse),
      host (hostToUse),
      uiNode (processorToUse.instrument.uiTree)
{
    rebuild();
}

VLPerformanceView::~VLPerformanceView() = default;

void VLPerformanceView::rebuild()
{
    uiNode = processor.instrument.uiTree;
    tabs.clear();   // a deleted tab leaves the view; the viewport's own parts stay

    // Without a "width" the panel takes the view's current width (none yet on the first build,
    // and none of its own while another screen covers the main view and sets its size).
    // An empty section reads its size too, so the last preset's panel never sizes this one.
    const auto ownSize = host.isShownScreen() ? getLocalBounds() : juce::Rectangle<int>();
    uiWidth = VLPanelGeometry::readDesignWidth (uiNode, ownSize.getWidth());
    uiHeight = VLPanelGeometry::readDesignHeight (uiNode, ownSize.getHeight());

    // An empty section still counts as built, but getTab() then returns null.
    if (! uiNode.isValid() || uiNode.getNumChildren() == 0)
    {
        built = true;
        return;
    }

    // The tab gets the address of the bounding box flag, not its value.
    auto& tab = *tabs.emplace_back (std::make_unique<VLPerformanceViewTab> (uiNode.getChildWithName (VLIds::tab), host, *this,
                                                                            processor, &showBoundingBoxes));
    addAndMakeVisible (tab);

    // The parent goes first, as its layout may set this view's bounds. The view's own resized()
    // must still follow: setting an unchanged size does not trigger it, and the new tab would be
    // left without bounds.
    if (auto* parent = getParentComponent())
        parent->resized();

    resized();
    built = true;
}

void VLPerformanceView::clear()
{
    built = false;
    // Lets go of the tree. The design size keeps its last values until the next rebuild().
    uiNode = {};
    tabs.clear();
}

// The view keeps ownership, so the pointer is invalid after the next rebuild() or clear().
VLPerformanceViewTab* VLPerformanceView::getTab() const noexcept
{
    return tabs.empty() ? nullptr : tabs.front().get();
}

// Falls back from the parent to the primary display, then to an empty area, which callers must
// expect.
juce::Rectangle<int> VLPerformanceView::getAvailableArea() const
{
    if (auto* parent = getParentComponent())
        return parent->getLocalBounds();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    return {};
}

bool VLPerformanceView::isNaturalSize() const
{
    if (host.isBarebonesLayout())
        return true;

    const auto area = getAvailableArea();

    if (area.getWidth() < 1)
        return false;

    // One side too small is enough, since the panel is scaled evenly.
    return area.getWidth() < uiWidth || area.getHeight() < uiHeight;
}

float VLPerformanceView::getUIScale() const
{
    if (isNaturalSize() || uiWidth < 1 || uiHeight < 1)
        return 1.0f;

    const auto area = getAvailableArea();
    // The smaller ratio wins so that both sides fit: 1624 x 1125 around 812 x 375 gives 2 and 3,
    // so the scale is 2. The floor of 1 also covers an empty area, which isNaturalSize() does not
    // report as natural.
    return juce::jmin (juce::jmax ((float) area.getHeight() / (float) uiHeight, 1.0f),
                       juce::jmax ((float) area.getWidth() / (float) uiWidth, 1.0f));
}

void VLPerformanceView::setShowBoundingBoxes (bool shouldShow)
{
    if (shouldShow == showBoundingBoxes)
        return;

    showBoundingBoxes = shouldShow;
    // Repainting the view redraws the tab inside it too.
    repaint();
}

void VLPerformanceView::resized()
{
    // Before the first layout there is no size to hand on.
    if (getWidth() == 0 && getHeight() == 0)
        return;

    for (auto& tab : tabs)
        tab->setBounds (getLocalBounds());
}

void VLPerformanceView::paint (juce::Graphics&)
{
    // The main view paints the background behind the panel.
}

namespace
{
// The tree callbacks below only log; this view takes up a changed tree in rebuild().
void noteTreeChange()   { VLLogger::getInstance()->logDebug ("UI tree changed!"); }
} // namespace

void VLPerformanceView::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)   { noteTreeChange(); }
void VLPerformanceView::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)                { noteTreeChange(); }
void VLPerformanceView::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)         { noteTreeChange(); }
void VLPerformanceView::valueTreeChildOrderChanged (juce::ValueTree&, int, int)                 { noteTreeChange(); }
void VLPerformanceView::valueTreeParentChanged (juce::ValueTree&)                               { noteTreeChange(); }
