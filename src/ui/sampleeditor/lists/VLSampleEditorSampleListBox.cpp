/*
 * Gathers the samples of the selected groups into one flat list and shows it as a table or as a
 * key and velocity map; a position in that list is both the table row and the map region.
 * refreshSamples rebuilds the list when the groups change or the tree gains or loses a child, and
 * both views are renewed from it. The view on show owns the selection, and syncSelection copies it
 * to the other view, the details pane, the region bar and the menu's count. Edits go into the tree
 * and return as tree callbacks, which are posted before they touch the views.
 */
#include "ui/sampleeditor/lists/VLSampleEditorSampleListBox.h"

#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/instrument/VLInstrument.h"
#include "processor/loading/VLFileManager.h"
#include "ui/sampleeditor/lists/VLGroupsSectionWatch.h"
#include "ui/sampleeditor/lists/VLListRowPainting.h"
#include "ui/sampleeditor/lists/VLListTreeRemoval.h"
#include "ui/shell/modals/VLModalManager.h"

#include <cmath>

namespace
{
// hasFileExtension takes a list separated by semicolons and ignores case, so "KICK.WAV" matches.
const char* const audioFileExtensions = "wav;aif;aiff";
constexpr int highestValue = 127;

/** A key or velocity attribute as the table and the mapper show it: note attributes may
    be note names ("C3"); anything unreadable gives the default, and every value is kept
    within 0..127. Nothing is written back. */
int readRangeValue (const juce::ValueTree& sample, const juce::Identifier& attribute, int defaultValue, bool isNote)
{
    const auto& value = sample[attribute];

    // An attribute that was never set is void and takes the default without being parsed.
    if (value.isVoid())
        return defaultValue;

    // For a note attribute, "C3" starts with no digit or sign and contains a note letter, so it is
    // read as a note name. "60" is read as a number, and so is "1e9", whose "e" would otherwise
    // look like a note. Velocities skip the note branch altogether.
    double number = 0.0;
    const auto text = value.toString().trim();

    // Written numbers ("1e9" too) are numbers; other text may be a note name.
    if (value.isString() && ! juce::String ("0123456789+-.").containsChar (text[0]) && isNote
        && text.containsAnyOf ("abcdefgABCDEFG"))
        number = (double) parseNoteName (text);
    else
        number = value.isString() ? parseNumber (text) : (double) value;

    // Infinity and NaN cannot be rounded to an integer, so they are caught before the conversion.
    if (! std::isfinite (number))
        return defaultValue;

    // For example, 60.6 becomes 61, -5 becomes 0 and 200 becomes 127.
    return juce::jlimit (0, highestValue, juce::roundToInt (number));
}

juce::String noteText (int note)
{
    // Sharps are used and middle C is octave 3, so 60 reads "C3 (60)" and 61 reads "C#3 (61)".
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3) + " (" + juce::String (note) + ")";
}

juce::String groupNotFoundLine (int groupIndex)
{
    return "Unable to find group with index " + juce::String (groupIndex) + ". This should never happen.";
}
} // namespace

