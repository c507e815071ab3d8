/*
 * Lists the libraries of a product by name and has the file manager open the one clicked. As the
 * list's model, the dialog answers row count, painting and clicks from the same array in the order
 * it was given, without sorting. The constructor sets the model before it asks the list to update.
 */
#include "ui/browser/choosers/VLChooseProductLibraryModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/choosers/VLChooserListStyle.h"

VLChooseProductLibraryModal::VLChooseProductLibraryModal (VLAudioProcessor& processorToUse,
                                                          const juce::Array<VLSampleLibraryRecord>& libraryRows)
    : processor (processorToUse),
      libraries (libraryRows)
{
    VLChooserListStyle::styleTitle (titleLabel);
    addAndMakeVisible (titleLabel);

    listBox.setModel (this);
    listBox.updateContent();
    addAndMakeVisible (listBox);
}

VLChooseProductLibraryModal::~VLChooseProductLibraryModal()
{
    // Detached first, because the list box holds only a plain pointer to this model.
    listBox.setModel (nullptr);
}

int VLChooseProductLibraryModal::getNumRows()
{
    return libraries.size();
}

void VLChooseProductLibraryModal::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto text = juce::isPositiveAndBelow (row, libraries.size()) ? libraries.getReference (row).name : juce::String();
    VLChooserListStyle::paintRow (g, text, width, height, selected);
}

void VLChooseProductLibraryModal::listBoxItemClicked (int, const juce::MouseEvent&)
{
    // No selection gives -1, which the range check rejects before the array is read.
    const int row = listBox.getSelectedRow();

    if (! juce::isPositiveAndBelow (row, libraries.size()))
        return;

    // The dialog stays: the user may open another of the product's libraries.
    processor.fileManager.openFile (libraries.getReference (row).fileUrl, true, false, VLLoadingProgress::originUser);
}

void VLChooseProductLibraryModal::paint (juce::Graphics& g)
{
    VLChooserListStyle::paintCard (g, getLocalBounds());
}

void VLChooseProductLibraryModal::resized()
{
    juce::FlexBox titleRow;
    titleRow.items.add (juce::FlexItem (titleLabel).withFlex (1.0f).withMargin ({ 0, 5, 0, 5 }));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (titleRow).withHeight (25.0f).withMargin ({ 0, 0, 5, 0 }));
    column.items.add (juce::FlexItem (listBox).withFlex (1.0f).withMargin ({ 0, 0, 10, 0 }));
    // In a dialog of 400 by 300 the insets leave 360 by 280. The title row takes 25 and its margin
    // 5, the margin below the list 10, and the list gets the remaining 240.
    column.performLayout (getLocalBounds().reduced (20, 10));
}
