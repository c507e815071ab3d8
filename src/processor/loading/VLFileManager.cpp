#include "processor/loading/VLFileManager.h"
#include "engine/voices/VLMPESampler.h"
#include "engine/samples/VLSamplerSound.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/files/VLPresetPaths.h"
#include "processor/core/VLAudioProcessor.h"

VLFileManager::VLFileManager (VLAudioProcessor& processorToUse, VLSettings* settingsToUse)
    : presetFolder (juce::File::getCurrentWorkingDirectory()),
      processor (processorToUse),
      instrument (processorToUse.instrument),
      settings (settingsToUse)
{
    progress.reset();
}

VLFileManager::~VLFileManager()
{
    progress.cancelRequested = true;
    loadingThread.stopAndClear (1000);
}

juce::String VLFileManager::getSamplePath() const
{
    const juce::ScopedLock sl (folderLock);
    return samplePath.getFullPathName();
}

void VLFileManager::setSamplePath (const juce::String& folder)
{
    {
        const juce::ScopedLock sl (folderLock);
        // A relative text would make juce::File guess; resolve it against the working folder.
        samplePath = folder.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    }

    processor.parameterTree.state.setProperty (VLIds::_samplePath, folder, &processor.undoManager);
}

juce::File VLFileManager::getPresetFolder() const
{
    const juce::ScopedLock sl (folderLock);
    return presetFolder;
}

juce::URL VLFileManager::getCurrentPresetUrl() const
{
    const juce::ScopedLock sl (folderLock);
    return libraryUrl;
}

void VLFileManager::sampleFolderFound (const juce::File& folder)
{
    {
        const juce::ScopedLock sl (folderLock);
        samplePath = folder;
    }

    // Sample files open on the loading thread; the preset tree is only touched on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        recordSamplePathInState();
    else
        samplePathRecorder.triggerAsyncUpdate();
}

void VLFileManager::recordSamplePathInState()
{
    const auto folder = getSamplePath();
    auto& state = processor.parameterTree.state;

    if (state.getProperty (VLIds::_samplePath).toString() != folder)
        state.setProperty (VLIds::_samplePath, folder, nullptr);
}

//==============================================================================
void VLFileManager::beginSampleLoading()
{
    VLLogger::getInstance()->logDetail ("Beginning sample load process.");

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
        progress.markComplete();
        return;
    }

    // Each sample path is read here, on the message thread, so the tasks never read
    // the preset tree while the message thread may be editing it.
    for (auto* sound : sounds)
    {
        VLSamplerSound::Ptr soundPtr (sound);
        const auto pathText = sound->getAttribute (VLIds::path, true, juce::String()).toString();
        const auto pathRevision = sound->getPathRevision();
        loadingThread.addTask ([this, soundPtr, pathText, pathRevision]() mutable
        {
            loadSound (soundPtr, pathText, pathRevision);

            // The zone's node may be gone, leaving this the last reference; a zone is taken
            // apart (tree listeners and all) on the message thread only.
            juce::MessageManager::callAsync ([zone = std::move (soundPtr)] {});
        });
    }
}

void VLFileManager::queueSynthInitialisation (double startTimeMs)
{
    loadingThread.addTask ([this, startTimeMs] { initializeSynthBasedonPreset (startTimeMs); });
}

void VLFileManager::cancelSampleLoading (int timeoutMs)
{
    progress.cancelRequested = true;
    loadingThread.stopAndClear (timeoutMs);
    progress.cancelRequested = false;
}

void VLFileManager::loadSound (const VLSamplerSound::Ptr& sound, const juce::String& samplePathText, int pathRevision)
{
    // A sound whose node has gone is not reported.
    if (progress.cancelRequested || sound->isRetired())
        return;

    sound->attachToPath (samplePathText, pathRevision);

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

void VLFileManager::initializeSynthBasedonPreset (double startTimeMs)
{
    progress.markComplete();

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startTimeMs) / 1000.0;
    VLLogger::getInstance()->log (VLLogger::errorLevel, "initializeSynthBasedonPreset(): Samples loading took " + juce::String (seconds) + " seconds");

    completionMessage.triggerAsyncUpdate();
}

juce::File VLFileManager::resolveResourcePath (const juce::String& relativePath) const
{
    for (const auto& folder : { presetFolder, samplePath })
    {
        const auto candidate = resolvePresetRelativePath (folder, relativePath);

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}