// The undo manager and the file manager are dereferenced for the details pane, so neither may be
// null. The modal manager and the instrument may be: their uses here test for it.
VLSampleEditorSampleListBox::VLSampleEditorSampleListBox (VLModalManager* modalManagerToUse, juce::AudioFormatManager& formatManager,
                                                          VLInstrument* instrumentToUse, juce::UndoManager* undoManagerToUse,
                                                          VLFileManager* fileManagerToUse, juce::MidiKeyboardState& keyboardState)
    : details (formatManager, *undoManagerToUse, *fileManagerToUse),
      mapperBox (keyboardState, undoManagerToUse),
      modalManager (modalManagerToUse),
      fileManager (fileManagerToUse),
      instrument (instrumentToUse),
      undoManager (undoManagerToUse)
{
    // Fractions of the height below the menu bar: the view prefers 60 percent and the details 40,
    // and each keeps at least a fifth.
    layout.setItemLayout (0, -0.2, -0.8, -0.6);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.2, -0.8, -0.4);

    menuBar.addListener (this);
    addAndMakeVisible (menuBar);

    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setOutlineThickness (1);
    table.setMultipleSelectionEnabled (true);
    auto& header = table.getHeader();
    header.addColumn ("Path", pathColumn, 200, 50, 400);
    header.addColumn ("Root Note", rootNoteColumn, 80, 60, 100);
    header.addColumn ("Lo Note", loNoteColumn, 80, 60, 100);
    header.addColumn ("Hi Note", hiNoteColumn, 80, 60, 100);
    header.addColumn ("Lo Vel", loVelColumn, 50, 50, 100);
    header.addColumn ("Hi Vel", hiVelColumn, 50, 50, 100);
    // Shown as sorted by path; the rows keep the tree's order.
    header.setSortColumnId (pathColumn, true);

    // From here on the stage asks this pane for its regions, which come from the same list as the
    // table's rows.
    getStage().setDataSource (this);

    // Added hidden, while the mapper is added visible; viewModeChanged swaps the two.
    addChildComponent (table);
    addAndMakeVisible (mapperBox);
    addAndMakeVisible (resizerBar);
    addAndMakeVisible (details);

    // A click on the mapper, which takes no focus itself, brings the keys here.
    setWantsKeyboardFocus (true);
}

// Tree callbacks end first and the flag turns away work already posted. The stage and the table
// then lose their pointers to this pane, as both are members and are destroyed after this body.
VLSampleEditorSampleListBox::~VLSampleEditorSampleListBox()
{
    menuBar.removeListener (this);
    groupsSection.stop();
    beingDestroyed = true;
    getStage().setDataSource (nullptr);
    table.setModel (nullptr);
}

//==============================================================================
juce::ValueTree VLSampleEditorSampleListBox::getGroupsSection() const
{
    return groupsSection.getSection();
}

juce::ValueTree VLSampleEditorSampleListBox::findGroup (int groupIndex) const
{
    return getChildOfTypeAtIndex (getGroupsSection(), VLIds::group, groupIndex);
}

void VLSampleEditorSampleListBox::refreshSamples()
{
    // A preset load gives the instrument a new section; from now on that one is heard.
    groupsSection.follow();
    ++numRefreshes;
    samples.clearQuick();

    // The flat order is the order of the selected groups, then of the samples in each. With group
    // 0 holding two samples and group 2 holding three, positions 0 and 1 belong to group 0 and 2
    // to 4 to group 2. getSelectedSampleTrees walks the tree in the same order and has to stay in
    // step.
    for (const auto groupIndex : selectedGroups)
    {
        const auto group = findGroup (groupIndex);

        if (! group.isValid())
        {
            // A stale index costs its own group's samples; the remaining groups are still listed.
            VLLogger::getInstance()->logError (groupNotFoundLine (groupIndex));
            continue;
        }

        for (auto child : group)
        {
            if (! child.hasType (VLIds::sample))
                continue;

            // Written without the undo manager, so this bookkeeping adds no undo step. A property
            // set to the value it already has raises no callback, so repeated refreshes stay
            // quiet.
            child.setProperty (VLIds::_groupIndex, groupIndex, nullptr);
            samples.add (child);
        }
    }

    // Both views are renewed once the list is complete, the hidden one too, so switching views
    // needs no rebuild.
    table.updateContent();
    getStage().rebuildRegions();
}

void VLSampleEditorSampleListBox::clearBothSelections()
{
    // Both views are cleared whichever is on show, as either could hold indexes that no longer
    // fit.
    table.deselectAllRows();

    if (! getStage().selection.isEmpty())
        getStage().setSelection ({}, true);
}

void VLSampleEditorSampleListBox::setSelectedGroups (const juce::Array<int>& groups)
{
    // Cleared while the old list is still in place, because the selected positions mean nothing in
    // the new one. Setting the same groups again keeps the selection.
    if (groups != selectedGroups)
        clearBothSelections();

    selectedGroups = groups;
    refreshSamples();
    repaint();
}

juce::Array<int> VLSampleEditorSampleListBox::getSelectedSampleIndexes() const
{
    // Outside the table view the mapper's selection counts, in the order the stage keeps it.
    if (viewMode != VLSampleEditorMenuBar::tableView)
        return mapperBox.mapper.stage.selection;

    juce::Array<int> indexes;
    const auto rows = table.getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        indexes.add (rows[i]);

    return indexes;
}

