#pragma once

#include "processor/loading/VLFileManager.h"
#include "ui/browser/sequences/VLSequenceManagerModalMenuBar.h"
#include "ui/shell/modals/VLModal.h"

class VLAudioProcessor;
class VLModalManager;

/** The note sequences of the loaded instrument in a two-column table ("ID", "Sequence"),
    under the "EDIT" menu bar. It edits the instrument's tree in place through the
    processor's undo manager, so its changes are saved and undone with the preset's other
    edits. Always reads the instrument's current sequences node, and listens to it: a
    preset loaded while the dialog is open moves it to the new preset's node. Message
    thread only. */
class VLSequenceManagerModal : public VLModal,
                               private juce::TableListBoxModel,
                               private VLSequenceManagerModalMenuBar::Listener,
                               private juce::ValueTree::Listener,
                               private VLFileManager::Listener
{
public:
    VLSequenceManagerModal (VLAudioProcessor& processor, VLModalManager& modalManager);
    ~VLSequenceManagerModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The text of a cell: the row number, or the sequence's name ("Sequence " and the row without one). */
    juce::String getCellText (int row, int columnId) const;

    /** Asks whether to delete the selected sequences; "Yes" removes them undoably. */
    void deleteKeyPressed (int) override;

    /** Asks for a ".mid" file, then for the quantize step, then imports it. */
    void chooseMidiFileToImport();

    /** Appends the file's notes as a new sequence of the instrument, undoably; a file
        that gives none is refused with a message. stepsPerQuarterNote is -1 to keep the
        file's ticks. */
    void importMidiFile (const juce::File& file, int stepsPerQuarterNote);

    void selectAllRows();

    VLSequenceManagerModalMenuBar menuBar;
    juce::TableListBox table;

private:
    juce::ValueTree getSequences() const;
    juce::Array<juce::ValueTree> getSelectedSequences() const;
    void refresh();

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int) override;

    void menuItemChosen (VLSequenceManagerModalMenuBar*, int itemId) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    void presetLoaded() override;
    void listenTo (const juce::ValueTree& sequences);

    VLAudioProcessor& processor;
    VLModalManager& modalManager;
    juce::UndoManager& undoManager;
    juce::ValueTree sequencesTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSequenceManagerModal)
};
