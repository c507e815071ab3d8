// The sequence manager's table over the instrument's sequences: deleting from it, importing
// MIDI files into it, and following the instrument's sequences across preset loads.

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/sequences/VLMidiImportSettingsModal.h"
#include "ui/browser/sequences/VLSequenceManagerModal.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLScriptedChooser.h"
#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Shows a sequence manager over a real processor, with three sequences in the instrument and file
// choices answered by a script. Tests act through clicks and menu entries or call the modal
// directly, then check the tree, the table and the stack of shown modals.
class VLSequenceManagerModalTest : public ::testing::Test
{
protected:
    VLSequenceManagerModalTest()
    {
        overlay.setSize (812, 375);
        addSequence ("Arpeggio");
        // A sequence without a name, so the table has to make one up from its row.
        addSequence ({});
        addSequence ("Bass line");
        modal = std::make_shared<VLSequenceManagerModal> (processor, overlay);
        // The overlay shares ownership from here on, so the modal lives on while shown even if the
        // fixture lets go of its pointer.
        overlay.showModal (modal, 400, 210, true);
        window = std::make_unique<vltest::ui::TestWindow> (overlay);
    }

    void addSequence (const juce::String& name)
    {
        juce::ValueTree sequence (VLIds::sequence);

        if (name.isNotEmpty())
            sequence.setProperty (VLIds::name, name, nullptr);

        // Added without an undo manager, so the undo history holds just what the test itself does.
        processor.instrument.noteSequencesTree.appendChild (sequence, nullptr);
    }

    /** The rows the table laid out at its last refresh, which the tree may have outgrown. */
    int laidOutRows() const
    {
        // Refreshing the table's content sets the height of the viewed component to the row count
        // times the row height, so the division gives the count back. getNumRows asks the model
        // instead and would hide a missed refresh.
        return modal->table.getViewport()->getViewedComponent()->getHeight() / modal->table.getRowHeight();
    }

    // At least one modal must be shown, since back() on an empty list is undefined.
    VLModal* topModal() const    { return overlay.getShownModals().back(); }

    /** A file of one note, key 60 for a quarter note at 480 ticks per quarter. */
    juce::File writeMidiFile (const juce::String& name)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);

        const auto file = temp.getChildFile (name);
        // The stream would append to an existing file, so a name may be used once per test. It is
        // closed on return, before the caller reads the file.
        juce::FileOutputStream out (file);
        midi.writeTo (out);
        return file;
    }

    /** Picks an item of the EDIT menu as the user does. */
    void chooseFromEditMenu (const juce::String& item)
    {
        window->clickOn (modal->menuBar.editButton);
        auto* menu = vltest::ui::waitForMenuWindow (overlay);
        // A fatal assertion in a helper leaves the helper but not the test that called it, so the
        // test goes on and its later checks may fail as well.
        ASSERT_NE (menu, nullptr);
        ASSERT_TRUE (vltest::ui::pressMenuEntry (*menu, item)) << item;
        vltest::pumpMessagesFor (50);
    }

    /** Import MIDI File..., the chooser answering with the file, then the quantize dialog's OK. */
    void importThroughTheMenu (const juce::File& file)
    {
        // The answer has to be in place before the menu entry is picked, because the chooser
        // replies when the modal opens it.
        chooser.answerWith (file);
        chooseFromEditMenu ("Import MIDI File...");
        // Once a MIDI file is chosen, the settings dialog lies on top of the manager. Its OK
        // button is clicked without touching the step setting, so the import uses the dialog's
        // default.
        auto* settings = dynamic_cast<VLMidiImportSettingsModal*> (topModal());
        ASSERT_NE (settings, nullptr);
        window->clickOn (settings->okButton);
        vltest::pumpMessagesFor (50);
    }

    // Replaces the instrument's state with a preset whose sequence list is the given XML. The
    // result is true only if the load was accepted and then settled. Settling needs the message
    // loop, so messages are pumped; a refused load returns at once without waiting.
    bool loadPreset (const juce::String& sequences)
    {
        const juce::URL url (temp.getChildFile ("Other.vlpreset"));
        const auto xml = "<Vellichordium><ui/><groups/><effects/><tags/><buses/><midi/><modulators/><noteSequences>" + sequences
                       + "</noteSequences></Vellichordium>";

        return processor.fileManager.loadStateFromXML (juce::parseXML (xml), url, url, {}, "Other", temp.getFolder(),
                                                      VLLoadingProgress::originUser)
            && vltest::pumpMessagesUntil ([this] { return processor.fileManager.isLoadSettled(); });
    }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    vltest::ScopedTempFolder temp;
    // Members are destroyed in reverse order: the window goes first, then the chooser's
    // installation and the chooser, then the modal, and at last the overlay and the processor it
    // refers to. Keep that order when adding members.
    VLAudioProcessor processor;
    VLModalManager overlay;
    std::shared_ptr<VLSequenceManagerModal> modal;
    vltest::ui::ScriptedChooser chooser;
    VLChooser::ScopedInstall installedChooser { chooser };
    std::unique_ptr<vltest::ui::TestWindow> window;
};
} // namespace