juce::Array<juce::ValueTree> VLSampleEditorSampleListBox::getSelectedSampleTrees() const
{
    const auto indexes = getSelectedSampleIndexes();
    juce::Array<juce::ValueTree> trees;
    int row = 0;

    for (const auto groupIndex : selectedGroups)
    {
        // A group that no longer exists gives an invalid tree, which has no children to walk.
        for (const auto& child : findGroup (groupIndex))
        {
            if (! child.hasType (VLIds::sample))
                continue;

            // The result follows the tree's order, whatever order the samples were selected in.
            if (indexes.contains (row))
                trees.add (child);

            ++row;
        }
    }

    return trees;
}

// Copies the selection from the view on show to everything that depends on it. The callbacks of
// both views come here only while their own view is on show, so filling the hidden view does not
// start a second round.
void VLSampleEditorSampleListBox::syncSelection()
{
    const auto indexes = getSelectedSampleIndexes();
    auto& stage = getStage();

    if (viewMode == VLSampleEditorMenuBar::tableView)
    {
        stage.setSelection (indexes, false);
    }
    else
    {
        // Ranges exclude their end, so index 4 becomes 4 to 5. Selected rows 1, 2 and 5 end up as
        // the two ranges 1 to 3 and 5 to 6.
        juce::SparseSet<int> rows;

        for (const auto index : indexes)
            rows.addRange ({ index, index + 1 });

        table.setSelectedRows (rows, juce::dontSendNotification);
    }

    juce::Array<juce::ValueTree> trees;

    // An index beyond the list is dropped, as a selection can outlast the samples it was made on.
    for (const auto index : indexes)
        if (juce::isPositiveAndBelow (index, samples.size()))
            trees.add (samples.getReference (index));

    if (trees.isEmpty())
    {
        details.clearSamples();
        mapperBox.regionBar.clearSamples();
        mapperBox.selectedTrees.clear();
        mapperBox.updateRootKeyMarks();
    }
    else
    {
        // With several samples selected, the sound handed to the details pane is the one found for
        // the first; without an instrument it is null.
        const auto sound = instrument != nullptr ? instrument->findSamplerSound (trees.getFirst()) : nullptr;
        details.setSamples (trees, sound);
        mapperBox.selectedTrees = trees;
        mapperBox.regionBar.setSamples (trees);
        mapperBox.updateRootKeyMarks();
    }

    // Counts the samples actually found, which can be fewer than the indexes.
    menuBar.setNumSelected (trees.size());
}

//==============================================================================
void VLSampleEditorSampleListBox::copySelectedSamples()
{
    // A ValueTree shares its node by reference count, so a copied sample can still be pasted after
    // it is deleted. Copying with nothing selected empties the clipboard.
    clipboard = getSelectedSampleTrees();
    menuBar.setNumCopied (clipboard.size());
}

int VLSampleEditorSampleListBox::getFirstSelectedIndex() const
{
    // The table gives -1 when no row is selected, and the mapper branch returns the same value for
    // an empty selection.
    if (viewMode == VLSampleEditorMenuBar::tableView)
        return table.getSelectedRow (0);

    const auto& selection = mapperBox.mapper.stage.selection;
    return selection.isEmpty() ? -1 : selection.getFirst();
}

void VLSampleEditorSampleListBox::pasteSamples()
{
    if (selectedGroups.isEmpty())
        return;

    // Pasting goes to the last selected group, whereas adding and dropping use the first.
    const auto targetIndex = selectedGroups.getLast();
    auto target = findGroup (targetIndex);

    if (! target.isValid())
    {
        VLLogger::getInstance()->logError (groupNotFoundLine (targetIndex));
        return;
    }

    // Read before the loop, because each added copy changes the list and may move the selection.
    const auto anchor = getFirstSelectedIndex();
    // The clipboard holds live trees: the copies are taken now, edits made since included.
    const auto sources = clipboard;

    for (int i = 0; i < sources.size(); ++i)
    {
        juce::ValueTree copy (VLIds::sample);
        // The copy is filled outside the tree and needs no undo record. It brings along the
        // source's _groupIndex, which refreshSamples overwrites once the copy is listed.
        copy.copyPropertiesAndChildrenFrom (sources.getReference (i), nullptr);

        // With one group selected, a position in the flat list is also a position among that
        // group's samples. In a list of ten with sample 2 selected, three copies go to 2, 3 and 4
        // and push the selected one down. With several groups or no selection, -1 appends.
        const auto position = (selectedGroups.size() == 1 && anchor != -1) ? juce::jmin (samples.size() - 1, anchor + i) : -1;
        target.addChild (copy, position, undoManager);
    }
}

