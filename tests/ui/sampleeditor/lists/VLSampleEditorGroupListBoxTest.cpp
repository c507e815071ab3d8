// The preset editor's group table over the instrument's "groups" section: rows, adding,
// the delete question, selection, and tree changes from any thread.

#include "ui/sampleeditor/lists/VLSampleEditorGroupListBox.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLListWithOverlay.h"
#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Drives a real group table, built over a real processor and a dialog overlay, by calling its
// handlers and sending it clicks. A test fills the instrument's groups tree, acts on the table,
// then checks the tree, the selection, the menu bar's counts and the recorded listener events
// against each other. Deleting takes two steps: the request puts a question on the overlay, and
// the answer's click takes effect once messages are pumped. The constants are item ids handed
// straight to menuItemChosen, so they have to match the ids that method acts on.
constexpr int addGroup = 101, deleteGroups = 102, copyGroups = 103, pasteGroups = 104, selectAll = 105;

// Both callbacks write to one vector, so a test can check their order relative to each other. Rows
// start at 0, so -1 cannot be mistaken for one.
struct SelectionRecorder : public VLSampleEditorGroupListBox::Listener
{
    void groupSelectionCleared() override          { events.push_back (-1); }
    void groupSelectionChanged (int row) override  { events.push_back (row); }

    std::vector<int> events;   // -1 for a cleared selection
};


// Members are destroyed in reverse order, so the box, declared last, goes before the overlay,
// processor and recorder it was given pointers or references to. Keep it last when adding members.
class VLSampleEditorGroupListBoxTest : public ::testing::Test
{
protected:
    VLSampleEditorGroupListBoxTest()
    {
        box = std::make_unique<VLSampleEditorGroupListBox> (&overlay, &processor.instrument, &processor.undoManager);
        box->addListener (&recorder);
    }

    ~VLSampleEditorGroupListBoxTest() override
    {
        // The table goes first, while everything it points to is still alive. Pumping afterwards
        // runs messages that are still queued, so they don't spill into the next test.
        box.reset();
        vltest::pumpMessagesFor (10);
    }

    // A ValueTree is a handle to shared data, so edits through the returned copy reach the
    // instrument. It is fetched anew on each call, which keeps it right after a preset load.
    juce::ValueTree groups()                         { return processor.instrument.groupsTree; }

    juce::ValueTree addChild (const juce::Identifier& type, const juce::String& name)
    {
        juce::ValueTree child (type);

        // An empty name leaves the property out altogether, which gives the unnamed groups that
        // the "Group 1" fallback text needs.
        if (name.isNotEmpty())
            child.setProperty (VLIds::name, name, nullptr);

        // Without an undo manager the setup leaves no undo step, so a later undo() takes back just
        // what the table did.
        groups().appendChild (child, nullptr);
        return child;
    }

    void addGroups (std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            addChild (VLIds::group, name);
    }

    juce::StringArray namesInSection()
    {
        juce::StringArray names;

        // A child without a name adds an empty string, so the list keeps one entry per child and
        // its size can stand for the child count.
        for (const auto& child : groups())
            names.add (child[VLIds::name].toString());

        return names;
    }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    VLAudioProcessor processor;
    VLModalManager overlay;
    SelectionRecorder recorder;
    std::unique_ptr<VLSampleEditorGroupListBox> box;
};
} // namespace

TEST_F (VLSampleEditorGroupListBoxTest, rowsShowTheirNumberAndTheGroupsNameOrGroupAndTheRow)
{
    addGroups ({ "Strings", "", "Brass", "Winds", "" });
    box->table.updateContent();

    EXPECT_EQ (box->table.getNumRows(), 5);
    // Each entry is row, column and expected text. Rows 1 and 4 have no name and fall back to
    // "Group" plus the zero-based row. Row 5 is one past the end, row -1 lies before the start and
    // column 3 does not exist: all three must give empty text.
    const std::tuple<int, int, const char*> cells[] { { 0, 1, "0" }, { 0, 2, "Strings" }, { 1, 2, "Group 1" }, { 3, 1, "3" },
                                                      { 4, 2, "Group 4" }, { 5, 2, "" }, { -1, 1, "" }, { 0, 3, "" } };

    for (const auto& [row, column, text] : cells)
        EXPECT_EQ (box->getCellText (row, column), text) << row << "/" << column;

    auto& header = box->table.getHeader();
    ASSERT_EQ (header.getNumColumns (true), 2);
    EXPECT_EQ (header.getColumnName (1), "ID");
    EXPECT_EQ (header.getColumnWidth (1), 40);
    EXPECT_EQ (header.getColumnName (2), "Group");
    EXPECT_EQ (header.getColumnWidth (2), 200);
    EXPECT_EQ (box->menuBar.getMode(), VLSampleEditorMenuBar::groupMode);

    box->setSize (300, 200);
    EXPECT_EQ (box->menuBar.getBounds(), juce::Rectangle<int> (0, 0, 300, 33));
    // The table gets what the 33 pixel menu bar leaves: 200 - 33 = 167.
    EXPECT_EQ (box->table.getBounds(), juce::Rectangle<int> (0, 33, 300, 167));

    box->table.selectRow (2);
    vltest::ui::saveScreenshot (*box, "sample-editor-groups", "group-table");
}

