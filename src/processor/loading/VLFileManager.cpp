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
#include "ui/browser/curves/VLCurveSettingsStorage.h"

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
    : presetName (juce::var (juce::String())),
      hasLibraryPresets (juce::var (false)),
      currentPresetIsFavorite (juce::var (false)),
      presetFolder (juce::File::getCurrentWorkingDirectory()),
      processor (processorToUse),
      instrument (processorToUse.instrument),
      database (databaseToUse),
      settings (settingsToUse),
      delegate (delegateToUse != nullptr ? delegateToUse : &headlessDelegate)
{
    progress.reset();

    // Made now, on the constructing thread, so that calls posted from other threads later
    // only copy the handle.
    masterReference.getSharedPointer (this);
}

VLFileManager::~VLFileManager()
{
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
}

void VLFileManager::timerCallback()
{
    // The check of a loaded preset (missing samples, minimum version) belongs here once it exists.
    if (progress.isVerificationDue())
        log().logDebug ("timerCallback(): about to verify preset");

    if (! initialPresetStarted)
    {
        if (! processor.hasStartupDeferralPassed())
            return;

        log().logDebug ("timerCallback(): We are out of embargo.");
        log().logDebug ("timerCallback(): About to load the initial preset.");

        // Host state that arrives on another thread at this moment takes over the start-up load.
        if (! initialPresetStarted.exchange (true))
            callOnMessageThread ([] (VLFileManager& self) { self.loadInitialPreset(); });
    }

    if (! progress.isVerificationDue())
        stopTimer();
}

void VLFileManager::loadInitialPreset()
{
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

    if (libraryUrl.isEmpty() && defaultLibraryBundle != juce::File() && defaultLibraryBundle.exists()
         && instrument.groups.isEmpty())
    {
        const juce::URL bundle (defaultLibraryBundle);
        openSampleLibrary (bundle, bundle, false, false, VLLoadingProgress::originRestore);
    }
}

void VLFileManager::callOnMessageThread (std::function<void (VLFileManager&)> function)
{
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
bool VLFileManager::loadStateFromXML (std::unique_ptr<juce::XmlElement> xml, const juce::URL& presetUrl, const juce::URL& canonicalUrl,
                                      const juce::Array<juce::URL>& libraryPresets, const juce::String& name,
                                      const juce::File& folder, int loadOrigin)
{
    cancelSampleLoading (10000);

    progress.status = VLLoadingProgress::statusBegun;
    progress.loadOrigin = loadOrigin;
    progress.loading = true;

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (presetRootName.toString()))
    {
        addLoadingMessage ("Unable to parse XML from Vellichordium preset file: " + presetUrl.toString (true));
        progress.status = VLLoadingProgress::statusNone;
        progress.loading = false;
        return false;
    }

    presetName = name;

    {
        const juce::ScopedLock sl (folderLock);
        presetFolder = folder;
    }

    processor.parameterTree.replaceState (juce::ValueTree::fromXml (*xml));
    processor.undoManager.clearUndoHistory();
    auto tree = processor.parameterTree.state;

    {
        const juce::ScopedLock sl (folderLock);
        const auto storedSamplePath = tree.getProperty (VLIds::_samplePath).toString();
        samplePath = storedSamplePath.isNotEmpty() && juce::File::isAbsolutePath (storedSamplePath) ? juce::File (storedSamplePath)
                                                                                                      : presetFolder;

        const auto firstOf = [&tree] (const juce::URL& given, const char* stateAttribute, const char* presetAttribute)
        {
            if (! given.isEmpty())
                return given;

            const auto stored = tree.getProperty (stateAttribute).toString();
            return juce::URL (stored.isNotEmpty() ? stored : tree.getProperty (presetAttribute).toString());
        };

        libraryUrl = firstOf (presetUrl, "_libraryUrl", "libraryUrl");
        libraryCanonicalUrl = firstOf (canonicalUrl, "_libraryCanonicalUrl", "libraryCanonicalUrl");

        // Constructed, not copy-assigned: JUCE 7's URL assignment copies its empty post data
        // with memcpy from a null pointer, which is undefined.
        if (libraryCanonicalUrl.isEmpty())
            libraryCanonicalUrl = juce::URL (libraryUrl);
    }

    libraryPresetUrls = libraryPresets;
    hasLibraryPresets = ! libraryPresetUrls.isEmpty();

    // The user's default curves, replaced by the instance's own where the state carries them.
    processor.loadVelocityPreprocessorSettings();
    processor.loadMpeCurveSettings();
    VLCurveSettingsStorage::loadFromState (processor.velocityPreprocessor, processor.mpeCurveSettings, *xml);

    unloadPreset (false, false);

    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    instrument.loadFromValueTree (&processor.sampler, tree);
    processor.refreshHostParameters();
    listeners.call ([] (Listener& l) { l.presetLoaded(); });
    processor.sampler.rebuildFromInstrument();
    beginSampleLoading();
    startTimer (loadTimerIntervalMs);
    queueSynthInitialisation (startTime);
    return true;
}

