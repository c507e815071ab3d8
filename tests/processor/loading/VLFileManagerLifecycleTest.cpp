// The file manager as an object: its delegates, listeners and loading progress, and the
// timer that loads the initial preset once the processor's start-up deferral is over.

#include "foundation/files/VLFolders.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include "../VLManualClock.h"

#include <gtest/gtest.h>

namespace
{
using vltest::ManualClock;

/** A library bundle with one preset that plays one sample over the whole keyboard. */
juce::File writeBundle (const juce::File& bundle, const juce::String& presetName)
{
    // Does nothing if the bundle exists, so a second call with another name adds a second preset
    // to the same library.
    bundle.createDirectory();
    vltest::AudioFileSpec spec;
    spec.frames = 44100;
    vltest::writeAudioFile (bundle.getChildFile ("tone.wav"), spec);

    auto preset = bundle.getChildFile (presetName + ".vlpreset");
    // The sample path is relative to the preset's own folder, and the one sample gives a finished
    // load exactly one group.
    preset.replaceWithText ("<Vellichordium><groups><group>"
                            "<sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/>"
                            "</group></groups></Vellichordium>");
    return preset;
}

// Builds a state in the binary form JUCE hosts store. The marker on the root turns up as a
// property of the parameter tree, so a test can tell whose state was applied.
juce::MemoryBlock stateWithMarker (const juce::String& marker)
{
    juce::XmlElement state ("Vellichordium");
    state.setAttribute ("marker", marker);
    state.createNewChildElement ("groups");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// The processor reads its time from a clock the tests move by hand, and they call timerCallback()
// themselves. The deferral is therefore crossed by adding to clock.now, without real waiting.
class FileManagerLifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<VLAudioProcessor> (clock.make());
    }

    void TearDown() override
    {
        // The processor goes first, since it may still be using files in the folder deleted next.
        processor.reset();
        defaultLibraryFolder().deleteRecursively();
    }

    VLFileManager& fileManager() { return processor->fileManager; }

    static juce::File defaultLibraryFolder()   { return getDefaultSampleLibraryFolder(); }

    // Loading continues after the call that began it, and messages must be pumped for it to
    // finish. Returns false if the status is not complete, or loading is still set, after ten
    // seconds.
    bool waitForLoading()
    {
        auto& progress = fileManager().getProgress();
        return vltest::pumpMessagesUntil ([&] { return progress.status == VLLoadingProgress::statusComplete && ! progress.loading; }, 10000);
    }

    // Declared before the processor so that the clock outlives it.
    ManualClock clock;
    std::unique_ptr<VLAudioProcessor> processor;
};

TEST_F (FileManagerLifecycle, StartsWithItsTimerAndTheDefaultLibraryInTheLibraryFolder)
{
    EXPECT_TRUE (fileManager().isTimerRunning());
    EXPECT_EQ (fileManager().getTimerInterval(), 500);
    EXPECT_EQ (fileManager().sampleLibraryFolder, defaultLibraryFolder());
    EXPECT_TRUE (defaultLibraryFolder().isDirectory());
    EXPECT_EQ (fileManager().defaultLibraryBundle, defaultLibraryFolder().getChildFile ("Quillmere.vlbundle"));
    EXPECT_EQ (fileManager().getProgress().sampleLibraryFolderStatus, 3);      // no folder chosen yet
    // Until a preset has been opened, the preset folder is just the working directory.
    EXPECT_EQ (fileManager().presetFolder, juce::File::getCurrentWorkingDirectory());
    EXPECT_FALSE (fileManager().getDelegate().hasEditor());                     // no delegate given: headless
}

TEST_F (FileManagerLifecycle, TheInitialPresetLoadsOnceAndOnlyAfterTheDeferral)
{
    writeBundle (fileManager().defaultLibraryBundle, "Default");

    // 499 ms is still inside the deferral, so the tick must leave everything alone and keep the
    // timer running. Two more make 501, and the next tick loads.
    clock.now += 499;
    fileManager().timerCallback();
    EXPECT_FALSE (fileManager().initialPresetStarted);
    EXPECT_TRUE (fileManager().libraryUrl.isEmpty());
    EXPECT_TRUE (fileManager().isTimerRunning());

    clock.now += 2;
    fileManager().timerCallback();
    EXPECT_TRUE (fileManager().initialPresetStarted);
    // A library with a single preset is opened without asking. The name is set by the time the
    // callback returns, while the samples follow later.
    EXPECT_EQ (fileManager().presetName.toString(), "Default");
    EXPECT_EQ (fileManager().getProgress().loadOrigin, VLLoadingProgress::originRestore);
    ASSERT_TRUE (waitForLoading());
    EXPECT_EQ (processor->instrument.groups.size(), 1);

    // Later ticks never load it again.
    vltest::LogCapture log;
    // Started after the first load, the log would show a repeated one. By the end of these ticks
    // the timer has also stopped itself.
    for (int tick = 0; tick < 3; ++tick)
        fileManager().timerCallback();

    EXPECT_EQ (log.count ("Loading preset from URL:" + juce::URL (fileManager().defaultLibraryBundle.getChildFile ("Default.vlpreset")).toString (true)), 0);
    EXPECT_FALSE (fileManager().isTimerRunning());
}

