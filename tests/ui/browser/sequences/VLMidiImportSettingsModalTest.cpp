/*
 * Checks the dialog that asks for a quantize step before a MIDI import. A button click passes the
 * answer to the callback given at construction and then closes the dialog; a click outside closes
 * it with no answer at all. The fixture records the answers in a list, so the tests can count them
 * as well as compare them. Messages are pumped after showing and after clicking, because part of
 * the work is done in posted messages.
 */
#include "ui/browser/sequences/VLMidiImportSettingsModal.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLUITestSupport.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vltest::ui;

namespace
{
constexpr int dialogWidth = 300, dialogHeight = 190;   // as the sequence manager shows it

/** Stands in for the editor: the overlay the dialog appears on, shown in a test window. */
struct EditorStandIn : public juce::Component
{
    // addChildComponent() leaves the manager invisible, so the overlay appears only once the
    // manager shows itself for a dialog. Setting the size afterwards calls resized(), which gives
    // the manager its bounds.
    EditorStandIn()
    {
        addChildComponent (manager);
        setSize (480, 320);
    }

    void resized() override { manager.setBounds (getLocalBounds()); }

    VLModalManager manager;
};

// What the callback received. The steps are -1 for no quantizing and 0 when the dialog was
// cancelled.
struct Answer
{
    bool confirmed;
    int stepsPerQuarterNote;
    bool operator== (const Answer& other) const { return confirmed == other.confirmed && stepsPerQuarterNote == other.stepsPerQuarterNote; }
};

class VLMidiImportSettingsModalTest : public ::testing::Test
{
protected:
    /** Shows a dialog whose answers are recorded, as the sequence manager shows it. */
    std::shared_ptr<VLMidiImportSettingsModal> showDialog()
    {
        auto dialog = std::make_shared<VLMidiImportSettingsModal> ([this] (bool confirmed, int steps)
        {
            answers.push_back ({ confirmed, steps });
        });
        editor.manager.showModal (dialog, dialogWidth, dialogHeight, true);
        vltest::pumpMessagesFor (20);   // the chooser's asynchronous first selection
        return dialog;
    }

    // Compares addresses only. The tests hold the dialog in a shared pointer, so it stays alive
    // after closing and its state can still be read.
    bool isShown (const VLModal* dialog) const
    {
        const auto shown = editor.manager.getShownModals();
        return std::find (shown.begin(), shown.end(), dialog) != shown.end();
    }

    // The order of these members matters: they are destroyed from the bottom up, so the window
    // goes before the editor it shows, and the look and feel outlives the components drawn with
    // it.
    VLLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    EditorStandIn editor;
    TestWindow window { editor };
    std::vector<Answer> answers;
};
} // namespace

TEST_F (VLMidiImportSettingsModalTest, explainsAndOffersTheQuantizeStepsWithTheButtonsBottomRight)
{
    auto dialog = showDialog();

    EXPECT_EQ (dialog->explanationLabel.getText(),
               "In order for MIDI import to work correctly, you must choose a quantize factor for the imported MIDI notes. "
               "This will snap the notes to the nearest note length unit.");
    EXPECT_EQ (dialog->explanationLabel.getJustificationType(), juce::Justification::topLeft);

    // Each item's id is the number of steps in a quarter note: four sixteenths make one, so "1/16"
    // has id 4, and "1/128" has 32. "No quantize" uses -1, because a JUCE combo box keeps id 0 for
    // nothing selected.
    const std::pair<const char*, int> choices[] = {
        { "1/4", 1 }, { "1/8", 2 }, { "1/16", 4 }, { "1/32", 8 }, { "1/64", 16 }, { "1/128", 32 }, { "No quantize", -1 },
    };

    ASSERT_EQ (dialog->quantizeChooser.getNumItems(), (int) std::size (choices));
    for (int i = 0; i < (int) std::size (choices); ++i)
    {
        EXPECT_EQ (dialog->quantizeChooser.getItemText (i), choices[i].first);
        EXPECT_EQ (dialog->quantizeChooser.getItemId (i), choices[i].second) << choices[i].first;
    }

    EXPECT_EQ (dialog->quantizeChooser.getSelectedId(), 4);
    EXPECT_EQ (dialog->quantizeChooser.getText(), "1/16");

    EXPECT_EQ (dialog->getBounds().getWidth(), dialogWidth);
    EXPECT_EQ (dialog->explanationLabel.getBounds(), juce::Rectangle<int> (7, 7, 286, 99));
    EXPECT_EQ (dialog->quantizeChooser.getBounds(), juce::Rectangle<int> (10, 101, 280, 28));
    EXPECT_EQ (dialog->okButton.getBounds(), juce::Rectangle<int> (120, 150, 80, 30));
    // The right edge is 210 + 80 = 290 and the bottom 150 + 30 = 180, a margin of 10 on both
    // sides; "OK" ends at 200, 10 before this button.
    EXPECT_EQ (dialog->cancelButton.getBounds(), juce::Rectangle<int> (210, 150, 80, 30));
    EXPECT_EQ (dialog->okButton.getButtonText(), "OK");
    EXPECT_EQ (dialog->cancelButton.getButtonText(), "Cancel");

    // The dialog's grey, with rounded corners that leave the editor showing.
    const auto image = renderComponent (*dialog);
    // The point lies between the chooser, which ends at y = 129, and the buttons, which start at
    // 150, so only the background is sampled. Each channel may be off by 2.
    EXPECT_FALSE (differsFrom (juce::Colour (0xf2555555), 2) (image.getPixelAt (150, 140)));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    saveScreenshot (image, "midi-import", "dialog");
}

