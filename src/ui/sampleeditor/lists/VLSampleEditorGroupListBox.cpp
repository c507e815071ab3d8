/*
 * Presents the groups section as table rows and turns menu and key commands into edits of that
 * section. An edit does not touch the table itself: the tree reports the change, the report is
 * posted to the message thread, and the table then asks for its rows again. Selection takes the
 * other direction, from the table through selectedRowsChanged to the listeners and the menu bar's
 * count. Deleting is split in two by a dialog, so the trees are collected before the question is
 * shown.
 */
#include "ui/sampleeditor/lists/VLSampleEditorGroupListBox.h"

#include "foundation/ids/VLIds.h"
#include "processor/instrument/VLInstrument.h"
#include "ui/sampleeditor/lists/VLGroupsSectionWatch.h"
#include "ui/sampleeditor/lists/VLListRowPainting.h"
#include "ui/sampleeditor/lists/VLListTreeRemoval.h"
#include "ui/shell/modals/VLModalManager.h"

VLSampleEditorGroupListBox::VLSampleEditorGroupListBox (VLModalManager* modalManagerToUse, VLInstrument* instrumentToUse,
                                                        juce::UndoManager* undoManagerToUse)
    : modalManager (modalManagerToUse),
      instrument (instrumentToUse),
      undoManager (undoManagerToUse)
{
    menuBar.addListener (this);
    addAndMakeVisible (menuBar);

    table.setModel (this);
    table.setMultipleSelectionEnabled (true);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setOutlineThickness (1);
    auto& header = table.getHeader();
    header.addColumn ("ID", idColumn, 40, 40, 50);
    header.addColumn ("Group", nameColumn, 200, 50, 400);
    addAndMakeVisible (table);
}

// Tree callbacks stop first. The flag then covers work already posted and a dialog still open: a
// SafePointer to this list stays valid until the Component base is destroyed, which is after the
// members are gone. Last, the table drops its pointer to this model.
VLSampleEditorGroupListBox::~VLSampleEditorGroupListBox()
{
    menuBar.removeListener (this);
    groupsSection.stop();
    beingDestroyed = true;
    table.setModel (nullptr);
}

juce::ValueTree VLSampleEditorGroupListBox::getGroupsSection() const
{
    return groupsSection.getSection();
}

juce::Array<int> VLSampleEditorGroupListBox::getSelectedGroupIndexes() const
{
    juce::Array<int> indexes;
    const auto selected = table.getSelectedRows();

    for (int i = 0; i < selected.size(); ++i)
        indexes.add (selected[i]);

    return indexes;
}

juce::Array<juce::ValueTree> VLSampleEditorGroupListBox::getSelectedGroupTrees() const
{
    juce::Array<juce::ValueTree> trees;
    const auto selected = table.getSelectedRows();
    int groupIndex = 0;

    for (const auto& child : getGroupsSection())
    {
        // Skipped children do not advance the index: with children group, other, group, index 1 is
        // the third child.
        if (! child.hasType (VLIds::group))
            continue;

        if (selected.contains (groupIndex))
            trees.add (child);

        ++groupIndex;
    }

    return trees;
}

juce::String VLSampleEditorGroupListBox::getCellText (int row, int columnId) const
{
    const auto groups = getGroupsSection();

    // Covers a row requested after the tree has shrunk, and a missing section, which has no
    // children.
    if (! juce::isPositiveAndBelow (row, groups.getNumChildren()))
        return {};

    if (columnId == idColumn)
        return juce::String (row);

    if (columnId == nameColumn)
    {
        const auto child = groups.getChild (row);
        // The fallback depends on the property being absent, so row 3 without a name shows "Group
        // 3", while an empty name is shown as empty.
        return child.hasProperty (VLIds::name) ? child[VLIds::name].toString() : "Group " + juce::String (row);
    }

    return {};
}

juce::String VLSampleEditorGroupListBox::getDeleteQuestion (int numGroups)
{
    // The singular text says "this groups" as it always has.
    return juce::String ("Are you sure you want to delete\n ")
           + (numGroups == 1 ? juce::String ("this group? Any samples under\nthis groups will be deleted as well.")
                             : "these " + juce::String (numGroups) + " groups? Any samples under\nthese groups will be deleted as well.");
}

void VLSampleEditorGroupListBox::deleteKeyPressed (int)
{
    // The trees themselves are collected, not their row numbers, because rows may shift before the
    // answer comes.
    const auto trees = getSelectedGroupTrees();

    if (trees.isEmpty() || modalManager == nullptr)
        return;

    const juce::Component::SafePointer<VLSampleEditorGroupListBox> safeThis (this);
    // Afterwards the selection is dropped, since the same row numbers would now stand for other
    // groups.
    VLListTreeRemoval::askToRemove (*modalManager, getDeleteQuestion (trees.size()), trees, undoManager,
                                    [safeThis] { return safeThis != nullptr && ! safeThis->beingDestroyed; },
                                    [safeThis] { safeThis->table.deselectAllRows(); });
}

