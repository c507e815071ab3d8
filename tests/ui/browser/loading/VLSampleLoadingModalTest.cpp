#include "ui/browser/loading/VLSampleLoadingModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::String openingLine ("Depending on the size of the sample library, loading may take a while.\n");

class VLSampleLoadingModalTest : public ::testing::Test
{
protected:
    VLSampleLoadingModalTest()
    {
        dialog->setSize (VLSampleLoadingModal::width, VLSampleLoadingModal::height);
    }

    void queue (const juce::String& text, bool isError = false)     { progress.addMessage ({ text, isError }); }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    VLAudioProcessor processor;
    VLLoadingProgress& progress { processor.fileManager.getProgress() };
    std::shared_ptr<VLSampleLoadingModal> dialog = std::make_shared<VLSampleLoadingModal> (processor, progress);
};
} // namespace

TEST_F (VLSampleLoadingModalTest, ABeginningLoadStartsAFreshLogThatCollectsTheMessagesInOrder)
{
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

    dialog->timerCallback();
    EXPECT_TRUE (dialog->isLoadingActive());
    EXPECT_TRUE (dialog->getLogText().endsWith ("a.wav: OK"));

    queue ("b.wav: OK");
    progress.loading = false;
    dialog->timerCallback();

    EXPECT_FALSE (dialog->isLoadingActive());
    EXPECT_EQ (dialog->logEditor.getText(), openingLine + "\na.wav: OK\nb.wav: OK");
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());

    // A second end (the file manager's own) changes nothing.
    queue ("late.wav: OK");
    dialog->sampleLibraryLoadingEnds();
    EXPECT_FALSE (dialog->getLogText().contains ("late.wav"));
}

TEST_F (VLSampleLoadingModalTest, APresetThatCannotBeOpenedEndsTheLoadWithTheFileManagersMessage)
{
    // The dialog hears the file manager itself: the load begins and ends without anyone passing it on.
    const auto missing = vltest::getTestRoot().getChildFile ("Missing.vlpreset");
    const auto result = processor.fileManager.loadPresetFromUrl (juce::URL (missing), juce::URL (missing), {}, false,
                                                                 VLLoadingProgress::originUser);
    ASSERT_FALSE (result.succeeded);

    EXPECT_FALSE (dialog->isLoadingActive());
    EXPECT_EQ (dialog->logEditor.getText(), openingLine + "\nUnable to open the Vellichordium preset file: " + missing.getFullPathName());
    EXPECT_TRUE (dialog->hasErrors());
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());

    vltest::ui::saveScreenshot (*dialog, "loading", "loading-dialog-after-a-failed-open");
}