TEST_F (VLMidiImportSettingsModalTest, eachButtonAnswersOnceAndClosesTheDialog)
{
    // A chooseId of 0 leaves the preselected 1/16, hence the 4 in the first case. Cancelling gives
    // 0 steps even after 1/128 was chosen.
    const struct { const char* name; int chooseId; bool ok; Answer expected; } cases[] = {
        { "OK untouched", 0, true, { true, 4 } },
        { "No quantize", -1, true, { true, -1 } },
        { "1/64", 16, true, { true, 16 } },
        { "Cancel", 0, false, { false, 0 } },
        { "Cancel after a choice", 32, false, { false, 0 } },
    };

    for (const auto& c : cases)
    {
        // The list is shared by all cases, so it is emptied to let the count below cover just this
        // one.
        answers.clear();
        auto dialog = showDialog();

        if (c.chooseId != 0)
            dialog->quantizeChooser.setSelectedId (c.chooseId, juce::sendNotificationSync);

        window.clickOn (c.ok ? dialog->okButton : dialog->cancelButton);
        vltest::pumpMessagesFor (20);

        ASSERT_EQ (answers.size(), 1u) << c.name;
        EXPECT_EQ (answers[0], c.expected) << c.name << ": " << answers[0].confirmed << ", " << answers[0].stepsPerQuarterNote;
        EXPECT_TRUE (dialog->dismissed) << c.name;
        EXPECT_FALSE (isShown (dialog.get())) << c.name;

        // A late click on the closed dialog answers nothing more.
        dialog->okButton.triggerClick();
        // triggerClick() only posts the click. Without pumping, the count would be checked before
        // the click had arrived.
        vltest::pumpMessagesFor (20);
        EXPECT_EQ (answers.size(), 1u) << c.name;
    }
}

TEST_F (VLMidiImportSettingsModalTest, aClickOutsideClosesItWithoutAnAnswer)
{
    auto dialog = showDialog();
    // A corner of the editor that the dialog does not cover, so the click lands on the overlay.
    window.click ({ 5.0f, 5.0f });
    vltest::pumpMessagesFor (20);

    EXPECT_FALSE (isShown (dialog.get()));
    EXPECT_FALSE (dialog->isShowing());
    EXPECT_TRUE (answers.empty());
}

TEST_F (VLMidiImportSettingsModalTest, withoutACallbackTheButtonsOnlyCloseIt)
{
    for (const bool ok : { true, false })
    {
        // Calling an empty std::function throws, so the dialog has to test for a callback before
        // it answers, on both buttons.
        auto dialog = std::make_shared<VLMidiImportSettingsModal> (nullptr);
        editor.manager.showModal (dialog, dialogWidth, dialogHeight, true);
        vltest::pumpMessagesFor (20);

        window.clickOn (ok ? dialog->okButton : dialog->cancelButton);
        vltest::pumpMessagesFor (20);
        EXPECT_TRUE (dialog->dismissed) << ok;
        EXPECT_FALSE (isShown (dialog.get())) << ok;
    }
}

TEST_F (VLMidiImportSettingsModalTest, saysWhenItIsDestroyed)
{
    // Capturing starts before the dialog exists and includes debug lines. The inner scope ends the
    // dialog's life before the lines are counted.
    vltest::LogCapture capture (VLLogger::debugLevel);
    {
        VLMidiImportSettingsModal dialog ([] (bool, int) {});
    }
    EXPECT_EQ (capture.count ("VLMidiImportSettingsModal got destroyed"), 1);
}