juce::String VLSampleEditorSampleListBox::getDeleteQuestion (int numSamples)
{
    return juce::String ("Are you sure you want to delete\n ")
           + (numSamples == 1 ? juce::String ("this sample") : "these " + juce::String (numSamples) + " samples") + "?";
}

void VLSampleEditorSampleListBox::deleteKeyPressed (int)
{
    // Taken before the question is shown, so the answer applies to these samples even if the
    // selection changes meanwhile.
    const auto trees = getSelectedSampleTrees();

    if (trees.isEmpty() || modalManager == nullptr)
        return;

    const juce::Component::SafePointer<VLSampleEditorSampleListBox> safeThis (this);
    // Later samples move up after the removal, so the old positions would select the wrong ones;
    // both views are cleared.
    VLListTreeRemoval::askToRemove (*modalManager, getDeleteQuestion (trees.size()), trees, undoManager,
                                    [safeThis] { return safeThis != nullptr && ! safeThis->beingDestroyed; },
                                    [safeThis] { safeThis->clearBothSelections(); });
}

//==============================================================================
int VLSampleEditorSampleListBox::getNumRows()
{
    return samples.size();
}

juce::String VLSampleEditorSampleListBox::getCellText (int row, int columnId) const
{
    // Views may ask with a position from before a rebuild, so an unknown row gives empty text.
    if (! juce::isPositiveAndBelow (row, samples.size()))
        return {};

    const auto& sample = samples.getReference (row);

    switch (columnId)
    {
        case pathColumn:
            // The number is the row in the flat list, not the sample's place in its group.
            return sample.hasProperty (VLIds::path) ? sample[VLIds::path].toString() : "Sample " + juce::String (row);
        case rootNoteColumn:
            // A missing root note shows "--", whereas missing limits show the full range they
            // stand for: "C-2 (0)" to "G8 (127)" for keys, 0 to 127 for velocities.
            return sample.hasProperty (VLIds::rootNote) ? noteText (readRangeValue (sample, VLIds::rootNote, 0, true)) : "--";
        case loNoteColumn:
            return noteText (readRangeValue (sample, VLIds::loNote, 0, true));
        case hiNoteColumn:
            return noteText (readRangeValue (sample, VLIds::hiNote, highestValue, true));
        case loVelColumn:
            return juce::String (readRangeValue (sample, VLIds::loVel, 0, false));
        case hiVelColumn:
            return juce::String (readRangeValue (sample, VLIds::hiVel, highestValue, false));
        default:
            return {};
    }
}

void VLSampleEditorSampleListBox::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    VLListRowPainting::paintRowBackground (g, getLookAndFeel(), row, selected);
}

void VLSampleEditorSampleListBox::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    // Rows past the end of the list are left without text and column rule.
    if (row < samples.size())
        VLListRowPainting::paintTextCell (g, getLookAndFeel(), getCellText (row, columnId), width, height, selected);
}

void VLSampleEditorSampleListBox::backgroundClicked (const juce::MouseEvent&)
{
    clearBothSelections();
}

void VLSampleEditorSampleListBox::selectedRowsChanged (int)
{
    // In the mapper view the table's rows are just a copy, so a change there must not be taken for
    // a user's choice.
    if (viewMode == VLSampleEditorMenuBar::tableView)
        syncSelection();
}

