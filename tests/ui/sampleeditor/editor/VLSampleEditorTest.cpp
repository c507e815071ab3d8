// The "PRESET EDITOR" screen over a processor: the first group selected on refresh, the
// layout and its resizer bar, undo steps formed by the screen's timer, undo and redo
// followed by a sample reload, the remembered window size and the FILE menu.

#include "ui/sampleeditor/editor/VLSampleEditor.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"
#include "ui/shell/window/VLEditorScreen.h"

#include "VLRecordingEditorWindow.h"
#include "VLUITestSupport.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Groups of two, one and no samples, so the sample count alone tells which group is listed.
const char* const threeGroups = "<Vellichordium><groups>"
                                "<group name=\"Keys\"><sample name=\"k0\" rootNote=\"60\"/><sample name=\"k1\"/></group>"
                                "<group name=\"Pads\"><sample name=\"p0\"/></group>"
                                "<group name=\"Bells\"/>"
                                "</groups></Vellichordium>";

class VLSampleEditorTest : public ::testing::Test
{
protected:
    VLSampleEditorTest()
    {
        load (threeGroups);
        window.setSize (1200, 800);
        window.addChildComponent (screen);
        window.addChildComponent (overlay);
        // The children were added after the window got its size, so they are given their bounds by
        // hand.
        window.resized();
    }

    ~VLSampleEditorTest() override
    {
        // Runs while the members still exist, so messages posted to the screen are delivered
        // before it is destroyed.
        vltest::pumpMessagesFor (10);
    }

    void load (const juce::String& xml)
    {
        processor.instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (xml));
        // Loading must not count as a step, or a test's undo could reach back past its own edits.
        processor.undoManager.clearUndoHistory();
    }

    /** Shows the screen as the editor window does. */
    void show()
    {
        screen.setVisible (true);
        screen.refresh();
    }

    juce::ValueTree sampleTree (int groupIndex, int sampleIndex)
    {
        return processor.instrument.groupsTree.getChild (groupIndex).getChild (sampleIndex);
    }

    // The -1 tells a size that was never stored from a real one.
    int storedWidth()   { return processor.settings->getIntValue ("sampleEditorWidth", -1); }
    int storedHeight()  { return processor.settings->getIntValue ("sampleEditorHeight", -1); }

    // The order matters, since members are destroyed in reverse: the screen goes before the
    // processor, window and overlay it was given, and the default look and feel is released before
    // the object it refers to.
    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    VLAudioProcessor processor;
    vltest::RecordingEditorWindow window;
    VLModalManager overlay;
    VLSampleEditor screen { processor, window, overlay };
};
} // namespace

TEST_F (VLSampleEditorTest, refreshSelectsTheFirstGroupAndListsItsSamples)
{
    show();
    EXPECT_EQ (screen.groupList.getSelectedGroupIndexes(), juce::Array<int> { 0 });
    // Stops the test here if the list is short, as the next line reads its second entry.
    ASSERT_EQ (screen.sampleList.getSamples().size(), 2);
    EXPECT_EQ (screen.sampleList.getSamples()[1][VLIds::name].toString(), "k1");
    EXPECT_EQ (screen.getNumRefreshes(), 1);
    EXPECT_TRUE (screen.isTimerRunning());

    // A sample selection goes with the next refresh; a preset without groups selects nothing.
    screen.sampleList.getStage().setSelection ({ 1 }, true);
    // This replaces the groups under a screen that still has a group and a sample selected; the
    // refresh has to drop both selections.
    load ("<Vellichordium><groups/></Vellichordium>");
    screen.refresh();
    EXPECT_TRUE (screen.sampleList.getStage().selection.isEmpty());
    EXPECT_TRUE (screen.groupList.getSelectedGroupIndexes().isEmpty());
    EXPECT_TRUE (screen.sampleList.getSamples().isEmpty());
    EXPECT_EQ (screen.sampleList.menuBar.getNumSelected(), 0);

    load (threeGroups);
    screen.refresh();
    EXPECT_EQ (screen.sampleList.getSamples().size(), 2);

    // A cleared group selection empties the sample pane.
    screen.groupList.table.deselectAllRows();
    EXPECT_TRUE (screen.sampleList.getSamples().isEmpty());
}

