// The preset editor's sample pane over a loaded preset: row texts, the listed groups,
// the two selections kept equal, copy and paste, delete, drops, the mapper's data and
// tree changes from any thread.

#include "ui/sampleeditor/lists/VLSampleEditorSampleListBox.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLListWithOverlay.h"
#include "VLUITestSupport.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Runs the sample pane over a small loaded preset and checks the tree, the list, the mapper and
// the menu bar against each other. Choosing groups fills one list of samples, which the table
// shows as rows and the mapper as regions, both by the same index. A test selects in whichever
// view is visible, then edits through menu ids, keys, drops or the mouse. Edits go to the
// instrument's tree, whose changes bring the list up to date, at once on the message thread and by
// a posted message from other threads.
constexpr int addSample = 1, deleteSamples = 2, copySamples = 3, pasteSamples = 4, selectAll = 5;
constexpr int mapperView = VLSampleEditorMenuBar::mapperView, tableView = VLSampleEditorMenuBar::tableView;


// The pane is declared last and so destroyed before the processor, formats and overlay it was
// built with. New members it depends on belong above it.
class VLSampleEditorSampleListBoxTest : public ::testing::Test
{
protected:
    VLSampleEditorSampleListBoxTest()
    {
        formats.registerBasicFormats();
        // Seven samples in groups of 4, 2 and 1; several tests rely on these totals. k0 has all
        // its attributes, k2 has just a note range, and the rest have a name alone, so they show
        // the defaults.
        load ("<Vellichordium><groups>"
              "<group name=\"Keys\"><sample name=\"k0\" path=\"keys/c3.wav\" rootNote=\"60\" loNote=\"48\" hiNote=\"71\" loVel=\"1\" hiVel=\"90\"/>"
              "<sample name=\"k1\"/><sample name=\"k2\" loNote=\"72\" hiNote=\"84\"/><sample name=\"k3\"/></group>"
              "<group name=\"Pads\"><sample name=\"p0\"/><sample name=\"p1\"/></group>"
              "<group name=\"Bells\"><sample name=\"b0\"/></group>"
              "</groups></Vellichordium>");
        pane = std::make_unique<VLSampleEditorSampleListBox> (&overlay, formats, &processor.instrument, &processor.undoManager,
                                                              &processor.fileManager, processor.keyboardState);
        // The clicks at fixed points further down are chosen for this size.
        pane->setSize (900, 600);
    }

    ~VLSampleEditorSampleListBoxTest() override
    {
        // The pane goes while the objects it refers to still exist; the pump then clears queued
        // messages before the next test.
        pane.reset();
        vltest::pumpMessagesFor (10);
    }

    void load (const juce::String& xml)
    {
        processor.instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (xml));
        // An undo in a test must not reach back past the load into an earlier preset.
        processor.undoManager.clearUndoHistory();
    }

    // An index past the end gives an invalid tree, for which namesIn returns an empty list.
    juce::ValueTree group (int index)                { return processor.instrument.groupsTree.getChild (index); }

    juce::StringArray namesIn (int groupIndex)
    {
        juce::StringArray names;

        for (const auto& child : group (groupIndex))
            names.add (child[VLIds::name].toString());

        return names;
    }

    juce::StringArray listedNames()
    {
        juce::StringArray names;

        // Reads the pane's list, where namesIn reads the tree. Comparing the two shows whether the
        // pane has followed an edit.
        for (const auto& sample : pane->getSamples())
            names.add (sample[VLIds::name].toString());

        return names;
    }

    // The ASSERT in here ends this helper alone and not the calling test, though the failure is
    // still reported.
    void showView (int viewMode)
    {
        // triggerClick() only posts the click, so the view changes during the pump that follows.
        auto& bar = pane->menuBar;
        (viewMode == tableView ? bar.tableViewButton : bar.mapperViewButton).triggerClick();
        vltest::pumpMessagesFor (5);
        ASSERT_EQ (pane->getViewMode(), viewMode);
    }

    /** Selects these rows as a user does in the visible view. */
    void select (juce::Array<int> rows)
    {
        // The selection has to start in the visible view, because that is the side the other one
        // follows.
        if (pane->getViewMode() == tableView)
        {
            juce::SparseSet<int> set;

            // Ranges are half open, so row 3 goes in as 3 to 4. The set sorts its values, so the
            // table forgets the order of the rows given, while the stage keeps it.
            for (auto row : rows)
                set.addRange ({ row, row + 1 });

            pane->table.setSelectedRows (set);
        }
        else
        {
            pane->getStage().setSelection (rows, true);
        }
    }

    juce::Array<int> tableRows()
    {
        juce::Array<int> rows;
        // The set yields its rows in ascending order, whatever order they were selected in.
        const auto set = pane->table.getSelectedRows();

        for (int i = 0; i < set.size(); ++i)
            rows.add (set[i]);

        return rows;
    }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    VLAudioProcessor processor;
    juce::AudioFormatManager formats;
    VLModalManager overlay;
    std::unique_ptr<VLSampleEditorSampleListBox> pane;
};
} // namespace

