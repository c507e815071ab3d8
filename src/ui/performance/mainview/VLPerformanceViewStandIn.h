#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VLInstrument;
class VLMainViewScreen;

/** Holds the place of the preset's control panel in the main view: it knows the panel's
    design size and whether the panel is shown at that size, and shows nothing. */
class VLPerformanceViewStandIn : public juce::Component
{
public:
    VLPerformanceViewStandIn (VLInstrument& instrument, VLMainViewScreen& screen);

    /** Reads the design size of the instrument's "ui" section and lets the main view lay out again. */
    void rebuild();
    void clear();

    /** Shown at its design size (the barebones layout, or a main view too small for it)
        rather than scaled up. */
    bool isNaturalSize() const;

    int getUiWidth() const noexcept     { return uiWidth; }
    int getUiHeight() const noexcept    { return uiHeight; }

private:
    VLInstrument& instrument;
    VLMainViewScreen& screen;
    int uiWidth = 812, uiHeight = 375;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPerformanceViewStandIn)
};