TEST_F (VLSequenceManagerModalTest, RowsShowTheirNumberAndNameAndFollowTheTree)
{
    EXPECT_EQ (modal->table.getNumRows(), 3);

    // Column 1 shows the row number counted from 0 and column 2 the name. An unnamed sequence is
    // called after its row, so row 1 reads "Sequence 1". A row past the end and an unknown column
    // both give an empty text.
    const std::tuple<int, int, const char*> cells[] { { 0, 1, "0" }, { 0, 2, "Arpeggio" }, { 1, 2, "Sequence 1" }, { 2, 2, "Bass line" }, { 3, 2, "" }, { 0, 3, "" } };

    for (const auto& [row, column, text] : cells)
        EXPECT_EQ (modal->getCellText (row, column), text) << row << "/" << column;

    addSequence ("Added");
    // Nothing tells the table about the addition here, so this checks that the count is taken from
    // the tree.
    EXPECT_EQ (modal->table.getNumRows(), 4);

    vltest::ui::saveScreenshot (*modal, "sequences", "sequence-manager");
}

TEST_F (VLSequenceManagerModalTest, CellsAreWrittenInTheEmbeddedRegularFace)
{
    for (const auto rowNumber : { 0, 1 })
    {
        // Row 1 is selected and row 0 is not, so the font is checked in both states of a row.
        modal->table.selectRow (1);
        auto* row = modal->table.getComponentForRowNumber (rowNumber);
        ASSERT_NE (row, nullptr) << rowNumber;

        const auto used = vltest::ui::fontsUsedBy (row->getWidth(), row->getHeight(), [row] (juce::Graphics& g)
        {
            row->paintEntireComponent (g, false);
        });

        // A row that drew no text would pass the loop below without a single comparison.
        ASSERT_FALSE (used.isEmpty()) << rowNumber;
        for (const auto& font : used)
            EXPECT_EQ (font.getTypefacePtr(), VLFontLibrary::getInstance()->regularTypeface) << rowNumber;
    }
}

TEST_F (VLSequenceManagerModalTest, DeletingAsksFirstAndRemovesTheSelectedSequenceUndoably)
{
    // The selection decides what is deleted, not the row passed in: row 0 exists, yet no question
    // appears. The later call passes 0 as well while row 2 is selected.
    modal->deleteKeyPressed (0);
    EXPECT_EQ (overlay.getShownModals().size(), 1u);        // nothing selected: no question

    modal->table.selectRow (2);
    EXPECT_EQ (modal->menuBar.numSelectedSequences, 1);
    modal->deleteKeyPressed (0);

    auto question = overlay.getShownModals().back();
    auto* yesNo = dynamic_cast<VLYesNoModal*> (question);
    ASSERT_NE (yesNo, nullptr);
    EXPECT_EQ (yesNo->questionLabel.getText(), "Are you sure you want to delete\n this sequence?");

    window->clickOn (yesNo->firstButton);
    vltest::pumpMessagesFor (50);

    // A juce::ValueTree is a reference to a shared node, so this variable also sees the undo
    // below.
    auto sequences = processor.instrument.noteSequencesTree;
    ASSERT_EQ (sequences.getNumChildren(), 2);
    // Shows that the last sequence went and not the first. Had row 0 been removed, the unnamed
    // sequence would have moved up and row 1 would read "Bass line".
    EXPECT_EQ (modal->getCellText (1, 2), "Sequence 1");
    EXPECT_EQ (modal->table.getNumSelectedRows(), 0);

    processor.undoManager.undo();
    EXPECT_EQ (sequences.getNumChildren(), 3);
}

