// Making a preset the current one: reading it, checking it, and only then unloading the
// preset that plays and building the new one.

#include "processor/loading/VLFileManager.h"

#include "engine/voices/VLMPESampler.h"
#include "foundation/files/VLFileSearch.h"
#include "foundation/files/VLFolders.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/loading/VLUrlFileName.h"
#include "processor/tuning/VLTuningError.h"
#include "processor/curves/VLCurveSettingsStorage.h"

#include <cmath>

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}

const juce::String presetRootName ("Vellichordium");
const juce::String presetExtension (".vlpreset");
constexpr int libraryPresetSearchDepth = 5;

bool isPresetXml (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (presetRootName);
}

juce::String fileNameWithoutExtension (const juce::URL& url)
{
    return url.isLocalFile() ? url.getLocalFile().getFileNameWithoutExtension() : juce::String();
}

/** A file URL naming an existing preset file, else nothing. */
bool namesPresetFile (const juce::URL& url)
{
    if (url.isEmpty() || ! url.isLocalFile())
        return false;

    const auto file = url.getLocalFile();
    return file.existsAsFile() && file.hasFileExtension (presetExtension);
}

} // namespace

//==============================================================================
bool VLFileManager::loadStateFromXML (std::unique_ptr<juce::XmlElement> xml, const juce::URL& presetUrl, const juce::URL& canonicalUrl,
                                      const juce::Array<juce::URL>& libraryPresets, const juce::String& name,
                                      const juce::File& folder, int loadOrigin)
{
    // Checked before anything is cancelled or replaced: a rejected preset leaves the
    // current one playing, and its run (if one is still going) finishes as it would have.
    if (! isPresetXml (xml.get()))
    {
        addLoadingMessage ("Unable to parse XML from Vellichordium preset file: " + presetUrl.toString (true));
        progress.status = VLLoadingProgress::statusNone;
        return false;
    }

    cancelSampleLoading (10000);

    progress.status = VLLoadingProgress::statusBegun;
    progress.loadOrigin = loadOrigin;
    progress.loading = true;

    presetName = name;

    {
        const juce::ScopedLock sl (folderLock);
        presetFolder = folder;
    }

    log().logDebug (xml->toString());

    processor.parameterTree.replaceState (juce::ValueTree::fromXml (*xml));
    processor.undoManager.clearUndoHistory();
    auto tree = processor.parameterTree.state;

    takePresetLocation (tree, presetUrl, canonicalUrl);
    takeLibraryPresets (libraryPresets);
    findPreviousPreset();
    findNextPreset();
    applyTuningAttributes (tree);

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

    recordPresetRows (name, tree);
    progress.presetReady = true;
    return true;
}

void VLFileManager::takePresetLocation (const juce::ValueTree& tree, const juce::URL& presetUrl, const juce::URL& canonicalUrl)
{
    const juce::ScopedLock sl (folderLock);

    const auto storedSamplePath = tree.getProperty (VLIds::_samplePath).toString();
    samplePath = storedSamplePath.isNotEmpty() && juce::File::isAbsolutePath (storedSamplePath)
                     ? juce::File (rewriteForeignLibraryPath (storedSamplePath))
                     : presetFolder;

    const auto firstOf = [&tree] (const juce::URL& given, const char* stateAttribute, const char* presetAttribute)
    {
        if (! given.isEmpty())
            return juce::URL (given);

        const auto stored = tree.getProperty (stateAttribute).toString();
        return juce::URL (stored.isNotEmpty() ? stored : tree.getProperty (presetAttribute).toString());
    };

    // URLs are constructed, never copy-assigned: JUCE 7's URL assignment copies its empty
    // post data with memcpy from a null pointer, which is undefined.
    libraryUrl = firstOf (presetUrl, "_libraryUrl", "libraryUrl");
    libraryCanonicalUrl = firstOf (canonicalUrl, "_libraryCanonicalUrl", "libraryCanonicalUrl");

    if (libraryCanonicalUrl.isEmpty())
        libraryCanonicalUrl = juce::URL (libraryUrl);

    // A preset saved on another machine names that machine's library folder.
    const auto bringHere = [this] (const juce::URL& url)
    {
        if (url.isEmpty() || ! url.isLocalFile())
            return juce::URL (url);

        return juce::URL (juce::File (rewriteForeignLibraryPath (url.getLocalFile().getFullPathName())));
    };

    libraryCanonicalUrl = bringHere (libraryCanonicalUrl);
    libraryUrl = bringHere (libraryUrl);

    importedFromExs = libraryUrl.isLocalFile() && libraryUrl.getLocalFile().getFileExtension() == ".exs";
    importedFromSfz = libraryUrl.isLocalFile() && libraryUrl.getLocalFile().getFileExtension() == ".sfz";
}

