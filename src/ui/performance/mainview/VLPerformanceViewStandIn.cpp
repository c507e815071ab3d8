/*
 * Keeps the design size of a preset's panel and weighs it against the space at hand. rebuild()
 * takes the size from the instrument's tree and then has the parent lay out again. isNaturalSize()
 * answers from that stored size, so it is only as fresh as the last rebuild().
 */
#include "ui/performance/mainview/VLPerformanceViewStandIn.h"

#include "foundation/ids/VLIds.h"
#include "processor/instrument/VLInstrument.h"
#include "ui/performance/mainview/VLMainViewScreen.h"

VLPerformanceViewStandIn::VLPerformanceViewStandIn (VLInstrument& instrumentToUse, VLMainViewScreen& screenToUse)
    : instrument (instrumentToUse), screen (screenToUse)
{
    setInterceptsMouseClicks (false, false);
}

void VLPerformanceViewStandIn::rebuild()
{
    const auto& ui = instrument.uiTree;

    if (ui.isValid() && ui.getNumChildren() > 0)
    {
        // Without a design size the panel takes the size it has now (812 x 375 before the first layout).
        uiWidth = (int) ui.getProperty (VLIds::width, getWidth());
        uiHeight = (int) ui.getProperty (VLIds::height, getHeight());
        // A stored 0 counts as no size: 0 x 500 becomes 812 x 500.
        uiWidth = uiWidth != 0 ? uiWidth : 812;
        uiHeight = uiHeight != 0 ? uiHeight : 375;
    }

    if (auto* parent = getParentComponent())
        parent->resized();
}

void VLPerformanceViewStandIn::clear()
{
}

bool VLPerformanceViewStandIn::isNaturalSize() const
{
    if (screen.isBarebonesLayout())
        return true;

    juce::Rectangle<int> area;

    if (const auto* parent = getParentComponent())
        area = parent->getLocalBounds();
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    // Without a width to compare the answer is false. Otherwise one short side is enough: 900 x
    // 300 against 812 x 375 gives true.
    if (area.getWidth() < 1)
        return false;

    return area.getWidth() < uiWidth || area.getHeight() < uiHeight;
}