TEST_F (VLSampleEditorSampleListBoxTest, rowsShowThePathNotesAndVelocitiesWithTheirDefaults)
{
    pane->setSelectedGroups ({ 0 });
    ASSERT_EQ (pane->table.getNumRows(), 4);

    // Row 0 is k0 with all its values; row 3 is k3 with none, so its path falls back to the row
    // number, its root note to dashes and its ranges to 0 to 127. Octaves count from -2: 60 / 12 -
    // 2 = 3 gives C3, and 127 is 10 octaves and 7 semitones, so G8. Row 4, row -1 and column 7
    // don't exist and stay empty.
    const std::tuple<int, int, const char*> cells[] {
        { 0, 1, "keys/c3.wav" }, { 0, 2, "C3 (60)" }, { 0, 3, "C2 (48)" }, { 0, 4, "B3 (71)" }, { 0, 5, "1" }, { 0, 6, "90" },
        { 3, 1, "Sample 3" },    { 3, 2, "--" },      { 3, 3, "C-2 (0)" }, { 3, 4, "G8 (127)" }, { 3, 5, "0" }, { 3, 6, "127" },
        { 4, 1, "" },            { -1, 2, "" },       { 0, 7, "" }
    };

    for (const auto& [row, column, text] : cells)
        EXPECT_EQ (pane->getCellText (row, column), text) << row << "/" << column;

    auto& header = pane->table.getHeader();
    const std::tuple<int, const char*, int> columns[] { { 1, "Path", 200 },   { 2, "Root Note", 80 }, { 3, "Lo Note", 80 },
                                                        { 4, "Hi Note", 80 }, { 5, "Lo Vel", 50 },    { 6, "Hi Vel", 50 } };
    ASSERT_EQ (header.getNumColumns (true), 6);

    for (const auto& [id, title, width] : columns)
    {
        EXPECT_EQ (header.getColumnName (id), title);
        EXPECT_EQ (header.getColumnWidth (id), width) << title;
    }

    EXPECT_EQ (header.getSortColumnId(), 1);
    EXPECT_TRUE (header.isSortedForwards());
    EXPECT_EQ (pane->menuBar.getMode(), VLSampleEditorMenuBar::sampleMode);
}

TEST_F (VLSampleEditorSampleListBoxTest, unreadableAndOutOfRangeValuesShowClampedAndNothingIsWritten)
{
    pane->setSelectedGroups ({ 0 });
    auto sample = group (0).getChild (1);
    // "abc" reads as 0, and numbers are clamped to 0 to 127. "1e9" must be read whole, since
    // stopping at the e would give 1. "D3" is a note name, (3 + 2) * 12 + 2 = 62, but means
    // nothing as a velocity and gives 0 there.
    const struct { juce::var value; const char* note; const char* velocity; } cases[] = {
        { "abc", "C-2 (0)", "0" }, { 1.0e9, "G8 (127)", "127" }, { -5, "C-2 (0)", "0" }, { "1e9", "G8 (127)", "127" }, { "D3", "D3 (62)", "0" }
    };

    for (const auto& c : cases)
    {
        // Low and high ends get the same value, so each range shrinks to a single key or velocity.
        for (const auto* attribute : { "rootNote", "loNote", "hiNote", "loVel", "hiVel" })
            sample.setProperty (attribute, c.value, nullptr);

        const auto shownValue = c.value.toString();
        EXPECT_EQ (pane->getCellText (1, 2), c.note) << shownValue;
        EXPECT_EQ (pane->getCellText (1, 3), c.note) << shownValue;
        EXPECT_EQ (pane->getCellText (1, 5), c.velocity) << shownValue;

        const auto region = pane->getRegion (1);
        // The mapper draws from this region, so its low ends must stay within 0 to 127 and its
        // high ends must not fall below them, whatever the tree holds.
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (region.loNote, 127) && region.hiNote >= region.loNote) << shownValue;
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (region.loVel, 127) && region.hiVel >= region.loVel) << shownValue;
        // Clamping is for display alone: the tree keeps the raw value.
        EXPECT_EQ (sample[VLIds::loNote], c.value) << "nothing written back";
    }
}