TEST_F (FileManagerLifecycle, HostStateThatArrivedDuringTheDeferralWinsOverTheDefaultLibrary)
{
    writeBundle (fileManager().defaultLibraryBundle, "Default");
    const auto state = stateWithMarker ("from the host");
    // The clock has not moved, so the state is held back for the first tick after the deferral.
    processor->setStateInformation (state.getData(), (int) state.getSize());

    // A host that saves before the state has been applied gets it back unchanged.
    juce::MemoryBlock saved;
    // Before that tick the tree does not yet hold the host's state. Saving from the tree would
    // lose it, so the waiting state itself is handed back.
    processor->getStateInformation (saved);
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->getStringAttribute ("marker"), "from the host");

    clock.now += 501;
    fileManager().timerCallback();

    EXPECT_EQ (processor->parameterTree.state["marker"].toString(), "from the host");
    // The default bundle is on disk, so an empty URL means it was passed over in favour of the
    // host's state.
    EXPECT_TRUE (fileManager().libraryUrl.isEmpty());
    EXPECT_EQ (fileManager().getProgress().loadOrigin, VLLoadingProgress::originRestore);
}

TEST_F (FileManagerLifecycle, StateArrivingAfterTheDeferralIsAppliedAtOnceAndEndsTheStartUpLoad)
{
    writeBundle (fileManager().defaultLibraryBundle, "Default");
    // The deferral is over, but no tick has run yet, so the start-up load is still open when the
    // state arrives.
    clock.now += 501;

    const auto state = stateWithMarker ("late");
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (processor->parameterTree.state["marker"].toString(), "late");
    // Applying the state also marks the start-up load as done. Without that, the tick below would
    // open the default library over it.
    EXPECT_TRUE (fileManager().initialPresetStarted);

    fileManager().timerCallback();
    EXPECT_TRUE (fileManager().libraryUrl.isEmpty());       // the default library stays closed
}

TEST_F (FileManagerLifecycle, TheDefaultLibraryIsNotOpenedOverAPresetOrAMissingBundle)
{
    // No bundle on disk.
    clock.now += 501;
    fileManager().timerCallback();
    // A missing bundle still counts as the one start-up attempt, so the timer does not try again.
    EXPECT_TRUE (fileManager().initialPresetStarted);
    EXPECT_TRUE (fileManager().libraryUrl.isEmpty());

    // A preset opened before the initial load.
    writeBundle (fileManager().defaultLibraryBundle, "Default");
    vltest::ScopedTempFolder other;
    const auto preset = writeBundle (other.getChildFile ("Other.vlbundle"), "Other");
    ASSERT_TRUE (fileManager().loadPresetFromUrl (juce::URL (preset), juce::URL (preset), {}, false, VLLoadingProgress::originUser).succeeded);
    ASSERT_TRUE (waitForLoading());

    // Called directly because the start-up load is already marked as done and a tick would skip
    // it. The default bundle exists by now, so the open preset is the one thing that can keep it
    // closed.
    fileManager().loadInitialPreset();
    // Compared as text: JUCE 7's URL comparison memcmps its empty post data from a null pointer.
    EXPECT_EQ (fileManager().libraryUrl.toString (true), juce::URL (preset).toString (true));
}

TEST_F (FileManagerLifecycle, ALibraryWithSeveralPresetsIsOfferedThroughTheDelegate)
{
    // Both presets go into the same bundle, which leaves no obvious choice, so the delegate is
    // asked.
    writeBundle (fileManager().defaultLibraryBundle, "First");
    writeBundle (fileManager().defaultLibraryBundle, "Second");
    vltest::LogCapture log;

    clock.now += 501;
    fileManager().timerCallback();

    EXPECT_EQ (fileManager().libraryPresetUrls.size(), 2);
    // The headless delegate logs the request and selects nothing, so both presets are listed but
    // no library is opened.
    EXPECT_EQ (log.count ("  Headless mode: no selection made"), 1);
    EXPECT_TRUE (fileManager().libraryUrl.isEmpty());
}