TEST_F (VLSampleEditorTest, theTopBarAndTheTwoPanesAreLaidOutAndPictured)
{
    show();
    window.setSize (1000, 700);

    // At 1000 by 700 the title's 200 pixels are centred at (1000 - 200) / 2 = 400. Under the top
    // bar of 46 the panes get 700 - 46 = 654 in height; the group table takes a fifth of the
    // width, the bar 8, and the sample pane the remaining 792.
    EXPECT_EQ (screen.closeButton.getBounds(), juce::Rectangle<int> (10, 10, 46, 36));
    EXPECT_EQ (screen.fileButton.getBounds(), juce::Rectangle<int> (66, 10, 100, 30));
    EXPECT_EQ (screen.fileButton.getButtonText(), "FILE...");
    EXPECT_EQ (screen.undoButton.getBounds(), juce::Rectangle<int> (176, 10, 30, 30));
    EXPECT_EQ (screen.redoButton.getBounds(), juce::Rectangle<int> (216, 10, 30, 30));
    EXPECT_EQ (screen.titleLabel.getBounds(), juce::Rectangle<int> (400, 0, 200, 46));
    EXPECT_EQ (screen.titleLabel.getText(), "PRESET EDITOR");
    EXPECT_EQ (screen.groupList.getBounds(), juce::Rectangle<int> (0, 46, 200, 654));
    EXPECT_EQ (screen.resizerBar.getBounds(), juce::Rectangle<int> (200, 46, 8, 654));
    EXPECT_EQ (screen.sampleList.getBounds(), juce::Rectangle<int> (208, 46, 792, 654));

    screen.sampleList.getStage().setSelection ({ 0 }, true);
    vltest::ui::saveScreenshot (screen, "sample-editor", "screen-mapper-view");
    screen.sampleList.menuBar.tableViewButton.triggerClick();
    // triggerClick only posts the click, so the view changes once messages are pumped.
    vltest::pumpMessagesFor (5);
    vltest::ui::saveScreenshot (screen, "sample-editor", "screen-table-view");
}

TEST_F (VLSampleEditorTest, theResizerBarKeepsTheGroupTableWithinAFifthAndTwoFifths)
{
    show();
    window.setSize (1000, 700);

    // Positions asked for, and where the bar ends up.
    const std::pair<int, int> cases[] { { 0, 200 }, { 100, 200 }, { 300, 300 }, { 400, 400 }, { 700, 400 }, { 990, 400 } };

    for (const auto& [asked, expected] : cases)
    {
        // Item 1 of the layout is the bar. Setting its position stands in for a drag, and resized
        // then lays out the panes again.
        screen.layout.setItemPosition (1, asked);
        screen.resized();
        EXPECT_EQ (screen.groupList.getWidth(), expected) << asked;
        EXPECT_EQ (screen.sampleList.getRight(), 1000) << asked;
        EXPECT_GE (screen.sampleList.getWidth(), 200) << asked;
    }
}

TEST_F (VLSampleEditorTest, editsBetweenTwoTimerTicksUndoTogetherAndEachUndoReloadsTheSamples)
{
    show();
    auto k0 = sampleTree (0, 0), k1 = sampleTree (0, 1);
    auto& undoManager = processor.undoManager;

    // Two edits within one tick (100 ms apart), then two a second (two ticks) apart.
    screen.timerCallback();
    k0.setProperty (VLIds::volume, "0.5", &undoManager);
    k1.setProperty (VLIds::volume, "0.25", &undoManager);
    // A tick closes the step that is open, so the two volumes before it form one step. Ticks are
    // called by hand and no messages are pumped between the edits, so the running timer adds none
    // of its own.
    screen.timerCallback();
    k0.setProperty (VLIds::loNote, 10, &undoManager);
    screen.timerCallback();
    screen.timerCallback();
    k1.setProperty (VLIds::loNote, 20, &undoManager);
    screen.timerCallback();

    // Starts after the edits, so it counts only the reloads that the clicks cause.
    vltest::LogCapture log;
    // Newest step first: the second sample's loNote goes, then the first's, then both volumes at
    // once. The two ticks in a row left no empty step that would cost a click. The last row
    // repeats the one before, as nothing is left to undo.
    const struct { bool k0Volume, k1Volume, k0Low, k1Low; } afterEachUndo[] = {
        { true, true, true, false }, { true, true, false, false }, { false, false, false, false }, { false, false, false, false }
    };

    for (const auto& expected : afterEachUndo)
    {
        screen.undoButton.triggerClick();
        vltest::pumpMessagesFor (5);
        EXPECT_EQ (k0.hasProperty (VLIds::volume), expected.k0Volume);
        EXPECT_EQ (k1.hasProperty (VLIds::volume), expected.k1Volume);
        EXPECT_EQ (k0.hasProperty (VLIds::loNote), expected.k0Low);
        EXPECT_EQ (k1.hasProperty (VLIds::loNote), expected.k1Low);
    }

    // The last click found nothing to undo and still reloaded.
    EXPECT_EQ (log.count ("Beginning sample load process."), 4);

    // One redo brings back the oldest step whole, both volumes but neither loNote. The log count
    // runs on from the four undos.
    screen.redoButton.triggerClick();
    vltest::pumpMessagesFor (5);
    EXPECT_EQ (k0[VLIds::volume].toString(), "0.5");
    EXPECT_EQ (k1[VLIds::volume].toString(), "0.25");
    EXPECT_EQ (log.count ("Beginning sample load process."), 5);
}

