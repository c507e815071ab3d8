#pragma once

#include "ui/sampleeditor/details/VLSampleEditorSampleDetails.h"
#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapperBox.h"
#include "ui/sampleeditor/lists/VLGroupsSectionWatch.h"
#include "ui/sampleeditor/menubar/VLSampleEditorMenuBar.h"
#include "ui/sampleeditor/threads/VLMessageThreadPoster.h"

class VLFileManager;
class VLInstrument;
class VLModalManager;

/** The preset editor's right pane: the samples of the selected groups, shown either as a
    six-column table or as the key-and-velocity mapper (switched on its "SAMPLES" bar),
    above the details of the selected samples. It adds, deletes (after asking), copies,
    pastes and takes dropped audio files into the live preset tree through the processor's
    undo manager, keeps the table's and the mapper's selections equal, and is the mapper's
    data source.

    Rows run over the selected groups in the order given and, within a group, over its
    "sample" children; the same index names a table row, a mapper region and a selection
    entry. Only the mapper's resize begins an undo transaction of its own. Message thread
    only; tree changes reported on other threads are answered on it. */
class VLSampleEditorSampleListBox : public juce::Component,
                                    public juce::TableListBoxModel,
                                    public juce::ValueTree::Listener,
                                    public VLSampleEditorMenuBar::Listener,
                                    public juce::FileDragAndDropTarget,
                                    public VLSampleEditorSampleMapperStage::DataSource
{
public:
    /** The screen registers as one; the pane has nothing to report to it so far. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
    };

    enum ColumnIds { pathColumn = 1, rootNoteColumn, loNoteColumn, hiNoteColumn, loVelColumn, hiVelColumn };

    VLSampleEditorSampleListBox (VLModalManager* modalManager, juce::AudioFormatManager& formatManager, VLInstrument* instrument,
                                 juce::UndoManager* undoManager, VLFileManager* fileManager, juce::MidiKeyboardState& keyboardState);
    ~VLSampleEditorSampleListBox() override;

    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    /** Lists the samples of these groups; other groups than before empty both selections first. */
    void setSelectedGroups (const juce::Array<int>& groups);
    const juce::Array<int>& getSelectedGroups() const noexcept  { return selectedGroups; }

    /** Rebuilds the row list from the tree. */
    void refreshSamples();
    const juce::Array<juce::ValueTree>& getSamples() const noexcept  { return samples; }

    /** The visible view's selection: the table's rows ascending, or the mapper's in its order. */
    juce::Array<int> getSelectedSampleIndexes() const;
    /** The selected rows' trees, in row order. */
    juce::Array<juce::ValueTree> getSelectedSampleTrees() const;

    /** Makes the hidden view's selection follow the visible one and tells the dependants. */
    void syncSelection();

    /** Remembers the selected samples (the live trees, not copies) for pasting. */
    void copySelectedSamples();
    /** Inserts copies of the remembered samples into the last selected group. */
    void pasteSamples();
    const juce::Array<juce::ValueTree>& getClipboard() const noexcept  { return clipboard; }

    /** A row's text in a column; empty beyond the list. */
    juce::String getCellText (int row, int columnId) const;

    /** The question whose "Yes" deletes the given number of samples. */
    static juce::String getDeleteQuestion (int numSamples);

    int getViewMode() const noexcept                { return viewMode; }
    VLSampleEditorSampleMapperStage& getStage() noexcept  { return mapperBox.mapper.stage; }

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    /** Asks whether to delete the selected samples; "Yes" removes the ones selected now. */
    void deleteKeyPressed (int lastRowSelected) override;

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    void menuItemChosen (VLSampleEditorMenuBar*, int mode, int itemId) override;
    void viewModeChanged (VLSampleEditorMenuBar*, int viewMode) override;

    /** Wanted when at least one file is a WAV or AIFF file. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    /** Appends one sample per WAV or AIFF file to the first selected group and loads them. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // VLSampleEditorSampleMapperStage::DataSource
    int getNumRegions() override;
    VLSampleEditorSampleMapperStage::Region getRegion (int index) override;
    /** Writes a region's ranges into its sample as one "Resize sample" undo step. */
    void setRegion (int index, const VLSampleEditorSampleMapperStage::Region& region) override;
    void selectionChanged (int currentIndex) override;

    /** How often the row list was rebuilt from the tree. */
    int getNumRefreshes() const noexcept            { return numRefreshes; }

    static constexpr int menuBarHeight = 33;

    VLSampleEditorSampleDetails details;
    juce::TableListBox table;
    VLSampleEditorSampleMapperBox mapperBox;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar resizerBar { &layout, 1, false };
    VLSampleEditorMenuBar menuBar { VLSampleEditorMenuBar::sampleMode };

private:
    juce::ValueTree getGroupsSection() const;
    juce::ValueTree findGroup (int groupIndex) const;
    void clearBothSelections();
    /** The first selected row of the table view, or the mapper's first selected region; -1 for none. */
    int getFirstSelectedIndex() const;

    juce::ListenerList<Listener> listeners;
    juce::Array<int> selectedGroups;
    juce::Array<juce::ValueTree> samples;
    VLModalManager* const modalManager;
    VLFileManager* const fileManager;
    VLInstrument* const instrument;
    juce::UndoManager* const undoManager;
    juce::Array<juce::ValueTree> clipboard;
    int viewMode = VLSampleEditorMenuBar::mapperView;

    bool beingDestroyed = false;
    // The instrument's current "groups" section, heard by this list.
    VLGroupsSectionWatch groupsSection { instrument, *this };
    int numRefreshes = 0;
    const VLMessageThreadPoster<VLSampleEditorSampleListBox> poster { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorSampleListBox)
};