TEST_F (VLSampleEditorGroupListBoxTest, anEmptySectionGivesAnEmptyTableAndSelectAllDoesNothing)
{
    box->table.updateContent();
    EXPECT_EQ (box->table.getNumRows(), 0);

    // With no rows there is nothing to select, so the listener must not hear of a change either.
    box->menuItemChosen (&box->menuBar, 0, selectAll);
    EXPECT_EQ (box->table.getNumSelectedRows(), 0);
    EXPECT_TRUE (recorder.events.empty());

    // With rows, Select All selects them all and says so.
    addGroups ({ "A", "B", "C" });
    box->menuItemChosen (&box->menuBar, 0, selectAll);
    EXPECT_EQ (box->getSelectedGroupIndexes(), (juce::Array<int> { 0, 1, 2 }));
    // How many callbacks Select All makes is left open; the check is just that it isn't silent.
    ASSERT_FALSE (recorder.events.empty());
    EXPECT_EQ (box->menuBar.getNumSelected(), 3);
}

TEST_F (VLSampleEditorGroupListBoxTest, addingAppendsAnUntitledGroupWithoutSelectingIt)
{
    addGroups ({ "Strings", "Brass" });
    box->table.selectRow (0);
    // Selecting row 0 was itself recorded. Clearing here makes the later empty check speak for the
    // add alone.
    recorder.events.clear();

    // Opens a transaction for the add, so the single undo() below removes "Untitled" and nothing
    // else.
    processor.undoManager.beginNewTransaction();
    box->menuItemChosen (&box->menuBar, 0, addGroup);

    EXPECT_EQ (namesInSection(), (juce::StringArray { "Strings", "Brass", "Untitled" }));
    // No updateContent() call comes before this, so the table must have refreshed itself when the
    // tree changed.
    EXPECT_EQ (box->table.getNumRows(), 3);
    EXPECT_EQ (box->getSelectedGroupIndexes(), juce::Array<int> { 0 });
    EXPECT_TRUE (recorder.events.empty());
    // The instrument's own group objects have to keep pace with the tree's children.
    EXPECT_EQ (processor.instrument.getGroups().size(), 3);

    // Copy, paste and a dismissed menu change nothing.
    for (const auto itemId : { copyGroups, pasteGroups, 0 })
        box->menuItemChosen (&box->menuBar, 0, itemId);

    EXPECT_EQ (namesInSection().size(), 3);
    EXPECT_EQ (box->menuBar.getNumCopied(), 0);

    processor.undoManager.undo();
    EXPECT_EQ (namesInSection(), (juce::StringArray { "Strings", "Brass" }));
}

TEST_F (VLSampleEditorGroupListBoxTest, selectionChangesReachTheListenersAndTheMenuBar)
{
    addGroups ({ "A", "B", "C", "D" });
    box->table.updateContent();

    box->table.selectRow (1);
    // The range extends the selection from row 1 through row 3 and is reported as one change
    // naming its last row, which is why the events below read 1, 3, -1 and not one per row.
    box->table.selectRangeOfRows (1, 3, true);
    EXPECT_EQ (box->getSelectedGroupIndexes(), (juce::Array<int> { 1, 2, 3 }));
    EXPECT_EQ (box->menuBar.getNumSelected(), 3);

    // A click below the last row.
    box->setSize (300, 400);
    vltest::ui::TestWindow window (*box);
    // The point is 20 pixels above the bottom of the 400 pixel box, in the empty space under the
    // four rows.
    window.click ({ 150.0f, 380.0f });
    EXPECT_EQ (box->table.getNumSelectedRows(), 0);
    EXPECT_EQ (box->menuBar.getNumSelected(), 0);
    EXPECT_EQ (recorder.events, (std::vector<int> { 1, 3, -1 }));
}