TEST_F (VLSequenceManagerModalTest, ImportAsksForAMidiFileWhateverTheCaseOfItsExtension)
{
    // The named files are never created, so whether the dialog appears depends on the extension
    // alone. A null answer stands for a cancelled chooser.
    const struct { const char* answer; bool asksForTheStep; } cases[] = {
        { "song.MID", true }, { "song.mid", true }, { "song.txt", false }, { "song", false }, { nullptr, false },
    };

    for (const auto& c : cases)
    {
        // Without this the null case would be given the previous case's file.
        chooser.answer.clear();

        if (c.answer != nullptr)
            chooser.answerWith (temp.getChildFile (c.answer));

        modal->chooseMidiFileToImport();

        const auto& request = chooser.requests.getReference (chooser.requests.size() - 1);
        EXPECT_EQ (request.title, "Select a MIDI (.mid) file...");
        EXPECT_EQ (request.filePatterns, "*.mid");
        EXPECT_EQ (request.initialLocation, juce::File());
        EXPECT_EQ (request.parent, modal.get());

        auto* settings = dynamic_cast<VLMidiImportSettingsModal*> (topModal());
        EXPECT_EQ (settings != nullptr, c.asksForTheStep) << (c.answer != nullptr ? c.answer : "cancelled");

        if (settings != nullptr)
        {
            EXPECT_EQ (settings->getBounds().getWidth(), 300);
            EXPECT_EQ (settings->getBounds().getHeight(), 190);
            EXPECT_EQ (overlay.getShownModals().size(), 2u) << "stacked over the sequence manager";
            // Otherwise the next case would find this dialog still on top and take it for its own.
            overlay.dismissModal (settings);
        }
    }
}

TEST_F (VLSequenceManagerModalTest, ADialogClosedWhileTheChooserIsOpenAsksNothingMore)
{
    auto* dialog = modal.get();
    modal.reset();   // the overlay holds it alone now, as in the editor
    chooser.answerWith (writeMidiFile ("song.mid"));
    // Dismissing everything while the chooser is open drops the last owner of the modal in the
    // middle of its own call. The file is still delivered afterwards, and the modal must then open
    // nothing. The raw pointer is not used after that call.
    chooser.whileOpen = [this] { overlay.dismissAll(); };

    dialog->chooseMidiFileToImport();
    EXPECT_TRUE (overlay.getShownModals().empty());
}

TEST_F (VLSequenceManagerModalTest, ImportedFilesBecomeRowsAndOneUndoTakesAWholeImportAway)
{
    processor.instrument.noteSequencesTree.removeAllChildren (nullptr);

    importThroughTheMenu (writeMidiFile ("Groove 01.mid"));
    // Separates the two imports, so that the undo below takes away Fill alone.
    processor.undoManager.beginNewTransaction();
    importThroughTheMenu (writeMidiFile ("Fill.mid"));

    // Counts the laid-out rows, because the table must have refreshed itself after the import
    // without the test asking for it.
    ASSERT_EQ (laidOutRows(), 2);
    EXPECT_EQ (modal->getCellText (0, 2), "Groove 01");
    EXPECT_EQ (modal->getCellText (1, 2), "Fill");
    EXPECT_EQ (overlay.getShownModals().size(), 1u) << "the quantize dialog closed";

    const auto imported = processor.instrument.noteSequencesTree.getChild (0);
    EXPECT_EQ ((int) imported[VLIds::rate], 4);
    ASSERT_EQ (imported.getNumChildren(), 1);
    // The dialog's default gives four steps per quarter note, so the note of 480 ticks at 480 per
    // quarter is 480 * 4 / 480 = 4 steps long.
    EXPECT_EQ ((int) imported.getChild (0)[VLIds::length], 4);

    vltest::ui::saveScreenshot (*modal, "sequences", "sequence-manager-imported");

    processor.undoManager.undo();
    EXPECT_EQ (laidOutRows(), 1);
    EXPECT_EQ (modal->getCellText (0, 2), "Groove 01");
}

TEST_F (VLSequenceManagerModalTest, AFileThatCannotBeImportedIsReportedAndAddsNothing)
{
    // Removed between choosing it and confirming the quantize step.
    const auto file = writeMidiFile ("Gone.mid");
    chooser.answerWith (file);
    modal->chooseMidiFileToImport();
    auto* settings = dynamic_cast<VLMidiImportSettingsModal*> (topModal());
    ASSERT_NE (settings, nullptr);

    file.deleteFile();
    window->clickOn (settings->okButton);
    vltest::pumpMessagesFor (50);

    // The report has taken the settings dialog's place on top of the stack.
    auto* message = dynamic_cast<VLSimpleMessageModal*> (topModal());
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->messageLabel.getText(), "Unable to read from this MIDI file.");
    EXPECT_EQ (message->getBounds().getWidth(), 320);
    EXPECT_EQ (processor.instrument.noteSequencesTree.getNumChildren(), 3);

    vltest::ui::saveScreenshot (overlay, "sequences", "sequence-manager-import-refused");
}