//==============================================================================
void VLSampleEditorSampleListBox::resized()
{
    menuBar.setBounds (0, 0, getWidth(), menuBarHeight);

    // Only the view on show is placed, and the other keeps its old bounds until viewModeChanged
    // lays out again. The cast gives both branches of the choice a common pointer type.
    juce::Component* view = viewMode == VLSampleEditorMenuBar::tableView ? static_cast<juce::Component*> (&table) : &mapperBox;
    juce::Component* items[] = { view, &resizerBar, &details };
    // Stacked from top to bottom, each as wide as the pane.
    layout.layOutComponents (items, 3, 0, menuBarHeight, getWidth(), getHeight() - menuBarHeight, true, true);
}

bool VLSampleEditorSampleListBox::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
    {
        deleteKeyPressed (getFirstSelectedIndex());
        // The key counts as used even when nothing was selected, so it does not travel on to a
        // parent component.
        return true;
    }

    // The command modifier is Cmd on macOS and Ctrl elsewhere.
    if (key == juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0))
    {
        copySelectedSamples();
        return true;
    }

    if (key == juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0))
    {
        pasteSamples();
        return true;
    }

    return false;
}

//==============================================================================
void VLSampleEditorSampleListBox::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! tree.hasType (VLIds::sample))
        return;

    // The details pane and the region bar hear their own samples; here only what shows them.
    poster.run ([tree, property] (VLSampleEditorSampleListBox& pane)
                {
                    // The captured tree keeps its node alive, but the pane may be partly destroyed
                    // by the time this runs.
                    if (pane.beingDestroyed)
                        return;

                    // Done before the lookup, so the marks are renewed whether or not the sample
                    // is in the list.
                    if (property == VLIds::rootNote)
                        pane.mapperBox.updateRootKeyMarks();

                    // A sample of an unselected group gives -1, which fails both range checks
                    // below, so no row or region is redrawn.
                    const auto index = pane.samples.indexOf (tree);

                    if (pane.viewMode == VLSampleEditorMenuBar::tableView)
                    {
                        if (juce::isPositiveAndBelow (index, pane.table.getNumRows()))
                            pane.table.repaintRow (index);
                    }
                    else if (juce::isPositiveAndBelow (index, pane.getStage().regions.size()))
                    {
                        pane.mapperBox.repositionRegion (index);
                    }
                });
}

// One child more or less shifts the position of every sample after it, so the whole list is
// rebuilt instead of patched. Groups that come or go arrive here as well and can change which
// group an index means.
void VLSampleEditorSampleListBox::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    poster.run ([] (VLSampleEditorSampleListBox& pane)
                {
                    if (! pane.beingDestroyed)
                        pane.refreshSamples();
                });
}

void VLSampleEditorSampleListBox::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    valueTreeChildAdded (parent, child);
}

//==============================================================================
void VLSampleEditorSampleListBox::menuItemChosen (VLSampleEditorMenuBar*, int, int itemId)
{
    switch (itemId)
    {
        case VLSampleEditorMenuBar::addItemId:
        {
            if (selectedGroups.isEmpty())
                return;

            if (auto group = findGroup (selectedGroups.getFirst()); group.isValid())
            {
                juce::ValueTree sample (VLIds::sample);
                // The sample is prepared outside the tree, so the append is its single undoable
                // step. It has no path yet, and the table therefore shows "Sample" and its row
                // number.
                sample.setProperty (VLIds::name, "New Sample", nullptr);
                group.appendChild (sample, undoManager);
            }

            break;
        }
        case VLSampleEditorMenuBar::deleteItemId:
            deleteKeyPressed (getFirstSelectedIndex());
            break;
        case VLSampleEditorMenuBar::copyItemId:
            copySelectedSamples();
            break;
        case VLSampleEditorMenuBar::pasteItemId:
            pasteSamples();
            break;
        case VLSampleEditorMenuBar::selectAllItemId:
        {
            juce::Array<int> all;

            // The regions match the flat list one to one, so this also gives the full set of
            // positions while the table is on show.
            for (int i = 0; i < getStage().regions.size(); ++i)
                all.add (i);

            getStage().setSelection (all, true);

            // The table view's own rows follow too, so the details and the count do.
            if (viewMode == VLSampleEditorMenuBar::tableView && ! samples.isEmpty())
                table.selectRangeOfRows (0, samples.size() - 1, true);

            break;
        }
        default:
            break;
    }
}

