// The file manager's host state: the bytes a host saves with its project, and taking them
// back once the processor's start-up deferral is over.

#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/threads/VLMessageThread.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/state/VLHostStateBytes.h"
#include "processor/state/VLStateAttributes.h"
#include "processor/curves/VLCurveSettingsStorage.h"

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}

const juce::String archiveExtension (".vllibrary");

/** What follows the last "/" of a file URL, escaped as the database stores URLs. */
juce::String fileNamePartOf (const juce::File& file)
{
    return juce::URL (file).toString (false).fromLastOccurrenceOf ("/", false, false);
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> VLFileManager::createStateXml (bool withStateAttributes)
{
    // A host thread gets what the message thread last copied; the message thread copies afresh.
    if (VLMessageThread::isCurrentThread())
        hostState.refresh();

    return hostState.createXml (withStateAttributes);
}

juce::String VLFileManager::createStateXmlText (bool withStateAttributes)
{
    const auto xml = createStateXml (withStateAttributes);
    return xml != nullptr ? xml->toString() : juce::String();
}

void VLFileManager::getStateInformation (juce::MemoryBlock& destination)
{
    if (VLMessageThread::isCurrentThread())
        hostState.refresh();

    hostState.write (destination);
}

void VLFileManager::writeStateAttributes (juce::XmlElement& root) const
{
    root.setAttribute ("_presetName", presetName.toString());
    root.setAttribute ("_libraryUrl", toLibraryRelativeUrl (sampleLibraryFolder, libraryUrl.toString (false)));
    root.setAttribute ("_libraryCanonicalUrl", toLibraryRelativeUrl (sampleLibraryFolder, libraryCanonicalUrl.toString (false)));
    root.setAttribute ("_samplePath", toLibraryRelativePath (sampleLibraryFolder, getSamplePath()));
    root.setAttribute ("_sampleLibraryId", sampleLibraryId);
    root.setAttribute ("_libraryBookmark", libraryBookmark.toBase64Encoding());

    const auto& tuning = processor.tuningManager;

    if (! tuning.getKbmUrl().isEmpty())
        root.setAttribute ("_tuningKbmFile", tuning.getKbmUrl().getLocalFile().getFullPathName());

    if (! tuning.getSclUrl().isEmpty())
        root.setAttribute ("_tuningSclFile", tuning.getSclUrl().getLocalFile().getFullPathName());

    root.setAttribute ("_tuningA69Frequency", (double) tuning.getA69Frequency());
    VLCurveSettingsStorage::writeToState (processor.velocityPreprocessor, processor.mpeCurveSettings, root);
}

//==============================================================================
void VLFileManager::setStateInformation (const void* data, int sizeInBytes)
{
    {
        const juce::ScopedLock sl (stateInformationLock);
        juce::String problem;
        stateInformationXml = VLHostStateBytes::read (data, sizeInBytes, problem);
        stateInformationApplied = false;

        if (stateInformationXml == nullptr)
        {
            // Unusable bytes also discard a state still waiting: the host has replaced it.
            hostState.dropPending();
            log().logDebug ("setStateInformation(): Unable to get XML from binary data. Not storing the data or anything");
            log().logInfo ("setStateInformation(): " + problem);
            return;
        }

        hostState.holdPending (data, (size_t) sizeInBytes);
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

    const juce::ScopedLock sl (stateInformationLock);

    if (stateInformationXml == nullptr)
    {
        log().logDebug ("loadStateInformationAsNeeded() called but stateInformationXml is null");
        return;
    }

    // Several posted calls may arrive for one state; it is applied once.
    if (stateInformationApplied)
        return;

    log().logDebug ("loadStateInformationAsNeeded() called and we are out of embargo period");

    auto& state = *stateInformationXml;
    VLStateAttributes::migrateLegacyNames (state);
    const auto name = state.getStringAttribute ("_presetName");
    VLStateAttributes::bringLibraryPathsHere (state, sampleLibraryFolder);

    if (log().getLogLevel() <= VLLogger::debugLevel)
    {
        log().logDebug ("<<< BEGIN STATE DATA >>>");
        log().logDebug (state.toString());
        log().logDebug ("<<< END STATE DATA >>>");
    }

    auto sampleFolder = juce::File::getCurrentWorkingDirectory().getChildFile (state.getStringAttribute ("_samplePath"));
    const bool libraryFound = sampleFolder.isDirectory() || findStateLibrary (state, sampleFolder);

    stateInformationApplied = true;
    loadStateFromXML (std::make_unique<juce::XmlElement> (state), {}, {}, {}, name, sampleFolder, VLLoadingProgress::originRestore);
    progress.libraryMissing = ! libraryFound;

    // From now on the host saves what was applied.
    hostState.refresh();
    hostState.dropPending();

    const juce::ScopedLock folderSl (folderLock);
    presetFolder = samplePath;
}

bool VLFileManager::findStateLibrary (juce::XmlElement& state, juce::File& sampleFolder)
{
    const auto libraryFile = VLStateAttributes::libraryFileOf (state);

    if (libraryFile == juce::File())
        return false;

    if (libraryFile.hasFileExtension (archiveExtension))
    {
        // A library used straight from its archive: its temporary folder has been cleaned up.
        if (! sampleFolder.getFileName().startsWith ("temp_") || ! libraryFile.existsAsFile())
            return false;

        const auto unpacked = unzipLibraryToTempDir (juce::URL (libraryFile));

        if (unpacked == juce::File() || ! unpacked.isDirectory())
            return false;

        if (database != nullptr)
            database->addTempDirectory (unpacked.getFullPathName());

        VLStateAttributes::relocateToFolder (state, unpacked, sampleFolder);
        return true;
    }

    const auto namePart = fileNamePartOf (libraryFile);
    juce::Array<juce::File> candidates;

    // The library this instance plays counts only when it is the one the state names.
    if (libraryCanonicalUrl.isLocalFile() && fileNamePartOf (libraryCanonicalUrl.getLocalFile()) == namePart)
        candidates.add (libraryCanonicalUrl.getLocalFile());

    // An empty name would match every library.
    if (database != nullptr && namePart.isNotEmpty())
        for (const auto& library : database->findSampleLibrariesMatchingUrl (namePart))
            if (library.fileUrl.isLocalFile())
                candidates.add (library.fileUrl.getLocalFile());

    for (const auto& candidate : candidates)
    {
        if (candidate.exists() && ! candidate.hasFileExtension (archiveExtension) && candidate.isDirectory())
        {
            VLStateAttributes::relocateToFolder (state, candidate, sampleFolder);
            return true;
        }
    }

    return false;
}
