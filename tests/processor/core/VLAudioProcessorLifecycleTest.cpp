// The processor's life: construction, the start-up deferral and the login restore it
// schedules, host calls before preparation and after destruction began, destruction
// while samples load or off the message thread, and two processors in one process.

#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include "../VLManualClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A clock the test sets by hand, and the delayed calls the processor asked for. */
using vltest::ManualClock;

TEST (AudioProcessorLifecycle, TheTitleNamesTheVersionAndTheRunningDeliverable)
{
    const std::pair<juce::AudioProcessor::WrapperType, const char*> cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, "Vellichordium 1.23.5 (VST3)" },
        { juce::AudioProcessor::wrapperType_Standalone, "Vellichordium 1.23.5 (Standalone)" },
        { juce::AudioProcessor::wrapperType_AAX, "Vellichordium 1.23.5 (AAX)" },
    };

    for (const auto& [type, title] : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        VLAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        EXPECT_EQ (processor.getTitleText(), title);
        EXPECT_EQ (processor.fileManager.presetName.toString(), title);   // shown until a preset is loaded
    }
}

TEST (AudioProcessorLifecycle, AProcessorMadeWithoutAnEditorFactoryHasNoEditorAndAHeadlessFileManager)
{
    // As tools and tests make one: nothing of the user interface is linked or made.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    VLAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditorIfNeeded(), nullptr);
    EXPECT_EQ (processor.pluginDelegate, nullptr);
    EXPECT_FALSE (processor.fileManager.getDelegate().hasEditor());
}

TEST (AudioProcessorLifecycle, TheLoginIsRestoredOnceBetweenFiveAndTenSecondsAfterTheDeferral)
{
    ManualClock clock;
    auto processor = std::make_unique<VLAudioProcessor> (clock.make());
    vltest::LogCapture log;

    clock.now += 500;
    processor->timerCallback();
    EXPECT_FALSE (processor->hasStartupDeferralPassed());
    EXPECT_TRUE (clock.delayedCalls.empty());

    clock.now += 1;
    EXPECT_TRUE (processor->hasStartupDeferralPassed());
    processor->timerCallback();
    processor->timerCallback();
    ASSERT_EQ (clock.delayedCalls.size(), 1u);
    EXPECT_GE (clock.delayedCalls[0].first, 5000);
    EXPECT_LE (clock.delayedCalls[0].first, 9999);
    EXPECT_TRUE (processor->loginRestoreScheduled);

    clock.delayedCalls[0].second();
    EXPECT_EQ (log.count ("restoreLoginSession(): no stored login to restore."), 1);

    // A restore that comes due after the processor has gone finds nothing to reach.
    processor.reset();
    clock.delayedCalls[0].second();
    EXPECT_EQ (log.count ("restoreLoginSession(): no stored login to restore."), 1);
}

TEST (AudioProcessorLifecycle, TheRandomNotesTestPlaysScaleNotesAndReleasesThemAll)
{
    VLAudioProcessor processor;
    processor.random.setSeed (7);

    processor.toggleRandomNotesTest();
    EXPECT_TRUE (processor.isRandomNotesTestActive());

    for (int tick = 0; tick < 40; ++tick)
        processor.timerCallback();

    int sounding = 0;

    for (int note = 0; note < 128; ++note)
    {
        if (! processor.keyboardState.isNoteOn (1, note))
            continue;

        ++sounding;
        EXPECT_GE (note, 36);
        EXPECT_LE (note, 81);
        EXPECT_NE (note % 12, 11) << note;                      // the scale's last step is never drawn
        EXPECT_TRUE (juce::Array<int> ({ 0, 2, 4, 5, 7, 9 }).contains (note % 12)) << note;
    }

    EXPECT_GT (sounding, 0);
    EXPECT_LE (sounding, 15);

    processor.toggleRandomNotesTest();
    EXPECT_FALSE (processor.isRandomNotesTestActive());

    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (processor.keyboardState.isNoteOn (1, note)) << note;
}

TEST (AudioProcessorLifecycle, TheRandomNotesTestEndsItsDrawWhenEveryCandidateIsHeldAndUnmapped)
{
    VLAudioProcessor processor;

    for (int octave = 3; octave <= 6; ++octave)
        for (int step : { 0, 2, 4, 5, 7, 9 })
            processor.keyboardState.noteOn (1, step + 12 * octave, 1.0f);

    processor.toggleRandomNotesTest();
    processor.timerCallback();      // returns, with one of the held notes struck again
    EXPECT_TRUE (processor.isRandomNotesTestActive());
}