TEST_F (FileManagerLifecycle, ARejectedPresetLeavesTheStatusAtZeroWithItsMessage)
{
    const juce::URL url ("file:///nowhere/x.vlpreset");
    // The root element is not a preset's, so the call fails before a load begins.
    EXPECT_FALSE (fileManager().loadStateFromXML (std::make_unique<juce::XmlElement> ("NotAPreset"), url, url, {}, "x", {}, 3));

    auto& progress = fileManager().getProgress();
    // A rejected document leaves no status behind, unlike a preset file that is missing, which
    // ends in statusFailed.
    EXPECT_EQ (progress.status, VLLoadingProgress::statusNone);
    EXPECT_FALSE (progress.loading);

    const auto messages = progress.popMessages();
    // Stops the test unless there is exactly one message, since the next lines read the first
    // element.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].text, "Unable to parse XML from Vellichordium preset file: " + url.toString (true));
    EXPECT_TRUE (messages[0].isError);

    // Written in capitals, the root is still a preset's.
    EXPECT_TRUE (fileManager().loadStateFromXML (std::make_unique<juce::XmlElement> ("VELLICHORDIUM"), url, url, {}, "x", {}, 3));
}

TEST_F (FileManagerLifecycle, ListenersHearOfLoadsAndUnknownOnesAreIgnored)
{
    struct Recorder : VLFileManager::Listener
    {
        void sampleLibraryLoadingBegins (const juce::String& name) override { events.add ("begins " + name); }
        void presetLoaded() override                                        { events.add ("loaded"); }
        void sampleLibraryLoadingEnds() override                            { events.add ("ends"); }
        juce::StringArray events;
    };

    Recorder recorder, stranger;
    // Removing a listener that was not added must have no effect, on it or on the others.
    fileManager().removeListener (&stranger);
    fileManager().addListener (&recorder);

    vltest::ScopedTempFolder folder;
    const auto preset = writeBundle (folder.getChildFile ("Lib.vlbundle"), "Piano");
    fileManager().loadPresetFromUrl (juce::URL (preset), juce::URL (preset), {}, false, VLLoadingProgress::originUser);
    ASSERT_TRUE (waitForLoading());

    const auto missing = juce::URL (folder.getChildFile ("missing.vlpreset"));
    // A failed load shows in the result and the status. The listener hears nothing of it, so the
    // event list below ends with the first load.
    EXPECT_FALSE (fileManager().loadPresetFromUrl (missing, missing, {}, false, VLLoadingProgress::originUser).succeeded);
    EXPECT_EQ (fileManager().getProgress().status, VLLoadingProgress::statusFailed);

    // Loading is announced twice, first with an empty name and then with the file name once the
    // preset itself is loaded. The end comes after the samples.
    EXPECT_EQ (recorder.events, juce::StringArray ({ "begins ", "loaded", "begins Piano.vlpreset", "ends" }));
    // The recorder is a local variable and the processor lives until TearDown, so it has to be
    // unregistered here.
    fileManager().removeListener (&recorder);
}

TEST_F (FileManagerLifecycle, TheEndOfALoadResetsTheSequencesAtTheNextAudioBlock)
{
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto& sequences = processor->sequenceManager;
    sequences.addSequence (std::make_shared<VLSequenceSource> (juce::ValueTree::fromXml ("<sequence><note note='60' position='0'/></sequence>")),
                           true, "held", 1.0f, 0, 1.0f, 1, 0, true);
    // The sequence is running after this block, which gives the later reset a player to stop.
    processor->processBlock (buffer, midi);
    ASSERT_EQ (sequences.getPlayer (0).getState(), VLSequencePlayer::playing);

    writeBundle (fileManager().defaultLibraryBundle, "Default");
    clock.now += 501;
    fileManager().timerCallback();
    ASSERT_TRUE (waitForLoading());

    // The loading side only asks; the players belong to the audio thread.
    EXPECT_EQ (sequences.getPlayer (0).getState(), VLSequencePlayer::playing);
    // The reset requested at the end of the load is carried out inside this block, so the player
    // changes from playing to stopped here and not earlier.
    processor->processBlock (buffer, midi);
    EXPECT_EQ (sequences.getPlayer (0).getState(), VLSequencePlayer::stopped);
    // The player also gives up its tag: -1 means that no player answers to "held" now.
    EXPECT_EQ (sequences.findPlayerFor ("held"), -1);
}

