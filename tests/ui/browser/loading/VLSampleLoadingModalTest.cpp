/*
 * Checks how the sample loading dialog collects messages, ends a load and decides whether to
 * close. Messages enter the progress object shared with the processor's file manager, and the
 * dialog drains them into its log, which reaches the visible text box when the load ends. Most
 * tests play the file manager's part: they set the loading flag, call the begin method, queue
 * messages, then end the load through the timer or the end method. The last test makes a real,
 * failing load do this instead.
 */
#include "ui/browser/loading/VLSampleLoadingModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Ends in a line break, and each message brings its own in front, so an empty line separates this
// text from the first message.
const juce::String openingLine ("Depending on the size of the sample library, loading may take a while.\n");

class VLSampleLoadingModalTest : public ::testing::Test
{
protected:
    // Most tests never hand the dialog to a modal manager, so it gets its size here.
    VLSampleLoadingModalTest()
    {
        dialog->setSize (VLSampleLoadingModal::width, VLSampleLoadingModal::height);
    }

    // The error flag travels beside the text: a plain "a.wav" queued with it still counts as an
    // error.
    void queue (const juce::String& text, bool isError = false)     { progress.addMessage ({ text, isError }); }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    VLAudioProcessor processor;
    // Refers into the processor, so it must be declared after it. The dialog uses both and comes
    // last, which means it is destroyed first.
    VLLoadingProgress& progress { processor.fileManager.getProgress() };
    std::shared_ptr<VLSampleLoadingModal> dialog = std::make_shared<VLSampleLoadingModal> (processor, progress);
};
} // namespace

TEST_F (VLSampleLoadingModalTest, ABeginningLoadStartsAFreshLogThatCollectsTheMessagesInOrder)
{
    // Old log text must vanish when a load begins, but messages already queued must survive: the
    // log holds only the opening line after the begin call, and all three messages after the
    // drain.
    dialog->appendLogText ("from the last load");
    queue ("a.wav: OK");
    queue ("b.wav: ERROR", true);
    queue ("c.wav: OK");

    progress.loading = true;
    dialog->sampleLibraryLoadingBegins ("Demo");
    EXPECT_EQ (dialog->getLogText(), openingLine);
    EXPECT_FALSE (dialog->dismissesOnOutsideClick());

    dialog->drainLoadingMessages();
    EXPECT_EQ (dialog->getLogText(), openingLine + "\na.wav: OK\nb.wav: ERROR\nc.wav: OK");
    EXPECT_TRUE (dialog->hasErrors());
    // Draining takes the messages out of the queue, so a second drain cannot log them twice.
    EXPECT_TRUE (progress.popMessages().empty());

    // The log box shows the collected log only once the load is over.
    EXPECT_EQ (dialog->logEditor.getText(), openingLine);
    EXPECT_TRUE (dialog->logEditor.isReadOnly());
}

TEST_F (VLSampleLoadingModalTest, TheTimerEndsTheLoadOnceTheLoadingFlagClearsAndOnlyOnce)
{
    progress.loading = true;
    dialog->sampleLibraryLoadingBegins ({});
    queue ("a.wav: OK");

    // The timer's callback is called by hand, so the test does not wait for real ticks. While the
    // flag is set, a tick only moves messages to the log.
    dialog->timerCallback();
    EXPECT_TRUE (dialog->isLoadingActive());
    EXPECT_TRUE (dialog->getLogText().endsWith ("a.wav: OK"));

    // Queued before the flag clears, so the tick that ends the load must drain the queue first, or
    // b.wav would be missing from the final text.
    queue ("b.wav: OK");
    progress.loading = false;
    dialog->timerCallback();

    EXPECT_FALSE (dialog->isLoadingActive());
    EXPECT_EQ (dialog->logEditor.getText(), openingLine + "\na.wav: OK\nb.wav: OK\n \n ");
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());

    // A second end (the file manager's own) changes nothing.
    queue ("late.wav: OK");
    dialog->sampleLibraryLoadingEnds();
    EXPECT_FALSE (dialog->getLogText().contains ("late.wav"));
}

TEST_F (VLSampleLoadingModalTest, AnEndedLoadClosesTheDialogUnlessItHadErrors)
{
    // Staying shown depends on the error alone, while the note needs both an error and an SFZ
    // import, as the last two rows show.
    struct Case { const char* name; bool error, importedFromSfz; const char* title; bool staysShown, withNote; };
    const Case cases[] = {
        { "clean", false, false, "LOADING COMPLETE", false, false },
        { "with an error", true, false, "ERRORS WERE ENCOUNTERED", true, false },
        { "imported SFZ with an error", true, true, "ERRORS WERE ENCOUNTERED", true, true },
        { "imported SFZ, clean", false, true, "LOADING COMPLETE", false, false },
    };

    // The same dialog serves every row, so beginning a load must also forget earlier errors: the
    // last row is clean although the one before it failed.
    for (const auto& c : cases)
    {
        VLModalManager manager;
        manager.setSize (812, 375);
        manager.showModal (dialog, VLSampleLoadingModal::width, VLSampleLoadingModal::height, true);
        processor.fileManager.importedFromSfz = c.importedFromSfz;

        progress.loading = true;
        dialog->sampleLibraryLoadingBegins ({});
        queue ("a.wav", c.error);
        // No drain is called here and the loading flag is still set: ending the load collects the
        // waiting message itself, in time for the title and the decision to close.
        dialog->sampleLibraryLoadingEnds();

        EXPECT_EQ (dialog->titleLabel.getText(), c.title) << c.name;
        EXPECT_EQ (manager.getShownModals().size(), c.staysShown ? 1u : 0u) << c.name;
        EXPECT_EQ (dialog->getLogText().contains ("NOTE: You are importing an SFZ into Vellichordium format."), c.withNote) << c.name;

        if (c.withNote)
            vltest::ui::saveScreenshot (*dialog, "loading", "loading-dialog-sfz-import-errors");

        // A row with an error leaves the dialog up, so it is taken down before this row's manager
        // is destroyed. The fixture's own pointer keeps the dialog alive for the next row.
        manager.dismissAll();
    }
}

TEST_F (VLSampleLoadingModalTest, APresetThatCannotBeOpenedEndsTheLoadWithTheFileManagersMessage)
{
    // The dialog hears the file manager itself: the load begins and ends without anyone passing it on.
    const auto missing = vltest::getTestRoot().getChildFile ("Missing.vlpreset");
    const auto result = processor.fileManager.loadPresetFromUrl (juce::URL (missing), juce::URL (missing), {}, false,
                                                                 VLLoadingProgress::originUser);
    ASSERT_FALSE (result.succeeded);

    EXPECT_FALSE (dialog->isLoadingActive());
    // The opening line shows that the begin call arrived, and the closing blank lines that the end
    // did too, all before loadPresetFromUrl returned.
    EXPECT_EQ (dialog->logEditor.getText(), openingLine + "\nUnable to open the Vellichordium preset file: "
                                                + missing.getFullPathName() + "\n \n ");
    EXPECT_TRUE (dialog->hasErrors());
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());

    vltest::ui::saveScreenshot (*dialog, "loading", "loading-dialog-after-a-failed-open");
}
