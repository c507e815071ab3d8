#include "ui/browser/sequences/VLSequenceManagerModal.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/sequences/VLMidiImportSettingsModal.h"
#include "ui/browser/sequences/VLMidiSequenceImport.h"
#include "ui/sampleeditor/lists/VLListRowPainting.h"
#include "ui/shell/choosers/VLChooser.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/modals/VLModalManager.h"

namespace
{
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
    header.addColumn ("ID", idColumn, 40, 40, 50);
    header.addColumn ("Sequence", nameColumn, 100, 50, 400);

    addAndMakeVisible (menuBar);
    addAndMakeVisible (table);

    listenTo (getSequences());
    processor.fileManager.addListener (this);
}

VLSequenceManagerModal::~VLSequenceManagerModal()
{
    table.setModel (nullptr);
    menuBar.removeListener (this);
    processor.fileManager.removeListener (this);
    sequencesTree.removeListener (this);
}

void VLSequenceManagerModal::listenTo (const juce::ValueTree& sequences)
{
    sequencesTree.removeListener (this);
    sequencesTree = sequences;
    sequencesTree.addListener (this);
}

void VLSequenceManagerModal::presetLoaded()
{
    // The new preset brought its own sequences node; the old one no longer changes.
    listenTo (getSequences());
    table.deselectAllRows();
    refresh();
}

juce::ValueTree VLSequenceManagerModal::getSequences() const
{
    return processor.instrument.noteSequencesTree;
}

juce::String VLSequenceManagerModal::getCellText (int row, int columnId) const
{
    const auto sequences = getSequences();

    if (! juce::isPositiveAndBelow (row, sequences.getNumChildren()))
        return {};

    if (columnId == idColumn)
        return juce::String (row);

    if (columnId == nameColumn)
    {
        const auto child = sequences.getChild (row);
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
    VLListRowPainting::paintRowBackground (g, getLookAndFeel(), row, selected);
}

void VLSequenceManagerModal::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    if (row < getNumRows())
        VLListRowPainting::paintTextCell (g, getLookAndFeel(), getCellText (row, columnId), width, height, selected);
}

void VLSequenceManagerModal::backgroundClicked (const juce::MouseEvent&)
{
    table.deselectAllRows();
}

void VLSequenceManagerModal::selectedRowsChanged (int)
{
    int count = 0;
    const auto selection = table.getSelectedRows();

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
    const auto selected = getSelectedSequences();

    if (selected.isEmpty())
        return;

    juce::Component::SafePointer<VLSequenceManagerModal> safeThis (this);
    auto question = std::make_shared<VLYesNoModal> ("Are you sure you want to delete\n this sequence?", "Yes", "No",
                                                    [safeThis, selected] (bool yes)
                                                    {
                                                        if (! yes || safeThis == nullptr)
                                                            return;

                                                        for (auto sequence : selected)
                                                        {
                                                            auto parent = sequence.getParent();

                                                            if (parent.isValid())
                                                                parent.removeChild (sequence, &safeThis->undoManager);
                                                        }

                                                        safeThis->table.deselectAllRows();
                                                    });
    modalManager.showModal (question, 300, 110, true);
}

void VLSequenceManagerModal::menuItemChosen (VLSequenceManagerModalMenuBar*, int itemId)
{
    if (itemId == VLSequenceManagerModalMenuBar::deleteItemId)
    {
        deleteKeyPressed (table.getSelectedRow());
    }
    else if (itemId == VLSequenceManagerModalMenuBar::selectAllItemId)
    {
        selectAllRows();
    }
    else if (itemId == VLSequenceManagerModalMenuBar::importItemId)
    {
        chooseMidiFileToImport();
    }
}

void VLSequenceManagerModal::selectAllRows()
{
    // The table selects one row at a time when clicked; selectRangeOfRows would then keep
    // only the last row, so every row is set as the selection directly.
    if (const int rows = getNumRows(); rows > 0)
    {
        juce::SparseSet<int> all;
        all.addRange ({ 0, rows });
        table.setSelectedRows (all, juce::sendNotification);
    }
}

void VLSequenceManagerModal::chooseMidiFileToImport()
{
    VLChooser::Request request;
    request.title = "Select a MIDI (.mid) file...";
    request.filePatterns = "*.mid";
    request.parent = this;

    // The chooser runs a modal loop, in which the dialog may be dismissed and destroyed.
    const juce::Component::SafePointer<VLSequenceManagerModal> alive (this);
    const auto chosen = VLChooser::getCurrent().choose (request);

    if (alive == nullptr || chosen.isEmpty() || ! chosen.getFirst().isLocalFile())
        return;

    const auto file = chosen.getFirst().getLocalFile();

    if (! file.hasFileExtension ("mid"))
        return;

    auto settings = std::make_shared<VLMidiImportSettingsModal> (
        [alive, path = file.getFullPathName()] (bool confirmed, int stepsPerQuarterNote)
        {
            if (confirmed && alive != nullptr)
                alive->importMidiFile (juce::File (path), stepsPerQuarterNote);
        });
    modalManager.showModal (settings, 300, 190, true);
}

void VLSequenceManagerModal::importMidiFile (const juce::File& file, int stepsPerQuarterNote)
{
    const auto refusal = VLMidiSequenceImport::importFile (file, stepsPerQuarterNote, getSequences(), &undoManager);

    if (refusal.isNotEmpty())
    {
        modalManager.showMessage (refusal);
        return;
    }

    table.updateContent();
}

void VLSequenceManagerModal::refresh()
{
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
    column.items.add (juce::FlexItem (menuBar).withHeight (30.0f));
    column.items.add (juce::FlexItem (table).withFlex (1.0f));
    column.performLayout (getLocalBounds().reduced (10));
}