TEST (FileManagerHeadlessDelegate, LogsEveryRequestAndAnswersNo)
{
    VLFileManagerHeadlessDelegate delegate;
    vltest::LogCapture log (VLLogger::detailLevel);

    delegate.showMessage ("Hello");

    // An optional tells an answer of no from a callback that was not called, which a plain bool
    // starting as false could not.
    std::optional<bool> answer;
    delegate.askYesNoQuestion ("Install the library?", "Install", "Skip", [&] (bool yes) { answer = yes; }, 400, 200, true);
    ASSERT_TRUE (answer.has_value());       // answered before the call returned
    EXPECT_FALSE (*answer);
    // The callback may be null. The question is logged just the same and nothing is called.
    delegate.askYesNoQuestion ("Unanswered?", "Yes", "No", nullptr, 0, 0, false);

    delegate.showChooseLibraryPresetDialog ({ juce::URL ("file:///lib/A.vlpreset"), juce::URL ("file:///lib/B.vlpreset") }, "Lib");
    delegate.showVersionCheckModal (nullptr, 0, 0, false);
    delegate.showMissingLibraryModal (nullptr, 0, 0, false);
    delegate.setSampleLoadingModalVisible (true);
    delegate.setSampleLoadingModalVisible (false);
    delegate.presetLoaded();
    delegate.loadingStarted ("Piano");
    delegate.loadingFinished();

    // The list follows the order of the calls above. Presets appear by file name, not by full URL,
    // and each question is followed by its options and the default answer.
    EXPECT_EQ (log.getNewMessages(), juce::StringArray ({
        "[Message] Hello",
        "[Yes/No Question] Install the library?", "  Options: Install / Skip", "  Headless mode: defaulting to NO",
        "[Yes/No Question] Unanswered?", "  Options: Yes / No", "  Headless mode: defaulting to NO",
        "[Choose Preset Dialog] Library: Lib", "  Available presets:", "    - A.vlpreset", "    - B.vlpreset",
        "  Headless mode: no selection made",
        "[Version Check] Modal displayed", "[Missing Library] Modal displayed",
        "[Sample Loading] Modal shown", "[Sample Loading] Modal hidden",
        "[UI] Preset loaded, would update UI in plugin mode", "[Loading] Starting: Piano", "[Loading] Finished" }));

    // Without an editor the delegate still answers: with fixed bounds, an image that is not valid,
    // and false for busy and for having an editor.
    EXPECT_EQ (delegate.getEditorBounds(), juce::Rectangle<int> (0, 0, 812, 375));
    EXPECT_FALSE (delegate.createEditorSnapshot ({ 0, 0, 10, 10 }).isValid());
    EXPECT_FALSE (delegate.isEditorBusy());
    EXPECT_FALSE (delegate.hasEditor());
}

TEST (FileManagerDelegate, AGivenDelegateIsUsedInsteadOfTheHeadlessOne)
{
    // Differs from the headless delegate in this one answer, so a true from the file manager
    // proves that the given object was used.
    struct EditorDelegate : VLFileManagerHeadlessDelegate
    {
        bool hasEditor() override { return true; }
    };

    VLAudioProcessor processor;
    // Declared before the file manager, which keeps using it, so that it is destroyed later.
    EditorDelegate delegate;
    VLFileManager fileManager (processor, nullptr, nullptr, &delegate);
    EXPECT_TRUE (fileManager.getDelegate().hasEditor());
}

TEST (LoadingProgress, CountsLoadedSamplesAndResets)
{
    VLLoadingProgress progress;
    progress.reset();
    progress.totalSamples = 4;

    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        progress.sampleLoaded (name);

    // Three of four samples give 3 / 4 = 0.75.
    EXPECT_DOUBLE_EQ (progress.fraction, 0.75);
    // The newest message is the last in the list.
    EXPECT_EQ (progress.popMessages().back().text, "c.wav: OK");

    // Completion sets the fraction to 1.0 whatever the count. With one sample missing, it would
    // otherwise stay at 0.75.
    progress.markComplete();                    // the fourth sound failed
    EXPECT_DOUBLE_EQ (progress.fraction, 1.0);
    EXPECT_EQ (progress.status, VLLoadingProgress::statusComplete);

    // Given a value other than originNone so that the reset has something to clear.
    progress.loadOrigin = VLLoadingProgress::originUser;
    progress.reset();
    EXPECT_EQ (progress.loadOrigin, VLLoadingProgress::originNone);
    EXPECT_EQ (progress.status, VLLoadingProgress::statusNone);
    EXPECT_DOUBLE_EQ (progress.fraction, 0.0);
}
} // namespace