void VLFileManager::unloadPreset (bool resetTree, bool resetProgress)
{
    // Host automation reaches no control of the preset that goes.
    processor.clearParameterControlList();

    if (resetProgress)
        progress.reset();

    sampleLibraryId = -1;
    currentPresetId = -1;

    if (resetTree)
    {
        auto& tree = processor.parameterTree.state;
        tree.removeAllChildren (nullptr);
        tree.removeAllProperties (nullptr);
    }

    processor.sampler.clearAll();
    instrument.clear();
    processor.waveCache.clear();
    delegate->presetLoaded();
    progress.clearMessages();
}

VLFileOpenResult VLFileManager::loadPresetFromUrl (const juce::URL& presetUrl, const juce::URL& canonicalUrl,
                                                   const juce::Array<juce::URL>& libraryPresets, bool reloadFromState, int loadOrigin)
{
    log().logError ("Loading preset from URL:" + presetUrl.toString (true));
    log().logError ("The canonical URL for this preset is:" + canonicalUrl.toString (true));

    VLFileOpenResult result;
    result.sourceUrl = presetUrl;

    const auto file = presetUrl.getLocalFile();
    const auto fileName = juce::URL::removeEscapeChars (presetUrl.getFileName());
    const auto name = fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;

    juce::String text;

    if (reloadFromState)
        if (auto state = createStateXml (true))
            text = state->toString();

    log().logError ("Unloading the old preset");
    unloadPreset (true, true);

    const auto previousName = libraryUrl.getFileName();
    delegate->loadingStarted (previousName);
    listeners.call ([&] (Listener& l) { l.sampleLibraryLoadingBegins (previousName); });

    // Local presets are read through the guarded reader: regular files of a bounded size only.
    juce::String readError;

    if (text.isEmpty() && presetUrl.isLocalFile())
        VLGuardedFileReader::readText (file, text, readError);
    else if (text.isEmpty())
        if (auto stream = presetUrl.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)))
            text = stream->readEntireStreamAsString();

    if (text.isNotEmpty())
    {
        juce::String parseError;
        auto xml = VLGuardedFileReader::parseXml (text, file.getFullPathName(), parseError);

        if (xml == nullptr && parseError.contains ("levels deep"))
            addLoadingMessage (parseError);

        result.succeeded = loadStateFromXML (std::move (xml), presetUrl, canonicalUrl, libraryPresets, name,
                                             file.getParentDirectory(), loadOrigin);

        if (result.succeeded)
            return result;
    }
    else
    {
        addLoadingMessage ("Unable to open the Vellichordium preset file: " + file.getFullPathName()
                           + (readError.isNotEmpty() ? " (" + readError + ")" : juce::String()));
    }

    progress.status = VLLoadingProgress::statusFailed;
    progress.loading = false;
    listeners.call ([] (Listener& l) { l.sampleLibraryLoadingEnds(); });
    return result;
}

VLFileOpenResult VLFileManager::openSampleLibrary (const juce::URL& folderUrl, const juce::URL& libraryUrlToOpen, bool,
                                                   bool reloadFromState, int loadOrigin)
{
    VLFileOpenResult result;
    result.sourceUrl = folderUrl;

    // Installing into the sample-library folder comes with the library archives; the folder opens where it is.
    const auto folder = folderUrl.getLocalFile();

    if (folder == juce::File())
        return result;

    collectLibraryPresets (folder);

    if (libraryPresetUrls.size() > 1)
    {
        delegate->showChooseLibraryPresetDialog (libraryPresetUrls, libraryUrlToOpen.toString (true));
        result.succeeded = true;
    }
    else if (libraryPresetUrls.size() == 1)
    {
        const auto presets = libraryPresetUrls;
        result.succeeded = loadPresetFromUrl (presets.getFirst(), libraryUrlToOpen, presets, reloadFromState, loadOrigin).succeeded;
    }
    else
    {
        log().logError ("The library " + folderUrl.toString (true) + " was found to be empty!");
    }

    return result;
}

