#pragma once

#include "database/rows/VLLibraryRecords.h"
#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;

/** "CHOOSE SAMPLE LIBRARY": the installed libraries of one store product, in the order
    given. A click opens that library; the dialog stays, under whatever the load shows. */
class VLChooseProductLibraryModal : public VLModal,
                                    private juce::ListBoxModel
{
public:
    VLChooseProductLibraryModal (VLAudioProcessor& processor, const juce::Array<VLSampleLibraryRecord>& libraries);
    ~VLChooseProductLibraryModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel titleLabel { "screenTitle", "CHOOSE SAMPLE LIBRARY" };
    juce::ListBox listBox;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int) override {}

    VLAudioProcessor& processor;
    juce::Array<VLSampleLibraryRecord> libraries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLChooseProductLibraryModal)
};
