#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;

/** "CHOOSE PRESET": the presets of a library that was opened without naming one, sorted
    by path without regard to case. A click loads that preset, with this sorted list as the
    library's presets (the order next and previous step through), and closes the dialog. */
class VLChooseLibraryPresetModal : public VLModal,
                                   private juce::ListBoxModel
{
public:
    VLChooseLibraryPresetModal (VLAudioProcessor& processor, const juce::Array<juce::URL>& presets, const juce::URL& library);
    ~VLChooseLibraryPresetModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::StringArray& getPresetPaths() const noexcept   { return presetPaths; }

    VLLabel titleLabel { "screenTitle", "CHOOSE PRESET" };
    juce::ListBox listBox;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int) override {}

    VLAudioProcessor& processor;
    juce::StringArray presetPaths;
    juce::URL libraryUrl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLChooseLibraryPresetModal)
};
