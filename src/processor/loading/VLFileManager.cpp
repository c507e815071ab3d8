/*
 * Carries the file manager from construction through start-up to shutdown, and keeps the folders
 * that presets and samples are resolved against. After construction, initialise() starts a timer;
 * its ticks verify presets and, once the processor's start-up deferral has passed, hand the
 * initial load to the message thread a single time. That load prefers waiting host state to the
 * default library. A sample folder found on another thread is stored under folderLock at once and
 * reaches the preset tree later.
 */
#include "processor/loading/VLFileManager.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "engine/voices/VLMPESampler.h"
#include "engine/samples/VLSamplerSound.h"
#include "foundation/files/VLFileSearch.h"
#include "foundation/files/VLFolders.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/threads/VLMessageThread.h"
#include "foundation/files/VLPresetPaths.h"
#include "foundation/settings/VLSettings.h"
#include "processor/core/VLAudioProcessor.h"

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}

const juce::Identifier presetRootName ("Vellichordium");
} // namespace

VLFileManager::VLFileManager (VLAudioProcessor& processorToUse, VLSettings* settingsToUse,
                              VLDatabase* databaseToUse, VLFileManagerDelegate* delegateToUse)
    : recentFiles (settingsToUse),
      presetName (juce::var (juce::String())),
      hasLibraryPresets (juce::var (false)),
      currentPresetIsFavorite (juce::var (false)),
      presetFolder (juce::File::getCurrentWorkingDirectory()),
      processor (processorToUse),
      instrument (processorToUse.instrument),
      database (databaseToUse),
      settings (settingsToUse),
      delegate (delegateToUse != nullptr ? delegateToUse : &headlessDelegate),
      hostState (processorToUse.parameterTree, [this] (juce::XmlElement& root) { writeStateAttributes (root); })
{
    progress.reset();
    recentFiles.loadFromSettings();

    // Made now, on the constructing thread, so that calls posted from other threads later
    // only copy the handle.
    masterReference.getSharedPointer (this);
}

VLFileManager::~VLFileManager()
{
    // Clearing the weak references first turns calls still waiting in the message queue into
    // no-ops. Cancellation is requested before the loading thread is stopped, so that a load under
    // way can notice it.
    masterReference.clear();
    progress.cancelRequested = true;
    loadingThread.stopAndClear (1000);
    stopTimer();
}

//==============================================================================
void VLFileManager::initialise()
{
    cleanUpTempFolders();
    presetName = processor.getTitleText();
    defaultSampleLibraryFolder = getDefaultSampleLibraryFolder();
    initialiseSampleLibraryDirectory();
    startTimer (startupTimerIntervalMs);
    progress.clearMessages();
    hostState.start (hostStateRefreshIntervalMs);
}

void VLFileManager::timerCallback()
{
    if (isVerificationDue())
    {
        log().logDebug ("timerCallback(): about to verify preset");
        verifyPreset (true);
    }

    if (! initialPresetStarted)
    {
        // Returning here also skips the stopTimer() below, so the next tick asks again until the
        // deferral has passed.
        if (! processor.hasStartupDeferralPassed())
            return;

        log().logDebug ("timerCallback(): We are out of embargo.");
        log().logDebug ("timerCallback(): About to load the initial preset.");

        // Host state that arrives on another thread at this moment takes over the start-up load.
        if (! initialPresetStarted.exchange (true))
            callOnMessageThread ([] (VLFileManager& self) { self.loadInitialPreset(); });
    }

    // A run still under way keeps the timer going, so its preset is checked once it settles.
    if (! isVerificationDue() && isLoadSettled())
        stopTimer();
}

void VLFileManager::loadInitialPreset()
{
    // The lock covers only the look at the pointer; loading happens after it is released, so a
    // thread delivering state doesn't wait for a whole load.
    bool stateWaiting;

    {
        const juce::ScopedLock sl (stateInformationLock);
        stateWaiting = stateInformationXml != nullptr;
    }

    if (stateWaiting)
    {
        loadStateInformationAsNeeded();
        return;
    }

    // The default library opens only into an empty instrument: no library URL, no groups, and a
    // bundle that is set and exists on disk.
    if (libraryUrl.isEmpty() && defaultLibraryBundle != juce::File() && defaultLibraryBundle.exists()
         && instrument.groups.isEmpty())
    {
        const juce::URL bundle (defaultLibraryBundle);
        openSampleLibrary (bundle, bundle, false, false, VLLoadingProgress::originRestore);
    }
}

void VLFileManager::callOnMessageThread (std::function<void (VLFileManager&)> function)
{
    // On the message thread the function has finished when this call returns; from any other
    // thread it runs later, or not at all if the file manager is gone by then. Callers must not
    // count on its effect right away.
    if (VLMessageThread::isCurrentThread())
    {
        function (*this);
        return;
    }

    juce::MessageManager::callAsync ([self = juce::WeakReference<VLFileManager> (this), function = std::move (function)]
    {
        if (auto* fileManager = self.get())
            function (*fileManager);
    });
}

void VLFileManager::addLoadingMessage (const juce::String& text)
{
    progress.addMessage ({ text, true });
}

//==============================================================================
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

    // The tree keeps the text as given while samplePath holds the resolved folder: "Samples" stays
    // relative here. The change can be undone, and it is made after the lock is released because
    // it may call listeners.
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
    // Reads the folder when it runs instead of taking it from the trigger, so a delayed update
    // records the latest one.
    const auto folder = getSamplePath();
    auto& state = processor.parameterTree.state;

    // The null undo manager keeps a folder found while loading out of the undo history, unlike one
    // set through setSamplePath().
    if (state.getProperty (VLIds::_samplePath).toString() != folder)
        state.setProperty (VLIds::_samplePath, folder, nullptr);
}

//==============================================================================
juce::File VLFileManager::resolveResourcePath (const juce::String& relativePath) const
{
    // The order decides between files of the same name: if both folders hold "a.wav", the preset
    // folder's is taken. A directory of that name doesn't count, and an empty File means neither
    // folder has it.
    for (const auto& folder : { presetFolder, samplePath })
    {
        const auto candidate = resolvePresetRelativePath (folder, relativePath);

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}
