#pragma once

#include "ui/sampleeditor/mapper/VLSampleRegionResizableBorderComponent.h"

/** One sample's rectangle on the mapper's stage: pressed, it tells the stage (which selects
    it) and starts moving; its border resizes it. Every move and resize passes through the
    stage's constrainer, which snaps it to whole keys and velocity steps. Message thread only. */
class VLSampleEditorSampleMapperRegion : public juce::Component,
                                         private VLSampleRegionResizableBorderComponent::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void regionClicked (VLSampleEditorSampleMapperRegion* region) = 0;
    };

    explicit VLSampleEditorSampleMapperRegion (juce::ComponentBoundsConstrainer* constrainer);
    ~VLSampleEditorSampleMapperRegion() override;

    void addListener (Listener* listener)      { listeners.add (listener); }
    void removeListener (Listener* listener)   { listeners.remove (listener); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    /** Below this width or at it, a name too wide for the region is not drawn at all. */
    static constexpr int narrowestStackedWidth = 12;

    juce::ListenerList<Listener> listeners;
    juce::ComponentBoundsConstrainer* const constrainer;
    VLSampleRegionResizableBorderComponent border;
    juce::ComponentDragger dragger;
    bool selected = false;
    juce::String text;
    int index = -1;

private:
    void borderMouseDown (VLSampleRegionResizableBorderComponent*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorSampleMapperRegion)
};