int VLSampleEditorGroupListBox::getNumRows()
{
    // updateContent asks here first: after a preset load the table follows the new section.
    groupsSection.follow();
    // Without an instrument the section is invalid and has no children, which gives an empty
    // table.
    return getGroupsSection().getNumChildren();
}

void VLSampleEditorGroupListBox::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    VLListRowPainting::paintRowBackground (g, getLookAndFeel(), row, selected);
}

void VLSampleEditorGroupListBox::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    // A table may ask for rows past its last one when it is taller than its content; those get no
    // text and no column rule.
    if (row < getGroupsSection().getNumChildren())
        VLListRowPainting::paintTextCell (g, getLookAndFeel(), getCellText (row, columnId), width, height, selected);
}

void VLSampleEditorGroupListBox::backgroundClicked (const juce::MouseEvent&)
{
    table.deselectAllRows();
}

void VLSampleEditorGroupListBox::selectedRowsChanged (int lastRowSelected)
{
    // A listener may delete this list while handling the call. The checker notices, ends the calls
    // and keeps the menu bar from being touched afterwards.
    const juce::Component::BailOutChecker checker (this);

    // The table passes -1 when the last selected row has been deselected.
    if (lastRowSelected == -1)
        listeners.callChecked (checker, [] (Listener& l) { l.groupSelectionCleared(); });
    else
        listeners.callChecked (checker, [lastRowSelected] (Listener& l) { l.groupSelectionChanged (lastRowSelected); });

    if (! checker.shouldBailOut())
        menuBar.setNumSelected (table.getNumSelectedRows());
}

void VLSampleEditorGroupListBox::updateContentOnMessageThread()
{
    poster.run ([] (VLSampleEditorGroupListBox& box)
                {
                    // The work may run later than the tree change that caused it, when destruction
                    // has already begun.
                    if (box.beingDestroyed)
                        return;

                    ++box.numContentUpdates;
                    box.table.updateContent();
                    // A rename leaves the row count as it was, so the repaint is what makes sure
                    // the new name is drawn.
                    box.table.repaint();
                });
}

void VLSampleEditorGroupListBox::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener hears the whole subtree, so changes to samples inside the groups arrive here
    // too. A group's name is the one property the table displays.
    if (tree.hasType (VLIds::group) && property == VLIds::name)
        updateContentOnMessageThread();
}

void VLSampleEditorGroupListBox::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    // Samples added inside a group also arrive here and cause an update, although they add no row.
    updateContentOnMessageThread();
}

void VLSampleEditorGroupListBox::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    updateContentOnMessageThread();
}

void VLSampleEditorGroupListBox::menuItemChosen (VLSampleEditorMenuBar*, int, int itemId)
{
    if (itemId == VLSampleEditorMenuBar::itemIdFor (VLSampleEditorMenuBar::groupMode, VLSampleEditorMenuBar::addItemId))
    {
        auto groups = getGroupsSection();

        if (! groups.isValid())
            return;

        juce::ValueTree group (VLIds::group);
        // Set without the undo manager because the group is not in the tree yet. Only the append
        // is recorded, so one undo takes the finished group away.
        group.setProperty (VLIds::name, "Untitled", nullptr);
        groups.appendChild (group, undoManager);
    }
    else if (itemId == VLSampleEditorMenuBar::itemIdFor (VLSampleEditorMenuBar::groupMode, VLSampleEditorMenuBar::deleteItemId))
    {
        // The same path as the Delete key, question included; the row passed along is ignored in
        // favour of the whole selection.
        deleteKeyPressed (table.getSelectedRow());
    }
    else if (itemId == VLSampleEditorMenuBar::itemIdFor (VLSampleEditorMenuBar::groupMode, VLSampleEditorMenuBar::selectAllItemId))
    {
        // Row ranges include both ends, so five rows select 0 to 4, and an empty table would
        // otherwise ask for 0 to -1. The flag keeps the table from scrolling.
        if (const auto rows = getNumRows(); rows > 0)
            table.selectRangeOfRows (0, rows - 1, true);
    }
    // Copy and paste of groups are offered but do nothing here; paste stays disabled.
}

void VLSampleEditorGroupListBox::resized()
{
    menuBar.setBounds (0, 0, getWidth(), 33);
    table.setBounds (0, 33, getWidth(), getHeight() - 33);
}
