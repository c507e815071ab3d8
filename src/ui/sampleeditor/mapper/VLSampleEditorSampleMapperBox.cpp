/*
 * Lays out the region bar above a scrolling mapper, and offers two refreshes for when samples
 * change: one re-places a single region, the other gathers the selected samples' root keys into
 * one set of marks.
 */
#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapperBox.h"

#include "foundation/ids/VLIds.h"

namespace
{
constexpr int defaultRootNote = 48;
} // namespace

VLSampleEditorSampleMapperBox::VLSampleEditorSampleMapperBox (juce::MidiKeyboardState& keyboardState, juce::UndoManager* undoManager)
    : regionBar (undoManager), mapper (keyboardState)
{
    viewport.setViewedComponent (&mapper, false);
    viewport.setScrollBarsShown (false, true);
    addAndMakeVisible (regionBar);
    addAndMakeVisible (viewport);
}

VLSampleEditorSampleMapperBox::~VLSampleEditorSampleMapperBox()
{
    // The viewport doesn't own the mapper, and the mapper member is destroyed before it, so it is
    // detached first.
    viewport.setViewedComponent (nullptr, false);
}

void VLSampleEditorSampleMapperBox::resized()
{
    regionBar.setBounds (0, 0, getWidth(), regionBarHeight);
    viewport.setBounds (0, regionBarHeight, getWidth(), juce::jmax (0, getHeight() - regionBarHeight));
    // Read after the viewport has its bounds; the scroll bar's thickness comes off so that the
    // mapper fits without vertical scrolling.
    mapper.setSize ((int) mapper.keyboard.getTotalKeyboardWidth(),
                    juce::jmax (0, viewport.getHeight() - viewport.getScrollBarThickness()));
}

void VLSampleEditorSampleMapperBox::repositionRegion (int index)
{
    auto& stage = mapper.stage;

    if (! juce::isPositiveAndBelow (index, stage.regions.size()))
        return;

    {
        // Without the flag, the stage would take this placement for a user's edit and write the
        // pixel-rounded ranges back.
        const juce::ScopedValueSetter<bool> placing (stage.positioning, true);
        stage.positionRegion (index);
    }

    stage.regions.getUnchecked (index)->repaint();
}

void VLSampleEditorSampleMapperBox::updateRootKeyMarks()
{
    std::array<bool, VLMidiKeyboardComponent::numKeys> marked {};

    // Roots outside the keyboard are skipped, and two samples with the same root share one mark.
    for (const auto& tree : selectedTrees)
        if (const int root = tree.getProperty (VLIds::rootNote, defaultRootNote); juce::isPositiveAndBelow (root, VLMidiKeyboardComponent::numKeys))
            marked[(size_t) root] = true;

    mapper.keyboard.setHighlightedNotes (marked);
}
