#pragma once

#include "ui/sampleeditor/details/VLSampleEditorSampleDetails.h"

#include "engine/voices/VLGroup.h"
#include "foundation/ids/VLIds.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLLoadedPreset.h"
#include "VLUITestSupport.h"

#include <gtest/gtest.h>

namespace vltest::ui
{
/** A processor with a preset of one group loaded (its samples written into the preset
    folder and opened by their sounds) and a sample details pane over its undo manager
    and file manager, as the sample pane builds it. */
class SampleDetailsTest : public ::testing::Test
{
protected:
    SampleDetailsTest()
    {
        formats.registerBasicFormats();
        details = std::make_unique<VLSampleEditorSampleDetails> (formats, preset.processor->undoManager,
                                                                 preset.processor->fileManager);
        details->setSize (900, 300);
    }

    /** Loads a preset whose one group holds these "sample" elements. */
    void loadSamples (const juce::String& sampleElements)
    {
        ASSERT_TRUE (preset.load ("<Vellichordium><groups><group>" + sampleElements + "</group></groups></Vellichordium>"));
        // The history then holds only what the test does.
        undoManager().clearUndoHistory();
    }

    juce::ValueTree sample (int index) const        { return preset.sampleNode (0, index); }
    VLSamplerSound::Ptr soundOf (const juce::ValueTree& tree) const { return preset.group (0).findSamplerSound (tree); }

    /** Selects these samples of the group, as the sample pane does. */
    void select (std::initializer_list<int> indices)
    {
        juce::Array<juce::ValueTree> trees;

        for (auto index : indices)
            trees.add (sample (index));

        details->setSamples (trees, trees.isEmpty() ? nullptr : soundOf (trees.getFirst()));
    }

    /** What a numeric field shows, as its text box writes it. */
    static juce::String shown (VLNumericInput& field)
    {
        return field.slider.getTextFromValue (field.slider.getValue());
    }

    /** Types into a field's text box and presses return, as the user does. */
    static void type (VLNumericInput& field, const juce::String& text)
    {
        field.slider.setValue (field.slider.getValueFromText (text), juce::sendNotificationSync);
    }

    juce::UndoManager& undoManager() const          { return preset.processor->undoManager; }

    VLLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    vltest::LoadedPreset preset;
    juce::AudioFormatManager formats;
    std::unique_ptr<VLSampleEditorSampleDetails> details;
};
} // namespace vltest::ui
