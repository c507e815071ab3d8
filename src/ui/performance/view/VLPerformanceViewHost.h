#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** What the performance view and its tab need of the screen that holds them (the main
    view): its layout choice, the background that scrolls with the panel and the MIDI-learn
    menu of a panel control. */
class VLPerformanceViewHost
{
public:
    virtual ~VLPerformanceViewHost() = default;

    /** Whether the screen forces the barebones layout: the panel then always shows at its
        design size. */
    virtual bool isBarebonesLayout() const = 0;

    /** Whether the screen is the one the editor shows. While another screen covers it, its
        size is that screen's, which a panel without a design size must not take. */
    virtual bool isShownScreen() const              { return true; }

    /** The tab's view position after a scroll; the screen repaints only when it changed. */
    virtual void setBackgroundScrollOffset (juce::Point<int> offset) = 0;

    /** Opens the MIDI-learn menu of a control (target 0: a panel control); the node is
        invalid when the control's node was not found. */
    virtual void showMidiLearnMenu (int target, const juce::ValueTree& node) = 0;
};