void VLFileManager::takeLibraryPresets (const juce::Array<juce::URL>& libraryPresets)
{
    libraryPresetUrls.clear();

    if (! libraryPresets.isEmpty() || libraryCanonicalUrl.isEmpty() || ! libraryCanonicalUrl.isLocalFile())
    {
        libraryPresetUrls.addArray (libraryPresets);
    }
    else
    {
        auto libraryFolder = libraryCanonicalUrl.getLocalFile();

        if (! libraryFolder.isDirectory())
            libraryFolder = libraryFolder.getParentDirectory();

        auto found = findLibraryFiles (libraryFolder, libraryPresetSearchDepth);
        std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
        });

        for (const auto& file : found)
            libraryPresetUrls.add (juce::URL (file));
    }

    hasLibraryPresets = ! libraryPresetUrls.isEmpty();
}

void VLFileManager::applyTuningAttributes (const juce::ValueTree& tree)
{
    auto& tuning = processor.tuningManager;
    const juce::File folder (getSamplePath());

    // The state's own file first; else the preset's, relative to the sample folder; else
    // the default. A file that cannot be read is logged and leaves the default in place.
    // True when the state's own file was read.
    const auto applyFile = [&] (const juce::Identifier& stateAttribute, const juce::Identifier& presetAttribute,
                                const char* operation, void (VLTuningManager::*read) (const juce::URL&),
                                void (VLTuningManager::*reset)())
    {
        const auto tryRead = [&] (const juce::File& file)
        {
            if (! file.existsAsFile())
                return false;

            try
            {
                (tuning.*read) (juce::URL (file));
                return true;
            }
            catch (const Tunings::TuningError& e)
            {
                log().logInfo (juce::String (operation) + "() error: " + e.what());
                return false;
            }
        };

        const auto stored = tree.getProperty (stateAttribute).toString();

        if (stored.isNotEmpty() && tryRead (juce::File::getCurrentWorkingDirectory().getChildFile (stored)))
            return true;

        const auto own = tree.getProperty (presetAttribute).toString();

        if (own.isNotEmpty() && folder != juce::File() && tryRead (folder.getChildFile (own)))
            return false;

        (tuning.*reset)();
        return false;
    };

    const bool stateMappingRead = applyFile (VLIds::_tuningKbmFile, VLIds::tuningKbmFile, "readKBMFile", &VLTuningManager::readKBMFile,
                                        &VLTuningManager::resetKeyboardMapping);
    applyFile (VLIds::_tuningSclFile, VLIds::tuningSclFile, "readSCLUrl", &VLTuningManager::readSCLUrl,
               &VLTuningManager::resetScale);

    // A reference pitch replaces the mapping (and forgets its file), so one saved beside a
    // mapping file was set before that file was read and is no longer in force: applying
    // it would lose the file.
    if (! stateMappingRead)
        applyStoredA4Frequency (tree.getProperty (VLIds::_tuningA69Frequency));
}

void VLFileManager::applyStoredA4Frequency (const juce::var& stored)
{
    if (stored.isVoid())
        return;

    auto& tuning = processor.tuningManager;
    const auto text = stored.toString().trim();
    const auto value = parseNumber (text);

    // A file is anyone's text: what is no number is ignored, what lies outside the range
    // the tuning can honour is brought into it, and both say so.
    if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE") || ! std::isfinite (value))
    {
        log().logInfo ("setA69Frequency() error: the A4 frequency \"" + text + "\" is no number; it was ignored.");
        return;
    }

    const auto frequency = juce::jlimit (VLTuningManager::lowestA69Frequency, VLTuningManager::highestA69Frequency, (float) value);

    if (! VLTuningManager::isA69FrequencyInRange ((float) value))
        log().logInfo ("setA69Frequency(): the A4 frequency " + text + " Hz lies outside "
                       + juce::String ((int) VLTuningManager::lowestA69Frequency) + " to " + juce::String ((int) VLTuningManager::highestA69Frequency)
                       + " Hz; " + juce::String (frequency) + " Hz is used.");

    // Within half a hertz of what already sounds, or of 440 Hz (what states written before
    // A4 followed the scale hold beside a scale), the pitch is left as the scale and mapping set it.
    if (std::abs (frequency - tuning.getA69Frequency()) < 0.5f || std::abs (frequency - 440.0f) < 0.5f)
        return;

    try
    {
        tuning.setA69Frequency (frequency);
    }
    catch (const Tunings::TuningError& e)
    {
        log().logInfo (juce::String ("setA69Frequency() error: ") + e.what());
    }
}

int VLFileManager::storedLibraryIdIfItsOwn (const juce::ValueTree& tree) const
{
    const auto storedId = (int) tree.getProperty (VLIds::_sampleLibraryId, -1);

    if (storedId < 0 || database == nullptr)
        return storedId;

    // A preset or a host state is anyone's text: the id is taken only when its row names
    // the library the preset lies in, since the rows of that library are then updated and
    // its departed presets removed.
    const auto& location = libraryCanonicalUrl.isLocalFile() ? libraryCanonicalUrl : libraryUrl;
    const auto row = database->getSampleLibrary (storedId);

    if (row.sampleLibraryId == storedId && row.fileUrl.isLocalFile() && location.isLocalFile())
    {
        const auto libraryFolder = row.fileUrl.getLocalFile();
        const auto presetLocation = location.getLocalFile();

        if (presetLocation == libraryFolder || presetLocation.isAChildOf (libraryFolder))
            return storedId;
    }

    log().logInfo ("Ignored the library id " + juce::String (storedId) + " of "
                   + (location.isEmpty() ? juce::String ("the preset") : location.toString (false))
                   + ": it names another library.");
    return -1;
}

