// The sample-loading run: one task per sound on the "Sample Loading Thread", a final task
// that ends the run, its completion on the message thread, and the check of the loaded
// preset that the timer runs afterwards.

#include "processor/loading/VLFileManager.h"

#include "engine/samples/VLSamplerSound.h"
#include "engine/voices/VLMPESampler.h"
#include "foundation/ids/VLIds.h"
#include "foundation/library/VLVersionNumber.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}

const juce::Identifier minVersionAttribute ("minVersion");

int countWaiting (VLInstrument& instrument)
{
    auto& waiting = instrument.soundsWaitingToLoad;
    const juce::ScopedLock sl (waiting.getLock());
    return waiting.size();
}
} // namespace

void VLFileManager::beginSampleLoading()
{
    log().logDetail ("Beginning sample load process.");

    auto& waiting = instrument.soundsWaitingToLoad;
    juce::ReferenceCountedArray<VLSamplerSound> sounds;

    {
        const juce::ScopedLock sl (waiting.getLock());
        sounds.addArray (waiting);
    }

    progress.status = VLLoadingProgress::statusSamplesLoading;
    progress.cancelRequested = false;
    progress.loadedSamples = 0;
    progress.fraction = 0.0;
    progress.clearMessages();
    progress.totalSamples = sounds.size();
    progress.versionDialogShown = false;

    if (sounds.isEmpty())
    {
        processor.sequenceManager.reset();
        progress.markComplete();
        return;
    }

    const int generation = runGeneration;

    // Each sample path is read here, on the message thread, so the tasks never read
    // the preset tree while the message thread may be editing it.
    for (auto* sound : sounds)
    {
        VLSamplerSound::Ptr soundPtr (sound);
        const auto pathText = sound->getAttribute (VLIds::path, true, juce::String()).toString();
        const auto pathRevision = sound->getPathRevision();
        loadingThread.addTask ([this, soundPtr, pathText, pathRevision, generation]() mutable
        {
            loadSound (soundPtr, pathText, pathRevision, generation);

            // The zone's node may be gone, leaving this the last reference; a zone is taken
            // apart (tree listeners and all) on the message thread only.
            juce::MessageManager::callAsync ([zone = std::move (soundPtr)] {});
        });
    }
}

void VLFileManager::queueSynthInitialisation (double startTimeMs)
{
    const int generation = runGeneration;
    loadingThread.addTask ([this, startTimeMs, generation] { initializeSynthBasedonPreset (startTimeMs, generation); });
}

void VLFileManager::cancelSampleLoading (int timeoutMs)
{
    progress.cancelRequested = true;
    ++runGeneration;

    // Waits for the task under way, however long it takes: the thread is never killed, so
    // once this returns no task of the old run is running and none is queued.
    loadingThread.stopAndClear (timeoutMs);
    progress.cancelRequested = false;
}

void VLFileManager::loadSound (const VLSamplerSound::Ptr& sound, const juce::String& samplePathText, int pathRevision, int generation)
{
    // A sound whose node has gone is not reported.
    if (! isCurrentRun (generation) || sound->isRetired())
        return;

    sound->attachToPath (samplePathText, pathRevision);

    // The read may have outlasted the run.
    if (! isCurrentRun (generation))
        return;

    if (sound->isFileValid())
    {
        auto& waiting = instrument.soundsWaitingToLoad;
        const juce::ScopedLock sl (waiting.getLock());

        // A sound whose node was removed meanwhile has left the list and stays out of the sampler.
        if (! waiting.contains (sound.get()))
            return;

        processor.sampler.addSound (sound);
        waiting.removeObject (sound.get());
        progress.sampleLoaded (sound->getFileName());
    }
    else
    {
        progress.addMessage ({ sound->getFileName() + ": ERROR", true });
    }
}

void VLFileManager::initializeSynthBasedonPreset (double startTimeMs, int generation)
{
    if (processor.isShuttingDown() || ! isCurrentRun (generation))
        return;

    // Asked for before the loading flag drops, so no block plays the new preset with the
    // old sequences; the audio thread applies it at its next block.
    processor.sequenceManager.reset();

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startTimeMs) / 1000.0;

    // The rest belongs to the message thread: the MIDI set-up and the buffers are the
    // engine's settings, and the loading flag drops only once they are in place.
    juce::MessageManager::callAsync ([self = juce::WeakReference<VLFileManager> (this), generation, seconds]
    {
        if (auto* fileManager = self.get())
            fileManager->finishLoadOnMessageThread (generation, seconds);
    });
}

void VLFileManager::finishLoadOnMessageThread (int generation, double seconds)
{
    // A completion posted just before the next load began belongs to nobody now.
    if (generation != runGeneration)
    {
        stopTimer();
        return;
    }

    // Buffers whose mode or size changed during the run, then the instrument's
    // pitch-bend range as the master range unless the user chose one.
    progress.markComplete();
    processor.refreshSampleBuffers();
    processor.applyMidiSettings();
    settledRunGeneration = generation;

    log().logError ("initializeSynthBasedonPreset(): Samples loading took " + juce::String (seconds) + " seconds");
}

//==============================================================================
void VLFileManager::verifyPreset (bool checkVersion)
{
    if (! (bool) progress.presetReady.getValue())
        return;

    log().logDebug ("verifyPreset() begins for `" + libraryCanonicalUrl.toString (true) + "` loaded from `"
                    + libraryUrl.toString (true) + "`");

    if (checkVersion && ! progress.versionDialogShown)
    {
        const auto required = processor.parameterTree.state.getProperty (minVersionAttribute).toString();

        if (required.isNotEmpty()
             && VLVersionNumber::fromString (VL_VERSION_STRING) < VLVersionNumber::fromString (required))
        {
            // The dialog's buttons come back here with the version check off.
            progress.verified = true;
            progress.missingSamplesHandled = true;
            progress.versionDialogShown = true;
            delegate->showVersionCheckModal (delegate->createMinVersionModal (required), 350, 160, true);
            return;
        }
    }

    const auto missing = countWaiting (instrument);

    if (missing == 0)
    {
        progress.verified = true;
        progress.missingSamplesHandled = true;
        return;
    }

    log().logDebug ("There were initially " + juce::String (missing) + " missing samples.");
    progress.verified = true;
    log().logDetail ("At the end of verifyPreset(), there were still " + juce::String (countWaiting (instrument))
                     + " samples missing.");
    progress.missingSamplesHandled = true;

    if (progress.loadOrigin == VLLoadingProgress::originRestore && progress.libraryMissing)
        delegate->showMissingLibraryModal (delegate->createMissingLibraryModal (libraryCanonicalUrl), 320, 250, true);
    else
        delegate->setSampleLoadingModalVisible (true);
}