TEST_F (VLSampleEditorSampleListBoxTest, selectedGroupsAreListedInTheirOrderAndAMissingGroupIsLoggedAndSkipped)
{
    pane->setSelectedGroups ({ 0, 2 });
    EXPECT_EQ (listedNames(), (juce::StringArray { "k0", "k1", "k2", "k3", "b0" }));
    // b0 carries its group's index in the section, 2, and not the group's place among the selected
    // ones, which is 1.
    EXPECT_EQ (pane->getSamples()[4][VLIds::_groupIndex], juce::var (2));
    // b0 has no path, so its text is made from its row in the whole list, not from its position
    // within Bells.
    EXPECT_EQ (pane->getCellText (4, 1), "Sample 4") << "row numbers run on";
    EXPECT_EQ (pane->getStage().regions.size(), 5);

    // Captures from here on, so the count covers the one call with the missing group.
    vltest::LogCapture log;
    pane->setSelectedGroups ({ 1, 7 });
    EXPECT_EQ (listedNames(), (juce::StringArray { "p0", "p1" }));
    EXPECT_EQ (log.count ("Unable to find group with index 7. This should never happen."), 1);

    // The same groups keep both selections; other groups empty them first.
    select ({ 1 });
    pane->setSelectedGroups ({ 1, 7 });
    // Setting an unchanged choice of groups must not disturb the user's selection.
    EXPECT_EQ (pane->getStage().selection, juce::Array<int> { 1 });
    EXPECT_EQ (tableRows(), juce::Array<int> { 1 });

    pane->setSelectedGroups ({ 0 });
    // Row numbers mean other samples once the groups change, so a kept selection would point at
    // the wrong ones.
    EXPECT_TRUE (pane->getStage().selection.isEmpty());
    EXPECT_TRUE (tableRows().isEmpty());
    EXPECT_EQ (pane->menuBar.getNumSelected(), 0);

    pane->setSelectedGroups ({});
    EXPECT_EQ (pane->table.getNumRows(), 0);
}

TEST_F (VLSampleEditorSampleListBoxTest, aPresetWithoutAGroupsSectionListsNothingAndAcceptsNoEdits)
{
    load ("<Vellichordium/>");
    pane->setSelectedGroups ({ 0 });
    EXPECT_EQ (pane->table.getNumRows(), 0);

    // Each menu command, and 0 for a dismissed menu, must cope with having no group to act on.
    for (const auto itemId : { addSample, pasteSamples, deleteSamples, selectAll, 0 })
        pane->menuItemChosen (&pane->menuBar, 1, itemId);

    pane->filesDropped ({ "/tmp/drop.wav" }, 0, 0);
    EXPECT_EQ (pane->table.getNumRows(), 0);
    EXPECT_EQ (vltest::shownQuestion (overlay), nullptr);
}