void VLSampleEditorSampleListBox::viewModeChanged (VLSampleEditorMenuBar*, int newViewMode)
{
    if (newViewMode == viewMode)
        return;

    // Set before the rest, because resized reads it to choose which view to place. The selection
    // needs no transfer, as syncSelection has kept the hidden view in step.
    viewMode = newViewMode;
    table.setVisible (viewMode == VLSampleEditorMenuBar::tableView);
    mapperBox.setVisible (viewMode == VLSampleEditorMenuBar::mapperView);
    resized();
}

//==============================================================================
bool VLSampleEditorSampleListBox::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One audio file is enough to accept a drag; filesDropped leaves out the others.
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension (audioFileExtensions))
            return true;

    return false;
}

void VLSampleEditorSampleListBox::filesDropped (const juce::StringArray& files, int, int)
{
    if (selectedGroups.isEmpty())
        return;

    auto group = findGroup (selectedGroups.getFirst());

    if (! group.isValid())
        return;

    // The group's engine object starts loading each sample as it is added.
    for (const auto& path : files)
    {
        const juce::File file (path);

        if (! file.hasFileExtension (audioFileExtensions))
            continue;

        juce::ValueTree sample (VLIds::sample);
        // The path is set before the sample joins the tree, so whoever hears the addition already
        // finds it.
        sample.setProperty (VLIds::path, file.getFullPathName(), nullptr);
        group.appendChild (sample, undoManager);
    }
}

//==============================================================================
int VLSampleEditorSampleListBox::getNumRegions()
{
    return samples.size();
}

VLSampleEditorSampleMapperStage::Region VLSampleEditorSampleListBox::getRegion (int index)
{
    VLSampleEditorSampleMapperStage::Region region;

    // An unknown index gives a default region instead of reading past the list.
    if (! juce::isPositiveAndBelow (index, samples.size()))
        return region;

    const auto& sample = samples.getReference (index);

    // juce::File expects an absolute path, so a relative one is placed under the working directory
    // first; an absolute one passes through unchanged. Either way just the name is used:
    // "drums/Kick.wav" gives "Kick".
    if (sample.hasProperty (VLIds::path))
        region.name = juce::File::getCurrentWorkingDirectory().getChildFile (sample[VLIds::path].toString()).getFileNameWithoutExtension();

    region.loNote = readRangeValue (sample, VLIds::loNote, 0, true);
    // The upper limit is raised to the lower one if needed: a low note of 60 with a high note of
    // 40 gives 60 to 60. The region is thus never inverted, and the tree keeps its stored values.
    region.hiNote = juce::jmax (region.loNote, readRangeValue (sample, VLIds::hiNote, highestValue, true));
    region.loVel = readRangeValue (sample, VLIds::loVel, 0, false);
    region.hiVel = juce::jmax (region.loVel, readRangeValue (sample, VLIds::hiVel, highestValue, false));
    return region;
}

void VLSampleEditorSampleListBox::setRegion (int index, const VLSampleEditorSampleMapperStage::Region& region)
{
    if (! juce::isPositiveAndBelow (index, samples.size()))
        return;

    // Starts its own undo step, so one undo restores all four limits and leaves the edits before
    // it alone.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("Resize sample");

    // The copy refers to the same node as the list's entry, so these writes reach the preset. Each
    // limit that really changes then returns through valueTreePropertyChanged, which repositions
    // the region or repaints the row.
    auto sample = samples.getReference (index);
    sample.setProperty (VLIds::loNote, region.loNote, undoManager);
    sample.setProperty (VLIds::hiNote, region.hiNote, undoManager);
    sample.setProperty (VLIds::loVel, region.loVel, undoManager);
    sample.setProperty (VLIds::hiVel, region.hiVel, undoManager);
}

void VLSampleEditorSampleListBox::selectionChanged (int)
{
    // The counterpart of selectedRowsChanged: in the table view the stage merely mirrors the rows.
    if (viewMode == VLSampleEditorMenuBar::mapperView)
        syncSelection();
}