void VLFileManager::collectLibraryPresets (const juce::File& folder)
{
    libraryPresetUrls.clear();

    for (const auto& file : findLibraryFiles (folder, 4))
        if (file.existsAsFile() && file.hasFileExtension (".vlpreset"))
            libraryPresetUrls.add (juce::URL (file));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> VLFileManager::createStateXml (bool withStateAttributes)
{
    auto xml = processor.parameterTree.copyState().createXml();

    if (xml != nullptr && withStateAttributes)
        VLCurveSettingsStorage::writeToState (processor.velocityPreprocessor, processor.mpeCurveSettings, *xml);

    if (xml == nullptr || withStateAttributes)
        return xml;

    // Bookkeeping attributes belong to host state only; ten levels below the root is as deep as presets go.
    std::function<void (juce::XmlElement&, int)> strip = [&strip] (juce::XmlElement& element, int depth)
    {
        for (int i = element.getNumAttributes(); --i >= 0;)
            if (element.getAttributeName (i).startsWithChar ('_'))
                element.removeAttribute (element.getAttributeName (i));

        if (depth >= 1)
            for (auto* child : element.getChildIterator())
                strip (*child, depth - 1);
    };

    strip (*xml, 10);
    return xml;
}

void VLFileManager::getStateInformation (juce::MemoryBlock& destination)
{
    {
        // A host that saves before the state it gave us has been applied keeps that state.
        const juce::ScopedLock sl (stateInformationLock);

        if (stateInformationXml != nullptr && ! stateInformationApplied)
        {
            juce::AudioProcessor::copyXmlToBinary (*stateInformationXml, destination);
            return;
        }
    }

    if (auto xml = createStateXml (true))
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void VLFileManager::setStateInformation (const void* data, int sizeInBytes)
{
    {
        const juce::ScopedLock sl (stateInformationLock);
        stateInformationXml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
        stateInformationApplied = false;

        if (stateInformationXml == nullptr)
        {
            log().logDebug ("setStateInformation(): Unable to get XML from binary data. Not storing the data or anything");
            return;
        }

        log().logDebug ("setStateInformation(): Data seems valid.");
    }

    if (! processor.hasStartupDeferralPassed())
    {
        log().logDebug ("setStateInformation(): We are still in the embargo stage.");
        return;
    }

    // The timer must not load the initial preset on top of this state.
    initialPresetStarted = true;
    callOnMessageThread ([] (VLFileManager& self) { self.loadStateInformationAsNeeded(); });
}

void VLFileManager::loadStateInformationAsNeeded()
{
    if (! processor.hasStartupDeferralPassed())
    {
        log().logDebug ("loadStateInformationAsNeeded() called but we are still in embargo period");
        return;
    }

    std::unique_ptr<juce::XmlElement> state;
    juce::String name;

    {
        const juce::ScopedLock sl (stateInformationLock);

        if (stateInformationXml == nullptr)
        {
            log().logDebug ("loadStateInformationAsNeeded() called but stateInformationXml is null");
            return;
        }

        log().logDebug ("loadStateInformationAsNeeded() called and we are out of embargo period");
        state = std::make_unique<juce::XmlElement> (*stateInformationXml);
        stateInformationApplied = true;
    }

    name = state->getStringAttribute ("_presetName");
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (state->getStringAttribute ("_samplePath"));
    loadStateFromXML (std::move (state), {}, {}, {}, name, folder, VLLoadingProgress::originRestore);

    const juce::ScopedLock sl (folderLock);
    presetFolder = samplePath;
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
        processor.sequenceManager.reset();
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
    // Asked for before the loading flag drops, so no block plays the new preset with the
    // old sequences; the audio thread applies it at its next block.
    processor.sequenceManager.reset();
    progress.markComplete();

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startTimeMs) / 1000.0;
    VLLogger::getInstance()->log (VLLogger::errorLevel, "initializeSynthBasedonPreset(): Samples loading took " + juce::String (seconds) + " seconds");

    completionMessage.triggerAsyncUpdate();
}

void VLFileManager::finishLoadOnMessageThread()
{
    if (progress.cancelRequested)
        return;

    progress.markComplete();

    // The loaded instrument's pitch-bend range is the master range unless the user chose one.
    processor.applyMidiSettings();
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