TEST (AudioProcessorLifecycle, HostCallsBeforePreparationOrAfterShutdownBeganDoNothing)
{
    VLAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

    buffer.applyGain (0.0f);
    buffer.setSample (0, 0, 1.0f);
    processor.processBlock (buffer, midi);                  // not prepared yet: silence
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    processor.hostCalls.close();                            // what destruction does first

    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.tempoManager.getSampleRate(), 44100.0f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);

    juce::MemoryBlock otherState;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Vellichordium"), otherState);
    processor.setStateInformation (otherState.getData(), (int) otherState.getSize());
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

TEST (AudioProcessorLifecycle, DestructionWhileSamplesLoadCancelsTheRunAndDropsTheQueuedTasks)
{
    auto processor = std::make_unique<VLAudioProcessor>();
    auto& progress = processor->fileManager.getProgress();
    std::atomic<bool> taskRunning { false };
    std::atomic<int> queuedTasksRun { 0 };

    // A task of a loading run: it returns at its next look at the cancel request.
    processor->fileManager.loadingThread.addTask ([&]
    {
        taskRunning = true;

        while (! progress.cancelRequested)
            juce::Thread::sleep (5);
    });

    // Queued behind it, each of these would keep the destructor two seconds more.
    for (int i = 0; i < 10; ++i)
        processor->fileManager.loadingThread.addTask ([&] { ++queuedTasksRun; juce::Thread::sleep (2000); });

    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return taskRunning.load(); }));

    processor.reset();
    EXPECT_EQ (queuedTasksRun.load(), 0);
}

TEST (AudioProcessorLifecycle, AProcessorDestroyedOffTheMessageThreadHoldsTheMessageThreadMeanwhile)
{
    ManualClock clock;
    auto* processor = new VLAudioProcessor (clock.make());

    std::atomic<bool> destroyed { false };
    std::thread host ([&] { delete processor; destroyed = true; });

    // The destructor waits for this thread to let it in; meanwhile this thread keeps
    // handling messages, and none of them reaches the processor being destroyed.
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return destroyed.load(); }, 10000));
    host.join();
}

TEST (AudioProcessorLifecycle, ClosingOneOfTwoProcessorsLeavesTheOtherItsLogFile)
{
    vltest::LogCapture capture (VLLogger::detailLevel);
    auto first = std::make_unique<VLAudioProcessor>();
    auto second = std::make_unique<VLAudioProcessor>();

    VLLogger::getInstance()->logError ("two processors are open");
    const auto file = VLLogger::getInstance()->getLogFile();
    ASSERT_NE (file, juce::File());

    first.reset();
    VLLogger::getInstance()->logError ("one processor is left");
    EXPECT_EQ (VLLogger::getInstance()->getLogFile(), file);
    EXPECT_TRUE (file.loadFileAsString().contains ("one processor is left"));

    // The last one ends the file; the next line begins another.
    second.reset();
    EXPECT_EQ (VLProcessWideServices::getUserCount(), 0);
    VLLogger::getInstance()->logError ("no processor is left");
    EXPECT_NE (VLLogger::getInstance()->getLogFile(), file);
    EXPECT_FALSE (file.loadFileAsString().contains ("no processor is left"));
}

TEST (AudioProcessorLifecycle, AMemoryWarningUnloadsThePresetAndTellsEachListenerOnce)
{
    struct Counter : VLAudioProcessor::Listener
    {
        void lowMemoryWarning() override { ++warnings; }
        int warnings = 0;
    };

    VLAudioProcessor processor;
    Counter first, second, stranger;
    processor.addListener (&first);
    processor.addListener (&second);
    processor.removeListener (&stranger);       // never added: nothing happens

    processor.parameterTree.state.setProperty ("marker", 1, nullptr);
    processor.memoryWarningReceived();

    EXPECT_EQ (first.warnings, 1);
    EXPECT_EQ (second.warnings, 1);
    EXPECT_FALSE (processor.parameterTree.state.hasProperty ("marker"));
    EXPECT_TRUE (processor.instrument.groups.isEmpty());

    processor.removeListener (&first);
    processor.removeListener (&second);
}
} // namespace
