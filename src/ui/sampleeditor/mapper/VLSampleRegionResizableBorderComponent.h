#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The resize border of one mapper region: JUCE's border over the whole region, which
    first tells its listeners (the region) that it was pressed, so that a press on an edge
    selects the region like a press on its body. Message thread only. */
class VLSampleRegionResizableBorderComponent : public juce::ResizableBorderComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void borderMouseDown (VLSampleRegionResizableBorderComponent* border) = 0;
    };

    VLSampleRegionResizableBorderComponent (juce::Component* regionToResize, juce::ComponentBoundsConstrainer* boundsConstrainer);

    void addListener (Listener* listener)      { listeners.add (listener); }
    void removeListener (Listener* listener)   { listeners.remove (listener); }

    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleRegionResizableBorderComponent)
};