TEST_F (VLSampleEditorGroupListBoxTest, groupIndexesCountOnlyGroupChildren)
{
    addChild (VLIds::group, "First");
    addChild (VLIds::sample, "not a group");
    addChild (VLIds::group, "Second");
    addChild (VLIds::group, "Third");
    box->table.updateContent();

    // Four rows, one per child, but group index 1 is the second "group" child.
    EXPECT_EQ (box->table.getNumRows(), 4);
    box->table.selectRow (1);
    // The last argument, false, keeps row 1 selected and adds row 3 to it.
    box->table.selectRow (3, true, false);

    // Selected rows are looked up as group indexes. Index 1 skips the sample child and finds
    // "Second"; index 3 finds nothing, since the three groups have indexes 0 to 2. Two selected
    // rows therefore give one tree.
    const auto trees = box->getSelectedGroupTrees();
    ASSERT_EQ (trees.size(), 1);
    EXPECT_EQ (trees[0][VLIds::name].toString(), "Second");

    box->deleteKeyPressed (1);
    auto* question = vltest::shownQuestion (overlay);
    ASSERT_NE (question, nullptr);
    // The question counts the trees found, 1, and not the two selected rows.
    EXPECT_EQ (question->questionLabel.getText(), VLSampleEditorGroupListBox::getDeleteQuestion (1));
}

TEST_F (VLSampleEditorGroupListBoxTest, theDeleteQuestionNamesTheCountAndYesRemovesWhatWasSelectedWhenAsked)
{
    EXPECT_EQ (VLSampleEditorGroupListBox::getDeleteQuestion (1),
               "Are you sure you want to delete\n this group? Any samples under\nthis groups will be deleted as well.");
    EXPECT_EQ (VLSampleEditorGroupListBox::getDeleteQuestion (3),
               "Are you sure you want to delete\n these 3 groups? Any samples under\nthese groups will be deleted as well.");

    addGroups ({ "A", "B", "C", "D", "E" });
    box->table.updateContent();

    box->deleteKeyPressed (-1);
    EXPECT_EQ (vltest::shownQuestion (overlay), nullptr) << "nothing selected: no question";

    box->table.selectRow (0);
    box->table.selectRow (2, true, false);
    box->table.selectRow (3, true, false);
    box->menuItemChosen (&box->menuBar, 0, deleteGroups);

    auto* question = vltest::shownQuestion (overlay);
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->questionLabel.getText(), VLSampleEditorGroupListBox::getDeleteQuestion (3));
    EXPECT_EQ (question->firstButton.getButtonText(), "Yes");
    EXPECT_EQ (question->secondButton.getButtonText(), "No");
    EXPECT_EQ (question->getBounds().getWidth(), 300);
    EXPECT_EQ (question->getBounds().getHeight(), 110);

    vltest::ListWithOverlay screen (*box, overlay, 420, 300);
    vltest::ui::saveScreenshot (screen, "sample-editor-groups", "delete-question-three");

    // The selection moves while the question is open: the three asked about go.
    box->table.selectRow (1);
    recorder.events.clear();
    // All three removals must land in this one transaction, because a single undo() is expected to
    // bring them back.
    processor.undoManager.beginNewTransaction();
    {
        vltest::ui::TestWindow window (screen);
        window.clickOn (question->firstButton);
        // The click's effects may arrive through the message queue, so it has to run before the
        // tree is checked.
        vltest::pumpMessagesFor (20);
    }

    EXPECT_EQ (namesInSection(), (juce::StringArray { "B", "E" }));
    EXPECT_EQ (processor.instrument.getGroups().size(), 2);
    EXPECT_EQ (box->table.getNumSelectedRows(), 0);
    // Three groups go, yet the listener hears a single cleared selection.
    EXPECT_EQ (recorder.events, std::vector<int> { -1 });
    EXPECT_TRUE (overlay.getShownModals().empty());

    processor.undoManager.undo();
    // Undo has to restore the positions as well: A at 0, C at 2 and D at 3.
    EXPECT_EQ (namesInSection(), (juce::StringArray { "A", "B", "C", "D", "E" }));
    EXPECT_EQ (processor.instrument.getGroups().size(), 5);

    // One group: the singular question, pictured.
    box->table.selectRow (4);
    box->deleteKeyPressed (4);
    question = vltest::shownQuestion (overlay);
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->questionLabel.getText(), VLSampleEditorGroupListBox::getDeleteQuestion (1));
    vltest::ui::saveScreenshot (screen, "sample-editor-groups", "delete-question-one");
}

