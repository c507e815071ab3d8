#pragma once

#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapperRegion.h"

class VLMidiKeyboardComponent;

/** The mapper's stage: a grid of key columns (aligned with the keyboard drawn below it) and
    velocity rows (1 at the bottom, 127 at the top) with one rectangle per sample of its
    data source. Rectangles are selected by click, shift-click or a rubber band; moves and
    resizes snap to whole keys and velocity steps, and each snapped change is written back
    through the data source. Grid positions are cached per stage size, so placing a region
    is a few table lookups. Message thread only. */
class VLSampleEditorSampleMapperStage : public juce::Component,
                                        public juce::ComponentBoundsConstrainer,
                                        public juce::ComponentListener,
                                        public VLSampleEditorSampleMapperRegion::Listener
{
public:
    /** A sample's key and velocity ranges and the name shown in its rectangle. */
    struct Region
    {
        juce::String name;
        int loVel = 0;
        int hiVel = 0;
        int loNote = 0;
        int hiNote = 0;
    };

    /** Where the rectangles come from and their changes go (the sample table). */
    class DataSource
    {
    public:
        virtual ~DataSource() = default;
        virtual int getNumRegions() = 0;
        virtual Region getRegion (int index) = 0;
        virtual void setRegion (int index, const Region& region) = 0;
        virtual void selectionChanged (int currentIndex) = 0;
    };

    explicit VLSampleEditorSampleMapperStage (VLMidiKeyboardComponent& keyboard);
    ~VLSampleEditorSampleMapperStage() override;

    /** When it differs from the one held: keeps it and rebuilds the regions. */
    void setDataSource (DataSource* source);

    /** One region per data-source entry, same index, selection flags from the selection. */
    void rebuildRegions();
    /** The current index stays when still selected, else becomes the first selected (or -1). */
    void setSelection (const juce::Array<int>& indexes, bool notify);
    /** Places region i from its data-source entry, clamped to the stage. */
    void positionRegion (int index);
    /** Shows the band; a band of positive size selects what it touches (adding with shift). */
    void setRubberBand (juce::Rectangle<float> band);

    float getSemitoneWidth() const;
    /** The key under x, 0..127; -1 before the key grid exists. */
    int noteAtX (float x) const;
    /** The velocity under y, 0..127; -1 before the velocity grid exists. */
    int velocityAtY (float y) const;
    void updateKeyPositions();
    void updateVelocityPositions();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void modifierKeysChanged (const juce::ModifierKeys& mods) override;

    /** Snaps a proposed move or resize of a region to the grid. */
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

    VLMidiKeyboardComponent* const keyboard;
    int firstKey = 0;
    const int keyEnd = 128;
    DataSource* dataSource = nullptr;
    juce::OwnedArray<VLSampleEditorSampleMapperRegion> regions;
    /** Set while the stage places regions itself: those bound changes are not written back. */
    bool positioning = false;
    juce::Array<int> selection;
    int currentIndex = -1;
    bool shiftDown = false;
    juce::Rectangle<float> rubberBand;
    juce::Array<float> keyX;
    float keyGridWidth = -1.0f;
    juce::Array<float> velY;
    float velGridHeight = -1.0f;

    static constexpr int numKeyEdges = 129;
    static constexpr int numVelocityLines = 128;

    /** Writes a region's snapped bounds back through the data source, unless the stage
        placed it itself. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void regionClicked (VLSampleEditorSampleMapperRegion* region) override;

private:
    void stopWatching (VLSampleEditorSampleMapperRegion& region);
    /** The selection a click or band starts from: a copy with shift held, else empty. */
    juce::Array<int> selectionToExtend() const;
    /** keyX[i], the first entry below 0 and 0 from the end on. */
    float keyEdge (int i) const;
    /** velY[i], likewise. */
    float velocityLine (int i) const;

    /** The velocities a proposed top edge and height give, limited to 1..127. */
    struct VelocitySpan
    {
        int topVel, bottomVel;
        float steps;
    };

    VelocitySpan velocitySpanOf (float y, float height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorSampleMapperStage)
};
