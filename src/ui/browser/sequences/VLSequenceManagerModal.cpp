/*
 * Shows an instrument's note sequences as table rows and edits them directly in its value tree.
 * The table keeps no copy of the data: row counts and texts are read from the tree each time they
 * are asked for. Edits go through the processor's undo manager, and the tree listener then
 * refreshes the table, so an edit from here and one from elsewhere reach the screen by the same
 * path. Row selection feeds the menu bar's count, and the menu's delete item and the delete key
 * share one confirmation.
 */
#include "ui/browser/sequences/VLSequenceManagerModal.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/modals/VLModalManager.h"

namespace
{
// JUCE reserves column id 0, so the ids start at 1. They are also what getCellText receives back
// as columnId.
enum ColumnIds { idColumn = 1, nameColumn = 2 };
}

VLSequenceManagerModal::VLSequenceManagerModal (VLAudioProcessor& processorToUse, VLModalManager& modalManagerToUse)
    : processor (processorToUse),
      modalManager (modalManagerToUse),
      undoManager (processorToUse.undoManager)
{
    menuBar.addListener (this);

    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff808080));
    table.setOutlineThickness (1);
    auto& header = table.getHeader();
    // The last three numbers are the starting, smallest and largest widths, so the ID column can
    // only be dragged between 40 and 50 pixels.
    header.addColumn ("ID", idColumn, 40, 40, 50);
    header.addColumn ("Sequence", nameColumn, 100, 50, 400);

    addAndMakeVisible (menuBar);
    addAndMakeVisible (table);

    // JUCE keeps listeners on the ValueTree object they were added to, not on the shared node. The
    // member is therefore needed: a listener added to the temporary from getSequences() would
    // vanish with it.
    sequencesTree = getSequences();
    sequencesTree.addListener (this);
}

VLSequenceManagerModal::~VLSequenceManagerModal()
{
    // The table is a member and still exists here. Taking the model away first keeps it from
    // calling back into a dialog that is already being destroyed.
    table.setModel (nullptr);
    menuBar.removeListener (this);
    sequencesTree.removeListener (this);
}

juce::ValueTree VLSequenceManagerModal::getSequences() const
{
    // The returned ValueTree is a light handle to the same node, so changes made through it change
    // the instrument itself.
    return processor.instrument.noteSequencesTree;
}

juce::String VLSequenceManagerModal::getCellText (int row, int columnId) const
{
    const auto sequences = getSequences();

    // Covers negative rows as well as rows past the end, which then give an empty text.
    if (! juce::isPositiveAndBelow (row, sequences.getNumChildren()))
        return {};

    if (columnId == idColumn)
        return juce::String (row);

    if (columnId == nameColumn)
    {
        const auto child = sequences.getChild (row);
        // Only a missing name property gets the substitute: row 3 without one reads "Sequence 3",
        // while a name that is present but empty is shown empty.
        return child.hasProperty (VLIds::name) ? child[VLIds::name].toString() : "Sequence " + juce::String (row);
    }

    return {};
}

int VLSequenceManagerModal::getNumRows()
{
    return getSequences().getNumChildren();
}

void VLSequenceManagerModal::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colours::lightblue);
    else if (row % 2 != 0)
        g.fillAll (getLookAndFeel().findColour (juce::ListBox::backgroundColourId)
                       .interpolatedWith (getLookAndFeel().findColour (juce::ListBox::textColourId), 0.03f));
}