void VLFileManager::recordPresetRows (const juce::String& name, const juce::ValueTree& tree)
{
    if (database != nullptr && libraryCanonicalUrl.isLocalFile())
        if (const auto library = database->getSampleLibraryByFileUrl (libraryCanonicalUrl); library.sampleLibraryId >= 0)
            sampleLibraryId = library.sampleLibraryId;

    if (sampleLibraryId == -1)
        sampleLibraryId = storedLibraryIdIfItsOwn (tree);

    if (database == nullptr)
        return;

    auto rowName = name;

    if (rowName.isEmpty())
        rowName = fileNameWithoutExtension (libraryUrl);

    if (rowName.isEmpty())
        rowName = fileNameWithoutExtension (libraryCanonicalUrl);

    const auto presetFileUrl = namesPresetFile (libraryUrl) ? libraryUrl
                             : namesPresetFile (libraryCanonicalUrl) ? libraryCanonicalUrl
                             : juce::URL();

    if (rowName.isNotEmpty() && ! presetFileUrl.isEmpty())
        database->addOrUpdatePreset (rowName, presetFileUrl, sampleLibraryId, {}, {});

    const auto row = database->getPresetByFileUrl (libraryCanonicalUrl);

    if (row.presetId == -1)
    {
        currentPresetId = -1;
        currentPresetIsFavorite = false;
        return;
    }

    if (row.sampleLibraryId >= 0)
        sampleLibraryId = row.sampleLibraryId;

    currentPresetId = row.presetId;
    currentPresetIsFavorite = row.isFavorite;
}

bool VLFileManager::recordTemporaryPreset (const juce::File& file)
{
    const auto tempFolder = getProductTempFolder();

    if (! file.isAChildOf (tempFolder))
        return false;

    // The unpack folder is the one directly in the temporary folder; the start-up
    // clean-up deletes it once it is old enough.
    auto unpackFolder = file.getParentDirectory();

    for (int level = 0; level < 10 && unpackFolder.getParentDirectory() != tempFolder; ++level)
        unpackFolder = unpackFolder.getParentDirectory();

    if (database != nullptr && unpackFolder.getParentDirectory() == tempFolder)
        database->addTempDirectory (unpackFolder.getFullPathName());

    return true;
}

void VLFileManager::recordOpenedPreset (const juce::URL& presetUrl, const juce::File& file)
{
    if (database != nullptr)
    {
        const auto productId = sampleLibraryId >= 0 ? database->getSampleLibrary (sampleLibraryId).productId : juce::String();
        currentPresetId = database->addOrUpdatePreset (file.getFileNameWithoutExtension(), presetUrl, sampleLibraryId, productId, libraryBookmark);

        if (currentPresetId >= 0)
            currentPresetIsFavorite = database->getPreset (currentPresetId).isFavorite;
    }

    progress.presetReady = true;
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
    const auto fileName = getUrlFileName (presetUrl);
    const auto name = fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;

    juce::String text;

    if (reloadFromState)
        if (auto state = createStateXml (true))
            text = state->toString();

    const auto previousName = getUrlFileName (libraryUrl);
    delegate->loadingStarted (previousName);
    listeners.call ([&] (Listener& l) { l.sampleLibraryLoadingBegins (previousName); });

    // Local presets are read through the guarded reader: regular files of a bounded size only.
    juce::String readError;

    if (text.isEmpty() && presetUrl.isLocalFile())
        VLGuardedFileReader::readText (file, text, readError);
    else if (text.isEmpty())
        if (auto stream = presetUrl.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)))
            text = stream->readEntireStreamAsString();

    if (text.isEmpty())
    {
        if (readError.isNotEmpty())
            log().logInfo ("loadPresetFromUrl(): " + readError);

        addLoadingMessage ("Unable to open the Vellichordium preset file: " + file.getFullPathName());
    }
    else
    {
        juce::String parseError;
        auto xml = VLGuardedFileReader::parseXml (text, file.getFullPathName(), parseError);

        if (xml == nullptr && parseError.contains ("levels deep"))
            addLoadingMessage (parseError);

        // The preset that plays goes only once the new one has been read and will be applied.
        if (isPresetXml (xml.get()))
        {
            log().logError ("Unloading the old preset");
            unloadPreset (true, true);
        }

        result.succeeded = loadStateFromXML (std::move (xml), presetUrl, canonicalUrl, libraryPresets, name,
                                             file.getParentDirectory(), loadOrigin);

        if (result.succeeded)
        {
            result.isTemporary = recordTemporaryPreset (file);
            recordOpenedPreset (presetUrl, file);
            return result;
        }
    }

    progress.status = VLLoadingProgress::statusFailed;
    listeners.call ([] (Listener& l) { l.sampleLibraryLoadingEnds(); });
    return result;
}