TEST_F (VLSampleEditorTest, theSizeIsStoredOnlyWhileTheScreenIsShownAndResetGives1024By668)
{
    processor.settings->setValue ("sampleEditorWidth", 900);
    processor.settings->setValue ("sampleEditorHeight", 650);

    // Hidden: nothing written.
    window.setSize (1100, 720);
    // A hidden screen still follows the window's size; it is only the storing that waits until it
    // is shown.
    EXPECT_EQ (screen.getWidth(), 1100);
    EXPECT_EQ (storedWidth(), 900);
    EXPECT_EQ (storedHeight(), 650);

    show();
    window.setSize (1150, 740);
    EXPECT_EQ (storedWidth(), 1150);
    EXPECT_EQ (storedHeight(), 740);

    // Called with the item's id directly, so no menu has to open.
    screen.fileMenuItemChosen (VLSampleEditor::resetWindowSizeItemId);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 1024, 668));
    EXPECT_EQ (storedWidth(), 1024);
    EXPECT_EQ (storedHeight(), 668);

    // The close button hides the screen and asks for the main view; later sizes are not stored.
    screen.closeButton.triggerClick();
    vltest::pumpMessagesFor (5);
    EXPECT_FALSE (screen.isVisible());
    // The entry has no " forced" after it, so the screen was asked for without force.
    EXPECT_EQ (window.asked, juce::StringArray { "showScreen 1" });
    window.setSize (1300, 800);
    // Still the width from the reset, not 1300.
    EXPECT_EQ (storedWidth(), 1024);
}

TEST_F (VLSampleEditorTest, theFileMenuListsItsItemsAndEachReachesItsAction)
{
    auto menu = screen.createFileMenu();
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Each text carries its id, so the check below fixes the order, the wording and the ids
        // together; the ids do not follow the order on screen.
        texts.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);

        if (! item.isSeparator)
        {
            EXPECT_TRUE (item.isEnabled && ! item.isTicked) << item.text;
        }
    }

    EXPECT_EQ (texts, (juce::StringArray { "1 New", "2 Load...", "3 Save...", "5 Show Preset XML...", "-",
                                           "6 Sequence Manager...", "-", "4 Reset Window Size" }));
    EXPECT_EQ (screen.fileButton.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::black.withAlpha (0.75f));

    // 0 is what a popup menu returns when it is dismissed, and it must reach no action: five ids
    // go in and four requests come out. Items 1 and 4 are left out because they do not ask the
    // window for one of these.
    for (const auto itemId : { 2, 3, 5, 6, 0 })
        screen.fileMenuItemChosen (itemId);

    EXPECT_EQ (window.asked, (juce::StringArray { "openFileWithDialog", "savePresetAs", "showPresetXml", "showSequenceManager" }));

    // New empties the loaded preset.
    screen.fileMenuItemChosen (VLSampleEditor::newItemId);
    // The groups are counted after pumping, so work that the item leaves to the message loop is
    // included.
    vltest::pumpMessagesFor (20);
    EXPECT_EQ (processor.instrument.groupsTree.getNumChildren(), 0);
}
