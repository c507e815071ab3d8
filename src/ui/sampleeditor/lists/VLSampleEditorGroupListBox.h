#pragma once

#include "ui/sampleeditor/lists/VLGroupsSectionWatch.h"
#include "ui/sampleeditor/menubar/VLSampleEditorMenuBar.h"
#include "ui/sampleeditor/threads/VLMessageThreadPoster.h"

class VLInstrument;
class VLModalManager;

/** The preset editor's left pane: the loaded preset's groups in a two-column table ("ID",
    "Group") under a "GROUPS" menu bar. It adds, deletes (after asking) and selects groups
    in the live preset tree through the processor's undo manager, and tells its listeners
    when the group selection changes. It keeps no copy of the groups: every row reads the
    instrument's current "groups" section.

    A group index n means the n-th "group" child of that section, other children not
    counted. None of its edits begins an undo transaction; they join the one the editor
    began last. Message thread only; tree changes reported on other threads are moved to it. */
class VLSampleEditorGroupListBox : public juce::Component,
                                   public juce::TableListBoxModel,
                                   public juce::ValueTree::Listener,
                                   public VLSampleEditorMenuBar::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** No group row is selected any more. */
        virtual void groupSelectionCleared() = 0;

        /** The selection changed and is not empty. */
        virtual void groupSelectionChanged (int lastRowSelected) = 0;
    };

    enum ColumnIds { idColumn = 1, nameColumn = 2 };

    VLSampleEditorGroupListBox (VLModalManager* modalManager, VLInstrument* instrument, juce::UndoManager* undoManager);
    ~VLSampleEditorGroupListBox() override;

    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    /** Every selected row, ascending. */
    juce::Array<int> getSelectedGroupIndexes() const;

    /** The "group" children whose group index is selected, in child order. */
    juce::Array<juce::ValueTree> getSelectedGroupTrees() const;

    /** A row's text: its number, or its group's name ("Group " and the row without one). */
    juce::String getCellText (int row, int columnId) const;

    /** The question whose "Yes" deletes the given number of groups. */
    static juce::String getDeleteQuestion (int numGroups);

    /** Asks whether to delete the selected groups; "Yes" removes the ones selected now. */
    void deleteKeyPressed (int lastRowSelected) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    void menuItemChosen (VLSampleEditorMenuBar*, int mode, int itemId) override;
    void viewModeChanged (VLSampleEditorMenuBar*, int) override {}

    void resized() override;

    /** How often the table was brought up to date with the tree. */
    int getNumContentUpdates() const noexcept       { return numContentUpdates; }

    VLSampleEditorMenuBar menuBar { VLSampleEditorMenuBar::groupMode };
    juce::TableListBox table;

private:
    juce::ValueTree getGroupsSection() const;
    void updateContentOnMessageThread();

    juce::ListenerList<Listener> listeners;
    VLModalManager* const modalManager;
    VLInstrument* const instrument;
    juce::UndoManager* const undoManager;

    bool beingDestroyed = false;
    // The instrument's current "groups" section, heard by this list.
    VLGroupsSectionWatch groupsSection { instrument, *this };
    int numContentUpdates = 0;
    const VLMessageThreadPoster<VLSampleEditorGroupListBox> poster { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorGroupListBox)
};