void VLSequenceManagerModal::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    g.setColour (selected ? juce::Colours::darkblue : getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight ((float) height * 0.7f));

    // The table may still paint a row whose sequence has just been removed, before updateContent
    // has run.
    if (row >= getNumRows())
        return;

    // The text keeps 2 pixels free on both sides and the last pixel column becomes a separator: in
    // a cell 100 wide, text spans 2 to 98 and the line is at 99.
    g.drawText (getCellText (row, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
    g.fillRect (width - 1, 0, 1, height);
}

void VLSequenceManagerModal::backgroundClicked (const juce::MouseEvent&)
{
    table.deselectAllRows();
}

void VLSequenceManagerModal::selectedRowsChanged (int)
{
    int count = 0;
    const auto selection = table.getSelectedRows();

    // The selection is a set of ranges, so their lengths are added up: rows 0 to 2 and row 5 give
    // 3 + 1 = 4.
    for (int range = 0; range < selection.getNumRanges(); ++range)
        count += selection.getRange (range).getLength();

    menuBar.numSelectedSequences = count;
}

juce::Array<juce::ValueTree> VLSequenceManagerModal::getSelectedSequences() const
{
    juce::Array<juce::ValueTree> selected;
    int ordinal = 0;

    for (const auto& child : getSequences())
    {
        // Children of another type are passed over without advancing the ordinal, so the ordinal
        // counts sequences only.
        if (! child.hasType (VLIds::sequence))
            continue;

        if (table.isRowSelected (ordinal))
            selected.add (child);

        ++ordinal;
    }

    return selected;
}

void VLSequenceManagerModal::deleteKeyPressed (int)
{
    // The selection is fixed before the question is shown. The callback holds handles to the nodes
    // rather than row numbers, so it deletes these sequences even if rows shift meanwhile.
    const auto selected = getSelectedSequences();

    if (selected.isEmpty())
        return;

    // The answer arrives after this method has returned, when the dialog may already be gone.
    juce::Component::SafePointer<VLSequenceManagerModal> safeThis (this);
    auto question = std::make_shared<VLYesNoModal> ("Are you sure you want to delete\n this sequence?", "Yes", "No",
                                                    [safeThis, selected] (bool yes)
                                                    {
                                                        if (! yes || safeThis == nullptr)
                                                            return;

                                                        for (auto sequence : selected)
                                                        {
                                                            auto parent = sequence.getParent();

                                                            // A sequence removed by other means while the
                                                            // question was open has no parent left and is
                                                            // skipped.
                                                            if (parent.isValid())
                                                                parent.removeChild (sequence, &safeThis->undoManager);
                                                        }

                                                        // Selection is by row number, so without this the
                                                        // highlight would stay on whichever sequences moved
                                                        // up into the deleted rows.
                                                        safeThis->table.deselectAllRows();
                                                    });
    modalManager.showModal (question, 300, 110, true);
}

void VLSequenceManagerModal::menuItemChosen (VLSequenceManagerModalMenuBar*, int itemId)
{
    if (itemId == VLSequenceManagerModalMenuBar::deleteItemId)
    {
        // The argument is ignored by deleteKeyPressed, which works on the whole selection.
        deleteKeyPressed (table.getSelectedRow());
    }
    else if (itemId == VLSequenceManagerModalMenuBar::selectAllItemId)
    {
        // With no rows the range would run from 0 to -1, hence the test. The final true stops the
        // table from scrolling to the selection.
        if (const int rows = getNumRows(); rows > 0)
            table.selectRangeOfRows (0, rows - 1, true);
    }
}

void VLSequenceManagerModal::refresh()
{
    // Tree callbacks run on the thread that made the change, while the table may only be touched
    // on the message thread. Other threads therefore post the update, and the pointer check covers
    // a dialog closed before it runs.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        table.updateContent();
        return;
    }

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<VLSequenceManagerModal> (this)]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->table.updateContent();
                                     });
}

void VLSequenceManagerModal::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Of all property changes below the node, only a sequence's name appears in a cell, so the
    // others cause no table update.
    if (tree.hasType (VLIds::sequence) && property == VLIds::name)
        refresh();
}

void VLSequenceManagerModal::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    refresh();
}

void VLSequenceManagerModal::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    refresh();
}

void VLSequenceManagerModal::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void VLSequenceManagerModal::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The bar takes a fixed 30 pixels and the table the rest. A 300 by 200 dialog leaves 280 by
    // 180 inside the 10-pixel inset, so the table is 150 high.
    column.items.add (juce::FlexItem (menuBar).withHeight (30.0f));
    column.items.add (juce::FlexItem (table).withFlex (1.0f));
    column.performLayout (getLocalBounds().reduced (10));
}