TEST_F (VLSequenceManagerModalTest, ARenameRefreshesTheTableAndANoteEditDoesNot)
{
    auto listened = processor.instrument.noteSequencesTree;
    juce::ValueTree note (VLIds::note);
    listened.getChild (0).appendChild (note, nullptr);
    // The appended note is a grandchild of the listened node and must not count as another row.
    ASSERT_EQ (laidOutRows(), 3);

    // The table reads a tree with a fourth row that it has not been told about.
    auto unheard = listened.createCopy();
    unheard.appendChild (juce::ValueTree (VLIds::sequence), nullptr);
    // From here on the modal listens to one node while its rows are read from another. The
    // laid-out count therefore reveals a refresh: it stays at 3 without one and becomes 4 with
    // one.
    processor.instrument.noteSequencesTree = unheard;

    // The note belongs to the node that is still listened to, so the modal does hear this change
    // and has to ignore it.
    note.setProperty (VLIds::position, 2, nullptr);
    EXPECT_EQ (laidOutRows(), 3);

    listened.getChild (0).setProperty (VLIds::name, "Arpeggio up", nullptr);
    EXPECT_EQ (laidOutRows(), 4);

    // Puts back the node the modal listens to, so both refer to the same tree again when the
    // fixture is destroyed.
    processor.instrument.noteSequencesTree = listened;
}

TEST_F (VLSequenceManagerModalTest, SelectAllSelectsEveryRow)
{
    chooseFromEditMenu ("Select All");
    EXPECT_EQ (modal->table.getNumSelectedRows(), 3);
    EXPECT_EQ (modal->menuBar.numSelectedSequences, 3);

    // And the question then removes all three.
    modal->deleteKeyPressed (0);
    auto* yesNo = dynamic_cast<VLYesNoModal*> (topModal());
    ASSERT_NE (yesNo, nullptr);
    window->clickOn (yesNo->firstButton);
    vltest::pumpMessagesFor (50);
    EXPECT_EQ (processor.instrument.noteSequencesTree.getNumChildren(), 0);

    // With no rows left, selecting all has to bring the menu's count to 0 and not leave the
    // earlier 3.
    modal->selectAllRows();
    EXPECT_EQ (modal->menuBar.numSelectedSequences, 0);
}

TEST_F (VLSequenceManagerModalTest, APresetLoadedWhileOpenMovesTheTableToTheNewPresetsSequences)
{
    // A selection made before the load must not survive it, since row 2 does not exist in the new
    // preset.
    modal->table.selectRow (2);
    ASSERT_TRUE (loadPreset ("<sequence name='Verse'/>"));
    EXPECT_EQ (laidOutRows(), 1);
    EXPECT_EQ (modal->getCellText (0, 2), "Verse");
    EXPECT_EQ (modal->menuBar.numSelectedSequences, 0);

    // Additions and removals in the new preset's node refresh the table, however they come.
    modal->importMidiFile (writeMidiFile ("Chorus.mid"), 4);
    EXPECT_EQ (laidOutRows(), 2);

    // The table has to follow undo too, which changes the tree without going through the modal.
    processor.undoManager.undo();
    EXPECT_EQ (laidOutRows(), 1);

    // Appended to the tree directly, past the modal, so the refresh can only come from listening
    // to the new preset's node.
    processor.instrument.noteSequencesTree.appendChild (juce::ValueTree (VLIds::sequence), &processor.undoManager);
    EXPECT_EQ (laidOutRows(), 2);

    modal->table.selectRow (0);
    modal->deleteKeyPressed (0);
    auto* yesNo = dynamic_cast<VLYesNoModal*> (topModal());
    ASSERT_NE (yesNo, nullptr);
    window->clickOn (yesNo->firstButton);
    vltest::pumpMessagesFor (50);
    EXPECT_EQ (laidOutRows(), 1);
    // The unnamed sequence moved from row 1 to row 0 when Verse was deleted, and its made-up name
    // follows its position.
    EXPECT_EQ (modal->getCellText (0, 2), "Sequence 0");
}
