#pragma once

#include "ui/sampleeditor/mapper/VLSampleEditorRegionEditBar.h"
#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapper.h"

/** The mapper as the sample pane shows it: the region bar on top and, below it, the mapper
    at the keyboard's full width in a viewport that scrolls sideways, so the keys are never
    squeezed. The sample table sets the selected samples, whose root keys the keyboard
    marks. Message thread only. */
class VLSampleEditorSampleMapperBox : public juce::Component
{
public:
    VLSampleEditorSampleMapperBox (juce::MidiKeyboardState& keyboardState, juce::UndoManager* undoManager);
    ~VLSampleEditorSampleMapperBox() override;

    void resized() override;

    /** Places region i exactly on the grid again (after its sample changed), not writing back. */
    void repositionRegion (int index);
    /** Marks the root key of every selected sample (48 when it names none) on the keyboard. */
    void updateRootKeyMarks();

    static constexpr int regionBarHeight = 30;

    VLSampleEditorRegionEditBar regionBar;
    juce::Viewport viewport;
    VLSampleEditorSampleMapper mapper;
    juce::Array<juce::ValueTree> selectedTrees;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorSampleMapperBox)
};
