// The sequence manager's table over the instrument's sequences, and deleting from it.

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/sequences/VLSequenceManagerModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class VLSequenceManagerModalTest : public ::testing::Test
{
protected:
    VLSequenceManagerModalTest()
    {
        overlay.setSize (812, 375);
        addSequence ("Arpeggio");
        addSequence ({});
        addSequence ("Bass line");
        modal = std::make_shared<VLSequenceManagerModal> (processor, overlay);
        overlay.showModal (modal, 400, 210, true);
    }

    void addSequence (const juce::String& name)
    {
        juce::ValueTree sequence (VLIds::sequence);

        if (name.isNotEmpty())
            sequence.setProperty (VLIds::name, name, nullptr);

        processor.instrument.noteSequencesTree.appendChild (sequence, nullptr);
    }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    VLAudioProcessor processor;
    VLModalManager overlay;
    std::shared_ptr<VLSequenceManagerModal> modal;
};
} // namespace

TEST_F (VLSequenceManagerModalTest, RowsShowTheirNumberAndNameAndFollowTheTree)
{
    EXPECT_EQ (modal->table.getNumRows(), 3);

    const std::tuple<int, int, const char*> cells[] { { 0, 1, "0" }, { 0, 2, "Arpeggio" }, { 1, 2, "Sequence 1" }, { 2, 2, "Bass line" }, { 3, 2, "" }, { 0, 3, "" } };

    for (const auto& [row, column, text] : cells)
        EXPECT_EQ (modal->getCellText (row, column), text) << row << "/" << column;

    addSequence ("Added");
    EXPECT_EQ (modal->table.getNumRows(), 4);

    vltest::ui::saveScreenshot (*modal, "sequences", "sequence-manager");
}

TEST_F (VLSequenceManagerModalTest, CellsAreWrittenInTheEmbeddedRegularFace)
{
    for (const auto rowNumber : { 0, 1 })
    {
        modal->table.selectRow (1);
        auto* row = modal->table.getComponentForRowNumber (rowNumber);
        ASSERT_NE (row, nullptr) << rowNumber;

        const auto used = vltest::ui::fontsUsedBy (row->getWidth(), row->getHeight(), [row] (juce::Graphics& g)
        {
            row->paintEntireComponent (g, false);
        });

        ASSERT_FALSE (used.isEmpty()) << rowNumber;
        for (const auto& font : used)
            EXPECT_EQ (font.getTypefacePtr(), VLFontLibrary::getInstance()->regularTypeface) << rowNumber;
    }
}

TEST_F (VLSequenceManagerModalTest, DeletingAsksFirstAndRemovesTheSelectedSequenceUndoably)
{
    modal->deleteKeyPressed (0);
    EXPECT_EQ (overlay.getShownModals().size(), 1u);        // nothing selected: no question

    modal->table.selectRow (2);
    EXPECT_EQ (modal->menuBar.numSelectedSequences, 1);
    modal->deleteKeyPressed (0);

    auto question = overlay.getShownModals().back();
    auto* yesNo = dynamic_cast<VLYesNoModal*> (question);
    ASSERT_NE (yesNo, nullptr);
    EXPECT_EQ (yesNo->questionLabel.getText(), "Are you sure you want to delete\n this sequence?");

    vltest::ui::TestWindow window (overlay);
    window.clickOn (yesNo->firstButton);
    vltest::pumpMessagesFor (50);

    auto sequences = processor.instrument.noteSequencesTree;
    ASSERT_EQ (sequences.getNumChildren(), 2);
    EXPECT_EQ (modal->getCellText (1, 2), "Sequence 1");
    EXPECT_EQ (modal->table.getNumSelectedRows(), 0);

    processor.undoManager.undo();
    EXPECT_EQ (sequences.getNumChildren(), 3);
}
