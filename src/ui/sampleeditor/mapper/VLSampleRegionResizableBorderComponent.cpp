/*
 * Adds a press notification in front of JUCE's own border resizing.
 */
#include "ui/sampleeditor/mapper/VLSampleRegionResizableBorderComponent.h"

VLSampleRegionResizableBorderComponent::VLSampleRegionResizableBorderComponent (juce::Component* regionToResize,
                                                                                juce::ComponentBoundsConstrainer* boundsConstrainer)
    : juce::ResizableBorderComponent (regionToResize, boundsConstrainer)
{
}

void VLSampleRegionResizableBorderComponent::mouseDown (const juce::MouseEvent& e)
{
    // Listeners may select and re-place the region, so they run before the base class records the
    // bounds the resize starts from.
    listeners.call ([this] (Listener& l) { l.borderMouseDown (this); });
    juce::ResizableBorderComponent::mouseDown (e);
}
