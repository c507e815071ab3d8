// The sample-loading run of a preset: its messages and counts, a run cut short by the
// next load, and the check of the loaded preset that the timer runs once it has settled.

#include "VLLoadingRoadSupport.h"

using vltest::LoadingRoadTest;

namespace
{
using SampleLoadingRun = LoadingRoadTest;

const juce::String completionLine ("initializeSynthBasedonPreset(): Samples loading took ");

TEST_F (SampleLoadingRun, AMissingSampleIsReportedInOrderAndTheLoadingDialogComesUp)
{
    writeSample ("first.wav");
    writeSample ("third.wav");
    vltest::LogCapture log;

    ASSERT_TRUE (load (writePreset ("Three", { "first.wav", "second.wav", "third.wav" })));
    ASSERT_TRUE (waitUntilSettled());

    std::vector<std::pair<juce::String, bool>> messages;

    for (const auto& message : progress.popMessages())
        messages.emplace_back (message.text, message.isError);

    const std::vector<std::pair<juce::String, bool>> expected { { "first.wav: OK", false }, { "second.wav: ERROR", true },
                                                                { "third.wav: OK", false } };
    EXPECT_EQ (messages, expected);
    EXPECT_EQ (progress.totalSamples, 3);
    EXPECT_EQ (progress.loadedSamples, 2);
    EXPECT_DOUBLE_EQ (progress.fraction, 1.0);
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 2);
    EXPECT_EQ (LoadingRoadTest::countStartingWith (log.getNewMessages(), completionLine), 1);

    fileManager.timerCallback();
    EXPECT_TRUE (progress.verified);
    EXPECT_TRUE (progress.missingSamplesHandled);
    EXPECT_EQ (log.count ("At the end of verifyPreset(), there were still 1 samples missing."), 1);
    EXPECT_EQ (log.count ("[Sample Loading] Modal shown"), 1);

    // Checked once per loaded preset.
    fileManager.timerCallback();
    EXPECT_EQ (log.count ("[Sample Loading] Modal shown"), 1);
}

TEST_F (SampleLoadingRun, MissingSamplesOfRestoredStateWhoseLibraryIsMissingAskForTheLibrary)
{
    const std::pair<int, const char*> cases[] =
    {
        { VLLoadingProgress::originRestore, "[Missing Library] Modal displayed" },
        { VLLoadingProgress::originUser, "[Sample Loading] Modal shown" },
    };

    for (const auto& [origin, dialog] : cases)
    {
        ASSERT_TRUE (load (writePreset ("Lost", { "gone.wav" }), origin));
        ASSERT_TRUE (waitUntilSettled());
        progress.libraryMissing = true;

        vltest::LogCapture log;
        fileManager.verifyPreset (true);
        EXPECT_EQ (log.count (dialog), 1) << origin;
        EXPECT_EQ (log.count ("[Missing Library] Modal displayed") + log.count ("[Sample Loading] Modal shown"), 1) << origin;
    }
}

TEST_F (SampleLoadingRun, APresetWithoutSoundsCompletesAtOnceAndStillLogsItsTime)
{
    vltest::LogCapture log;
    ASSERT_TRUE (load (writePreset ("Empty", {})));

    EXPECT_EQ (progress.status, VLLoadingProgress::statusComplete);
    EXPECT_FALSE (progress.loading);
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (LoadingRoadTest::countStartingWith (log.getNewMessages(), completionLine), 1);
}

TEST_F (SampleLoadingRun, ASecondLoadLeavesNothingOfTheFirstRunBehind)
{
    writeSample ("first.wav");
    writeSample ("second.wav");
    const auto first = writePreset ("First", juce::StringArray::fromTokens (juce::String::repeatedString ("first.wav ", 2000).trim(), false));
    const auto second = writePreset ("Second", { "second.wav", "second.wav" });

    // Only the lines that are always written: the first run's 2 000 sample lines would
    // push the rest out of the recent lines.
    vltest::LogCapture log (VLLogger::errorLevel);
    ASSERT_TRUE (load (first));
    ASSERT_EQ (progress.totalSamples, 2000);
    ASSERT_TRUE (load (second));
    ASSERT_TRUE (waitUntilSettled());

    // Anything the first run could still have posted has arrived by now.
    vltest::pumpMessagesUntil ([] { return false; }, 300);

    for (const auto& message : progress.popMessages())
        EXPECT_TRUE (message.text.startsWith ("second.wav")) << message.text;

    EXPECT_EQ (progress.totalSamples, 2);
    EXPECT_EQ (progress.loadedSamples, 2);
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 2);
    EXPECT_EQ (LoadingRoadTest::countStartingWith (log.getNewMessages(), completionLine), 1);
    EXPECT_FALSE (progress.loading);
}

TEST_F (SampleLoadingRun, ANewerMinimumVersionIsShownOncePerRunThenTheMissingSamplesAreChecked)
{
    const std::pair<const char*, int> cases[] = { { "99.0.0", 1 }, { "1.0.0", 0 }, { "", 0 } };

    for (const auto& [version, dialogs] : cases)
    {
        // Made first: the file manager's own timer may check the preset while the run settles.
        vltest::LogCapture log;
        ASSERT_TRUE (load (writePreset ("Versioned", { "gone.wav" }, "minVersion='" + juce::String (version) + "'")));
        ASSERT_TRUE (waitUntilSettled());

        for (int tick = 0; tick < 3; ++tick)
            fileManager.timerCallback();

        EXPECT_EQ (log.count ("[Version Check] Modal displayed"), dialogs) << version;
        EXPECT_EQ (log.count ("[Sample Loading] Modal shown"), 1 - dialogs) << version;

        // Closing the dialog checks the samples, without the version again.
        fileManager.verifyPreset (false);
        fileManager.verifyPreset (true);
        EXPECT_EQ (log.count ("[Version Check] Modal displayed"), dialogs) << version;
        EXPECT_GE (log.count ("[Sample Loading] Modal shown"), 1) << version;
    }
}
} // namespace