TEST_F (VLSampleEditorSampleListBoxTest, theTwoSelectionsStayEqualInBothDirections)
{
    // Six rows: k0 to k3 at 0 to 3, p0 and p1 at 4 and 5.
    pane->setSelectedGroups ({ 0, 1 });

    // Mapper view (the first one): the table follows without telling its model.
    select ({ 4, 1, 2 });
    EXPECT_EQ (tableRows(), (juce::Array<int> { 1, 2, 4 }));
    // The order of selecting is kept here, while the table sorts. Row 4 came first, so p0 leads
    // the mapper's selected trees below.
    EXPECT_EQ (pane->getSelectedSampleIndexes(), (juce::Array<int> { 4, 1, 2 }));
    EXPECT_EQ (pane->menuBar.getNumSelected(), 3);
    EXPECT_EQ (pane->mapperBox.selectedTrees.getFirst()[VLIds::name].toString(), "p0");
    EXPECT_TRUE (pane->mapperBox.mapper.keyboard.getHighlightedNotes()[48]) << "default root key marked";

    // The trees come in row order 1, 2, 4, so k1 is first even though p0 was selected first.
    const auto trees = pane->getSelectedSampleTrees();
    ASSERT_EQ (trees.size(), 3);
    EXPECT_EQ (trees[0][VLIds::name].toString(), "k1") << "trees in row order";

    // Table view: the mapper follows.
    showView (tableView);
    EXPECT_FALSE (pane->mapperBox.isVisible());
    EXPECT_TRUE (pane->table.isVisible());
    select ({ 0, 3 });
    EXPECT_EQ (pane->getStage().selection, (juce::Array<int> { 0, 3 }));
    // A table selection has no order of its own, so the lowest selected row becomes the current
    // one, and k0's root key gets the mark.
    EXPECT_EQ (pane->getStage().currentIndex, 0);
    EXPECT_TRUE (pane->mapperBox.mapper.keyboard.getHighlightedNotes()[60]) << "k0's root key";
    EXPECT_EQ (pane->menuBar.getNumSelected(), 2);

    // Select All in the table view selects every row too, so the count follows.
    pane->menuItemChosen (&pane->menuBar, 1, selectAll);
    EXPECT_EQ (tableRows(), (juce::Array<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (pane->getStage().selection.size(), 6);
    EXPECT_EQ (pane->menuBar.getNumSelected(), 6);

    // A click below the last row empties both.
    vltest::ListWithOverlay screen (*pane, overlay, 900, 600);
    vltest::ui::saveScreenshot (screen, "sample-editor-samples", "table-view");
    {
        vltest::ui::TestWindow window (screen);
        // The point lies under the six rows, in the table's empty part.
        window.click ({ 300.0f, 300.0f });
    }
    EXPECT_TRUE (tableRows().isEmpty());
    EXPECT_TRUE (pane->getStage().selection.isEmpty());
    EXPECT_EQ (pane->menuBar.getNumSelected(), 0);
    // With no current sample left, the root key mark must go as well.
    EXPECT_FALSE (pane->mapperBox.mapper.keyboard.getHighlightedNotes()[60]);

    showView (mapperView);
    select ({ 0 });
    vltest::ui::saveScreenshot (screen, "sample-editor-samples", "mapper-view");
}

TEST_F (VLSampleEditorSampleListBoxTest, pastesGoAtTheAnchorWithOneGroupAndAfterTheLastGroupWithTwo)
{
    // Group 0 holds k0..k3; the copies are Pads' p0 and p1 and Bells' b0.
    const struct { juce::Array<int> groups; int anchor; int target; juce::StringArray names; } cases[] = {
        { { 0 }, 3, 0, { "k0", "k1", "k2", "p0", "p1", "b0", "k3" } },
        { { 0 }, 0, 0, { "p0", "p1", "b0", "k0", "k1", "k2", "k3" } },
        { { 0 }, -1, 0, { "k0", "k1", "k2", "k3", "p0", "p1", "b0" } },
        { { 0, 2 }, 1, 2, { "b0", "p0", "p1", "b0" } },
    };

    for (const auto& c : cases)
    {
        // Each paste changes the tree, so every case starts from the same preset again.
        load ("<Vellichordium><groups><group><sample name=\"k0\"/><sample name=\"k1\"/><sample name=\"k2\"/><sample name=\"k3\"/></group>"
              "<group><sample name=\"p0\"/><sample name=\"p1\"/></group><group><sample name=\"b0\"/></group></groups></Vellichordium>");
        pane->setSelectedGroups ({ 1, 2 });
        // Groups 1 and 2 list p0, p1 and b0 as rows 0 to 2, so this selects all three.
        select ({ 0, 1, 2 });
        pane->menuItemChosen (&pane->menuBar, 1, copySamples);
        EXPECT_EQ (pane->menuBar.getNumCopied(), 3);

        // Changing groups empties the selection, so a case with anchor -1 pastes with nothing
        // selected.
        pane->setSelectedGroups (c.groups);

        if (c.anchor >= 0)
            select ({ c.anchor });

        pane->menuItemChosen (&pane->menuBar, 1, pasteSamples);
        EXPECT_EQ (namesIn (c.target), c.names) << c.groups.size() << " groups, anchor " << c.anchor;
    }

    // Anchored at the last of six rows: the copies go at 5, 6 and 7, each within the rows
    // listed at that moment, so the anchored row ends up after them.
    load ("<Vellichordium><groups><group><sample name=\"a\"/><sample name=\"b\"/><sample name=\"c\"/><sample name=\"d\"/>"
          "<sample name=\"e\"/><sample name=\"f\"/></group></groups></Vellichordium>");
    pane->setSelectedGroups ({ 0 });
    select ({ 0, 1, 2 });
    pane->copySelectedSamples();
    select ({ 5 });
    pane->pasteSamples();
    EXPECT_EQ (namesIn (0), (juce::StringArray { "a", "b", "c", "d", "e", "a", "b", "c", "f" }));

    // The clipboard stays: the same samples paste again.
    EXPECT_EQ (pane->getClipboard().size(), 3);
}

TEST_F (VLSampleEditorSampleListBoxTest, aCopiedSampleEditedBeforePastingPastesItsEditedState)
{
    pane->setSelectedGroups ({ 0 });
    select ({ 2 });
    pane->copySelectedSamples();

    // Edits the source after the copy. The paste must show 30, so the clipboard has to refer to
    // the sample itself and not to a snapshot of it.
    group (0).getChild (2).setProperty (VLIds::loNote, 30, nullptr);
    group (0).getChild (2).appendChild (juce::ValueTree ("loop"), nullptr);
    pane->setSelectedGroups ({ 2 });
    pane->pasteSamples();

    // Nothing was selected in group 2, so the copy was appended after b0 and is child 1.
    const auto pasted = group (2).getChild (1);
    EXPECT_EQ (pasted[VLIds::name].toString(), "k2");
    EXPECT_EQ ((int) pasted[VLIds::loNote], 30);
    ASSERT_EQ (pasted.getNumChildren(), 1);
    // Comparing ValueTrees asks whether both handles share the same data, not whether the contents
    // match.
    EXPECT_FALSE (pasted.getChild (0) == group (0).getChild (2).getChild (0)) << "children copied, not shared";

    // With no group, or a group index that no longer exists, nothing is pasted.
    vltest::LogCapture log;
    pane->setSelectedGroups ({});
    pane->pasteSamples();
    pane->setSelectedGroups ({ 2 });
    // Removing the group directly leaves the pane holding index 2. The refresh this causes logs
    // the first message and the paste after it logs the second.
    processor.instrument.groupsTree.removeChild (2, nullptr);
    pane->pasteSamples();
    EXPECT_EQ (log.count ("Unable to find group with index 2. This should never happen."), 2) << "listing and pasting";
    // Keys still has 4 samples and Pads 2, so the failed pastes went nowhere else.
    EXPECT_EQ (namesIn (0).size() + namesIn (1).size(), 6);
}

TEST_F (VLSampleEditorSampleListBoxTest, copyPasteAndDeleteKeysWorkInBothViews)
{
    const juce::KeyPress copyKey ('c', juce::ModifierKeys::commandModifier, 0), pasteKey ('v', juce::ModifierKeys::commandModifier, 0);

    for (const auto view : { mapperView, tableView })
    {
        load ("<Vellichordium><groups><group><sample name=\"a\"/><sample name=\"b\"/><sample name=\"c\"/></group></groups></Vellichordium>");
        showView (view);
        pane->setSelectedGroups ({ 0 });
        select ({ 0, 2 });

        EXPECT_TRUE (pane->keyPressed (copyKey)) << view;
        EXPECT_EQ (pane->menuBar.getNumCopied(), 2) << view;
        EXPECT_TRUE (pane->keyPressed (pasteKey)) << view;
        // The copies of a and c go in before the first selected row, 0, ahead of the original a.
        EXPECT_EQ (namesIn (0), (juce::StringArray { "a", "c", "a", "b", "c" })) << view;
        // An unused key must be reported as not handled, so that it can go on to other components.
        EXPECT_FALSE (pane->keyPressed (juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0))) << view;

        // Delete asks about every selected sample; "Yes" removes them all.
        pane->setSelectedGroups ({});
        pane->setSelectedGroups ({ 0 });
        select ({ 1, 2, 3 });
        EXPECT_TRUE (pane->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey))) << view;
        auto* question = vltest::shownQuestion (overlay);
        ASSERT_NE (question, nullptr) << view;
        EXPECT_EQ (question->questionLabel.getText(), "Are you sure you want to delete\n these 3 samples?");
        EXPECT_EQ (question->getWidth(), 300);
        EXPECT_EQ (question->getHeight(), 110);
        question->firstButton.triggerClick();
        vltest::pumpMessagesFor (20);

        // From a, c, a, b, c the rows 1, 2 and 3 go, leaving the first and the last.
        EXPECT_EQ (namesIn (0), (juce::StringArray { "a", "c" })) << view;
        EXPECT_TRUE (pane->getStage().selection.isEmpty()) << view;
        EXPECT_TRUE (tableRows().isEmpty()) << view;
        EXPECT_TRUE (overlay.getShownModals().empty()) << view;
    }
}