TEST_F (VLSampleEditorGroupListBoxTest, noAndAClickOutsideTheQuestionDeleteNothing)
{
    addGroups ({ "A", "B", "C" });
    box->table.updateContent();
    vltest::ListWithOverlay screen (*box, overlay, 420, 300);
    vltest::ui::TestWindow window (screen);

    for (const auto* answer : { "No", "outside" })
    {
        box->table.selectRow (1);
        box->deleteKeyPressed (1);
        auto* question = vltest::shownQuestion (overlay);
        ASSERT_NE (question, nullptr) << answer;

        if (juce::String (answer) == "No")
            window.clickOn (question->secondButton);
        else
            window.click ({ 5.0f, 5.0f });

        // Lets the dialog finish closing, so the next round starts with an empty overlay.
        vltest::pumpMessagesFor (20);
        EXPECT_TRUE (overlay.getShownModals().empty()) << answer;
        EXPECT_EQ (namesInSection(), (juce::StringArray { "A", "B", "C" })) << answer;
        EXPECT_EQ (box->getSelectedGroupIndexes(), juce::Array<int> { 1 }) << answer;
    }
}

TEST_F (VLSampleEditorGroupListBoxTest, aRenameRefreshesTheTableAndOtherPropertiesDoNot)
{
    addGroups ({ "A", "B" });
    box->table.updateContent();
    const auto before = box->getNumContentUpdates();

    const struct { const char* change; bool refreshes; } cases[] = { { "name", true }, { "volume", false }, { "section name", false } };

    for (const auto& c : cases)
    {
        // Taken afresh for each case, so a refresh caused by one change isn't counted against the
        // next.
        const auto start = box->getNumContentUpdates();
        const juce::String change (c.change);

        if (change == "name")
            groups().getChild (1).setProperty (VLIds::name, "Renamed", nullptr);
        else if (change == "volume")
            groups().getChild (1).setProperty (VLIds::volume, "0.5", nullptr);
        else
            groups().setProperty (VLIds::name, "all of them", nullptr);   // not a "group" tree

        // The count is read without pumping messages: a change made on the message thread must be
        // answered before setProperty returns.
        EXPECT_EQ (box->getNumContentUpdates() - start, c.refreshes ? 1 : 0) << c.change;
    }

    EXPECT_EQ (box->getCellText (1, 2), "Renamed");

    // A child added anywhere below the section refreshes too.
    groups().getChild (0).appendChild (juce::ValueTree ("unknownChild"), nullptr);
    // One refresh came from the rename and one from this child, whose type doesn't matter. The
    // volume and section name changes added none.
    EXPECT_EQ (box->getNumContentUpdates(), before + 2);
}

TEST_F (VLSampleEditorGroupListBoxTest, aChangeOnAnotherThreadRefreshesThroughTheMessageThreadAndNotAfterDestruction)
{
    addGroups ({ "A", "B" });
    box->table.updateContent();
    const auto before = box->getNumContentUpdates();
    // This handle keeps the group's data alive on its own, so it can still be read after the table
    // is gone.
    auto group = groups().getChild (0);

    // The message thread waits in join: the worker's change can only be posted.
    std::thread ([group]() mutable { group.setProperty (VLIds::name, "From a worker", nullptr); }).join();
    EXPECT_EQ (box->getNumContentUpdates(), before);

    // Exactly one refresh is expected for the one property change.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return box->getNumContentUpdates() == before + 1; }));
    EXPECT_EQ (box->getCellText (0, 2), "From a worker");

    // One posted just before the table goes is dropped.
    std::thread ([group]() mutable { group.setProperty (VLIds::name, "Too late", nullptr); }).join();
    box.reset();
    vltest::pumpMessagesFor (50);
    // The tree did take the change. The real test is the pumping above, which must not call into
    // the destroyed table.
    EXPECT_EQ (group[VLIds::name].toString(), "Too late");
}

TEST_F (VLSampleEditorGroupListBoxTest, afterAPresetLoadTheTableFollowsTheNewGroupsSection)
{
    addGroups ({ "Old" });
    box->table.updateContent();

    processor.instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (
        "<Vellichordium><groups><group name=\"New 1\"/><group name=\"New 2\"/></groups></Vellichordium>"));
    box->table.updateContent();   // as the editor does after every load
    EXPECT_EQ (box->table.getNumRows(), 2);
    EXPECT_EQ (box->getCellText (1, 2), "New 2");

    const auto before = box->getNumContentUpdates();
    // The add goes through the table, so a refresh count one higher shows that it listens to the
    // newly loaded section, and listens just once.
    box->menuItemChosen (&box->menuBar, 0, addGroup);
    EXPECT_EQ (box->getNumContentUpdates(), before + 1);
    EXPECT_EQ (box->table.getNumRows(), 3);
    EXPECT_EQ (box->getCellText (2, 2), "Untitled");
}
