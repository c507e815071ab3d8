/*
 * Feeds a list box from a sorted array of preset paths and hands the clicked preset to the file
 * manager. The dialog is the list's own model. Row count, painting and clicks all use the same
 * array, which is sorted once in the constructor before the list reads it, so a row number means
 * the same preset everywhere.
 */
#include "ui/browser/choosers/VLChooseLibraryPresetModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/choosers/VLChooserListStyle.h"

VLChooseLibraryPresetModal::VLChooseLibraryPresetModal (VLAudioProcessor& processorToUse, const juce::Array<juce::URL>& presets,
                                                        const juce::URL& library)
    : processor (processorToUse),
      libraryUrl (library)
{
    for (const auto& url : presets)
        presetPaths.add (url.getLocalFile().getFullPathName());

    std::sort (presetPaths.begin(), presetPaths.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compareIgnoreCase (b) < 0; });

    VLChooserListStyle::styleTitle (titleLabel);
    addAndMakeVisible (titleLabel);

    listBox.setModel (this);
    listBox.updateContent();
    addAndMakeVisible (listBox);
}

VLChooseLibraryPresetModal::~VLChooseLibraryPresetModal()
{
    // The list box keeps a plain pointer to its model, so it is cleared before this object goes.
    listBox.setModel (nullptr);
}

int VLChooseLibraryPresetModal::getNumRows()
{
    return presetPaths.size();
}

void VLChooseLibraryPresetModal::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows beyond the last one; these are painted without text.
    const auto text = juce::isPositiveAndBelow (row, presetPaths.size())
                          ? juce::File (presetPaths[row]).getFileNameWithoutExtension()
                          : juce::String();
    VLChooserListStyle::paintRow (g, text, width, height, selected);
}

void VLChooseLibraryPresetModal::listBoxItemClicked (int, const juce::MouseEvent&)
{
    // Taken from the selection, which is -1 when no row is selected; the range check below turns
    // that away.
    const int row = listBox.getSelectedRow();

    if (! juce::isPositiveAndBelow (row, presetPaths.size()))
        return;

    juce::Array<juce::URL> presets;

    for (const auto& path : presetPaths)
        presets.add (juce::URL (juce::File (path)));

    const auto chosen = presets[row];

    // Without a library address the chosen preset's own address stands in for it.
    if (libraryUrl.isEmpty())
        libraryUrl = chosen;

    processor.fileManager.loadPresetFromUrl (chosen, libraryUrl, presets, false, VLLoadingProgress::originUser);

    closeThroughManager();
}

void VLChooseLibraryPresetModal::paint (juce::Graphics& g)
{
    VLChooserListStyle::paintCard (g, getLocalBounds());
}

void VLChooseLibraryPresetModal::resized()
{
    // The equal blanks of 46 on both sides keep the title centred.
    juce::FlexBox titleRow;
    titleRow.items.add (juce::FlexItem().withWidth (46.0f));
    titleRow.items.add (juce::FlexItem (titleLabel).withFlex (1.0f).withMargin ({ 0, 5, 0, 5 }));
    titleRow.items.add (juce::FlexItem().withWidth (46.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (titleRow).withHeight (25.0f));
    column.items.add (juce::FlexItem (listBox).withFlex (1.0f).withMargin ({ 0, 0, 10, 0 }));
    column.performLayout (getLocalBounds().reduced (20, 10));
}