TEST_F (VLSampleEditorSampleListBoxTest, keysTypedAfterAClickInEitherViewReachThePane)
{
    // k1 and k3 cover every key unless told otherwise, over k2's rectangle.
    for (const auto& [child, key] : { std::pair { 1, 10 }, std::pair { 3, 20 } })
    {
        group (0).getChild (child).setProperty (VLIds::loNote, key, nullptr);
        group (0).getChild (child).setProperty (VLIds::hiNote, key, nullptr);
    }

    pane->setSelectedGroups ({ 0 });
    pane->setSize (1900, 700);
    vltest::ListWithOverlay screen (*pane, overlay, 1900, 700);
    vltest::ui::TestWindow window (screen);
    const juce::KeyPress copyKey ('c', juce::ModifierKeys::commandModifier, 0);

    // The mapper: a click on k2's rectangle (keys 72 to 84).
    auto& stage = pane->getStage();
    // The region's centre is in stage coordinates and the click needs screen ones.
    window.click (screen.getLocalPoint (&stage, stage.regions[2]->getBounds().getCentre().toFloat()));
    ASSERT_EQ (stage.selection, juce::Array<int> { 2 });
    // The key goes in through the window and not by calling keyPressed, so it arrives only if the
    // click left the keyboard focus where the pane can get it.
    EXPECT_TRUE (window.pressKey (copyKey));
    EXPECT_EQ (pane->menuBar.getNumCopied(), 1);
    EXPECT_TRUE (window.pressKey (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_NE (vltest::shownQuestion (overlay), nullptr);
    // Answering No keeps the samples and clears the overlay, which would otherwise cover the table
    // clicked next.
    vltest::shownQuestion (overlay)->secondButton.triggerClick();
    vltest::pumpMessagesFor (20);

    // The table: a click on row 1, then copy.
    showView (tableView);
    const auto rowHeight = pane->table.getRowHeight();
    // Header height plus one and a half rows is the middle of row 1. With a 20 pixel header and 20
    // pixel rows that is y = 50, between 40 and 60.
    window.click (screen.getLocalPoint (&pane->table, juce::Point<float> (100.0f, (float) pane->table.getHeader().getHeight()
                                                                                       + 1.5f * (float) rowHeight)));
    ASSERT_EQ (tableRows(), juce::Array<int> { 1 });
    EXPECT_TRUE (window.pressKey (copyKey));
    // The clipboard held k2 from the mapper part, so finding k1 shows that this second copy
    // replaced it.
    EXPECT_EQ (pane->getClipboard().getFirst()[VLIds::name].toString(), "k1");
}

TEST_F (VLSampleEditorSampleListBoxTest, theDeleteQuestionNamesTheCountAndOnlyYesDeletes)
{
    EXPECT_EQ (VLSampleEditorSampleListBox::getDeleteQuestion (1), "Are you sure you want to delete\n this sample?");
    EXPECT_EQ (VLSampleEditorSampleListBox::getDeleteQuestion (2), "Are you sure you want to delete\n these 2 samples?");

    pane->setSelectedGroups ({ 0 });
    // The row argument doesn't stand in for a selection: with no sample selected, no question
    // appears.
    pane->deleteKeyPressed (-1);
    EXPECT_EQ (vltest::shownQuestion (overlay), nullptr) << "nothing selected: no question";

    vltest::ListWithOverlay screen (*pane, overlay, 900, 600);
    vltest::ui::TestWindow window (screen);

    for (const auto* answer : { "No", "outside" })
    {
        select ({ 1 });
        pane->menuItemChosen (&pane->menuBar, 1, deleteSamples);
        auto* question = vltest::shownQuestion (overlay);
        ASSERT_NE (question, nullptr) << answer;
        EXPECT_EQ (question->questionLabel.getText(), VLSampleEditorSampleListBox::getDeleteQuestion (1));

        if (juce::String (answer) == "No")
        {
            vltest::ui::saveScreenshot (screen, "sample-editor-samples", "delete-question");
            window.clickOn (question->secondButton);
        }
        else
        {
            // The point must fall outside the 300 pixel wide question but on the overlay, which
            // covers the whole screen component.
            window.click ({ 5.0f, 5.0f });
        }

        vltest::pumpMessagesFor (20);
        EXPECT_TRUE (overlay.getShownModals().empty()) << answer;
        EXPECT_EQ (namesIn (0).size(), 4) << answer;
    }
}

TEST_F (VLSampleEditorSampleListBoxTest, addSampleAppendsANewSampleToTheFirstSelectedGroup)
{
    // No group has been chosen yet, so there is nowhere to add to and the total stays at seven.
    pane->menuItemChosen (&pane->menuBar, 1, addSample);
    EXPECT_EQ (namesIn (0).size() + namesIn (1).size() + namesIn (2).size(), 7) << "no group selected";

    pane->setSelectedGroups ({ 1, 2 });
    processor.undoManager.beginNewTransaction();
    pane->menuItemChosen (&pane->menuBar, 1, addSample);

    EXPECT_EQ (namesIn (1), (juce::StringArray { "p0", "p1", "New Sample" }));
    const auto added = group (1).getChild (2);
    // No path, notes or velocities are written, so the new sample shows the same defaults as k3.
    EXPECT_EQ (added.getNumProperties(), 2) << "the name and the listed group's index only";
    // The new sample is listed with its group, ahead of b0, and not at the end of the list.
    EXPECT_EQ (listedNames(), (juce::StringArray { "p0", "p1", "New Sample", "b0" }));

    processor.undoManager.undo();
    EXPECT_EQ (namesIn (1), (juce::StringArray { "p0", "p1" }));
    // Undo changes the tree, and the list has to follow without any further call.
    EXPECT_EQ (listedNames(), (juce::StringArray { "p0", "p1", "b0" }));
}

TEST_F (VLSampleEditorSampleListBoxTest, aDropAddsItsAudioFilesToTheFirstSelectedGroupAndStartsLoadingOnce)
{
    // One audio file among the dragged ones is enough, and upper or lower case in the extension
    // makes no difference. These paths need not exist, as interest depends on the names.
    const struct { juce::StringArray files; bool wanted; } interest[] = {
        { { "/a/b.wav" }, true }, { { "/a/b.AIFF" }, true }, { { "/a/b.txt", "/a/c.aif" }, true },
        { { "/a/b.txt" }, false }, { { "/a/b.flac" }, false }, { {}, false }
    };

    for (const auto& c : interest)
        EXPECT_EQ (pane->isInterestedInFileDrag (c.files), c.wanted) << c.files.joinIntoString (",");

    // The two files are named but never written, so the checks below cover what the drop does with
    // paths, not the decoding of audio.
    vltest::ScopedTempFolder folder;
    const auto wav = folder.getFolder().getChildFile ("drop me.wav");
    const auto text = folder.getFolder().getChildFile ("notes.txt");

    // No group selected: nothing, although the drag was wanted.
    pane->filesDropped ({ wav.getFullPathName(), text.getFullPathName() }, 10, 10);
    EXPECT_EQ (namesIn (0).size() + namesIn (1).size() + namesIn (2).size(), 7);

    vltest::LogCapture log;
    // Group 2 is given first and so receives the drop; the order passed in counts, not the lowest
    // index.
    pane->setSelectedGroups ({ 2, 0 });
    pane->filesDropped ({ wav.getFullPathName(), text.getFullPathName() }, 10, 10);

    // b0 plus the wav makes two children; the text file in the same drop is skipped.
    ASSERT_EQ (group (2).getNumChildren(), 2);
    EXPECT_EQ (group (2).getChild (1)[VLIds::path].toString(), wav.getFullPathName());
    EXPECT_EQ (group (0).getNumChildren(), 4);
    EXPECT_EQ (log.count ("Beginning sample load process."), 1);
    // The sampler sound for the dropped sample must already exist here, without any messages being
    // pumped.
    EXPECT_EQ (processor.instrument.getGroups()[2]->findSamplerSound (group (2).getChild (1)) != nullptr, true);
    // Stops the load that the drop started before the temporary folder and the processor are
    // destroyed.
    processor.fileManager.cancelSampleLoading (10000);
}

TEST_F (VLSampleEditorSampleListBoxTest, theMapperReadsRegionsAndEachWrittenRegionIsAResizeStep)
{
    pane->setSelectedGroups ({ 0 });
    EXPECT_EQ (pane->getNumRegions(), 4);

    auto region = pane->getRegion (0);
    // The region is named after the file in the path, without folder or extension, and not after
    // the sample's name k0. k1 has no path, so its region's name is empty.
    EXPECT_EQ (region.name, "c3");
    EXPECT_EQ (std::tie (region.loNote, region.hiNote, region.loVel, region.hiVel), std::make_tuple (48, 71, 1, 90));
    region = pane->getRegion (1);
    EXPECT_EQ (region.name, "");
    EXPECT_EQ (std::tie (region.loNote, region.hiNote, region.loVel, region.hiVel), std::make_tuple (0, 127, 0, 127));
    // An index past the four listed samples gives a region of zeros and not the 0 to 127 defaults.
    region = pane->getRegion (9);
    EXPECT_EQ (std::tie (region.loNote, region.hiNote, region.loVel, region.hiVel), std::make_tuple (0, 0, 0, 0));

    group (0).getChild (3).setProperty (VLIds::loNote, 90, nullptr);
    group (0).getChild (3).setProperty (VLIds::hiNote, 80, nullptr);
    // The stored range runs from 90 down to 80, so the high end is raised to 90.
    EXPECT_EQ (pane->getRegion (3).hiNote, 90) << "never below the low note";

    // A drag over two keys to the right, on the screen.
    group (0).getChild (1).setProperty (VLIds::loNote, 60, nullptr);
    // A one-key range at 60 makes the shifts easy to follow: 61 after the first move, 62 after the
    // second.
    group (0).getChild (1).setProperty (VLIds::hiNote, 60, nullptr);
    processor.undoManager.clearUndoHistory();
    pane->setSize (1900, 700);
    vltest::ui::TestWindow window (*pane);
    auto& stage = pane->getStage();
    const auto at = pane->getLocalPoint (&stage, stage.regions[1]->getBounds().getCentre().toFloat());
    window.mouseDown (at);
    window.mouseDrag (at + juce::Point<float> (stage.getSemitoneWidth(), 0.0f));
    // The offset is measured from the press and not from the last move, so two semitones here mean
    // key 62, not 63.
    window.mouseDrag (at + juce::Point<float> (2.0f * stage.getSemitoneWidth(), 0.0f));
    window.mouseUp (at + juce::Point<float> (2.0f * stage.getSemitoneWidth(), 0.0f));

    EXPECT_EQ ((int) group (0).getChild (1)[VLIds::loNote], 62);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Resize sample");
    // Each move that wrote a new range is its own undo step, so undo goes 62, 61, 60. Releasing at
    // the last position adds no step, which is why nothing is left to undo after two.
    processor.undoManager.undo();
    EXPECT_EQ ((int) group (0).getChild (1)[VLIds::loNote], 61);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Resize sample");
    processor.undoManager.undo();
    EXPECT_EQ ((int) group (0).getChild (1)[VLIds::loNote], 60);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // An index beyond the list is ignored.
    pane->setRegion (9, { "x", 1, 2, 3, 4 });
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (VLSampleEditorSampleListBoxTest, treeChangesOnAnotherThreadAreAnsweredOnTheMessageThreadAndNotAfterDestruction)
{
    pane->setSelectedGroups ({ 0 });
    const auto before = pane->getNumRefreshes();
    auto keys = group (0);

    // The message thread waits in join: the worker's change can only be posted.
    std::thread ([keys]() mutable { keys.appendChild (juce::ValueTree ("unknownChild"), nullptr); }).join();
    EXPECT_EQ (pane->getNumRefreshes(), before);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return pane->getNumRefreshes() == before + 1; }, 3000));

    // A moved range is placed on the message thread.
    auto& stage = pane->getStage();
    const auto placed = stage.regions[2]->getBounds();
    // k2 starts at key 72; moving its low note to 24 has to change its rectangle, which makes the
    // new placement visible in its bounds.
    auto sample = keys.getChild (2);
    std::thread ([sample]() mutable { sample.setProperty (VLIds::loNote, 24, nullptr); }).join();
    // The worker has already changed the tree, but components may be moved on the message thread
    // alone, so the old bounds hold until messages run.
    EXPECT_EQ (stage.regions[2]->getBounds(), placed);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return stage.regions[2]->getBounds() != placed; }, 3000));

    // One posted just before the pane goes is dropped.
    std::thread ([keys]() mutable { keys.appendChild (juce::ValueTree ("unknownChild"), nullptr); }).join();
    // The posted answer is still queued at this point. Running it in the pump below must not touch
    // the destroyed pane.
    pane.reset();
    vltest::pumpMessagesFor (50);
    // Four samples plus the two unknown children: both worker edits reached the tree, the second
    // one too, although no pane answered it.
    EXPECT_EQ (keys.getNumChildren(), 6);
}
