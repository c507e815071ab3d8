// The file manager's library bundles and archives: unpacking, installing into the
// sample-library folder, and opening a library's presets.

#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFileSearch.h"
#include "foundation/files/VLFolderCopy.h"
#include "foundation/files/VLFolders.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/library/VLLibraryInfoFile.h"
#include "foundation/logging/VLLogger.h"

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}

// Shared by holdsPresets and collectLibraryPresets; with different depths a library could pass the
// check and then list nothing.
constexpr int presetSearchDepth = 4;

/** The archive's file name up to its first "."; a name starting with "." has none, and
    then the library is simply called "Library" rather than spilling into its parent. */
juce::String libraryNameOfArchive (const juce::URL& archiveUrl)
{
    // Escapes are decoded first, so "My%20Pads.v1.zip" becomes "My Pads.v1.zip" and then "My
    // Pads".
    const auto name = juce::URL::removeEscapeChars (archiveUrl.getFileName()).upToFirstOccurrenceOf (".", false, false);
    return name.isNotEmpty() ? name : juce::String ("Library");
}
} // namespace

//==============================================================================
juce::File VLFileManager::unzipLibraryToTempDir (const juce::URL& archiveUrl)
{
    // The reason is dropped here, so callers of this form learn of a failure only from the empty
    // file returned and from the log.
    juce::String problem;
    return unpackLibraryArchive (archiveUrl, problem);
}

// Returns a temporary folder that the caller has to install, register or delete, or an empty file
// with the reason in problem. On success problem is left untouched.
juce::File VLFileManager::unpackLibraryArchive (const juce::URL& archiveUrl, juce::String& problem)
{
    // A URL that is not local becomes an empty file and is reported as not found.
    const auto archive = archiveUrl.isLocalFile() ? archiveUrl.getLocalFile() : juce::File();

    if (archive == juce::File() || ! archive.existsAsFile())
    {
        log().logError ("unzipLibraryToTempDir could not find file: " + archiveUrl.toString (true));
        problem = "The file could not be found.";
        return {};
    }

    // A FIFO would block the unpacking and a device feed it without end.
    if (juce::String notRegular; ! VLGuardedFileReader::isRegularFile (archive, notRegular))
    {
        log().logError ("Unable to open file: " + notRegular);
        problem = "The file could not be opened.";
        return {};
    }

    // Made only after the checks on the archive, so the returns above have nothing to clean up.
    // From here on each failure has to go through giveUp.
    const auto unpackFolder = createUniqueTempFolder();
    std::unique_ptr<juce::InputStream> stream (archive.createInputStream());

    // An unpack folder that does not end up holding a library is never left behind.
    const auto giveUp = [&] (const juce::String& reason)
    {
        unpackFolder.deleteRecursively();
        problem = reason;
        return juce::File();
    };

    if (stream == nullptr || ! unpackFolder.isDirectory())
    {
        log().logError ("Unable to open file: " + archiveUrl.toString (true));
        return giveUp ("The file could not be opened.");
    }

    if (const auto unpacked = unpackZipArchive (*stream, unpackFolder, archiveLimits); unpacked.failed())
    {
        log().logError ("unzipLibraryToTempDir: Could not decompress file.");
        log().logError ("unzipLibraryToTempDir: " + unpacked.getErrorMessage());
        // This text goes on to the user through the message in installLibraryArchive.
        return giveUp (unpacked.getErrorMessage());
    }

    const auto topLevel = unpackFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    log().logDetail ("Found " + juce::String (topLevel) + " files within library file.");

    if (topLevel == 0)
        return giveUp ("The archive is empty or is no zip archive.");

    // An archive holding only the folder "Pads" would otherwise give a library with everything one
    // level too deep. With "Pads/Samples" inside, the result has "Samples" at its top. If there is
    // no such single folder, the unpack folder already is the library.
    const auto sole = findSoleContentFolder (unpackFolder);

    if (sole == juce::File())
        return unpackFolder;

    // The library folder is a temporary folder of its own holding the content of the one top-level folder.
    const auto libraryFolder = getUniqueTempFolderPath();

    // Moving is tried first as it avoids copying the samples; the copy covers a move that fails.
    // If both fail, the partial target is deleted here and the unpack folder in giveUp.
    if (! sole.moveFileTo (libraryFolder) && ! copyDirectoryContents (sole, libraryFolder))
    {
        libraryFolder.deleteRecursively();
        return giveUp ("The unpacked library could not be moved into place.");
    }

    // Removes the shell left by a move, or the originals after a copy.
    unpackFolder.deleteRecursively();
    return libraryFolder;
}

// For callers that need only success or failure: the reason goes to the log. Code that shows the
// reason to the user calls copyFolderContents directly.
bool VLFileManager::copyDirectoryContents (const juce::File& source, const juce::File& target)
{
    juce::String problem;

    if (copyFolderContents (source, target, problem))
        return true;

    log().logError ("copyDirectoryContents(): " + problem);
    return false;
}

//==============================================================================
VLFileOpenResult VLFileManager::installLibraryArchive (const juce::URL& archiveUrl, bool install, bool reloadFromState, int loadOrigin)
{
    VLFileOpenResult result;
    result.sourceUrl = archiveUrl;
    // The address the presets are opened under: the archive itself, unless the installation below
    // succeeds and replaces it with the installed folder.
    auto openedLibraryUrl = archiveUrl;
    const auto archiveName = juce::URL::removeEscapeChars (archiveUrl.getFileName());

    juce::String problem;
    auto libraryFolder = unpackLibraryArchive (archiveUrl, problem);

    if (libraryFolder == juce::File())
    {
        delegate->showMessage ("Unable to open the library " + archiveName + ":\n" + problem);
        return result;
    }

    // Checked before anything is installed: an empty library leaves no folder and no row behind.
    if (! holdsPresets (libraryFolder))
    {
        log().logError ("The library " + juce::URL (libraryFolder).toString (true) + " was found to be empty!");
        libraryFolder.deleteRecursively();
        delegate->showMessage ("The library " + archiveName + " holds no presets.");
        return result;
    }

    bool installed = false;

    if (install)
    {
        const auto archive = archiveUrl.isLocalFile() ? archiveUrl.getLocalFile() : juce::File();
        // An archive already somewhere inside the library folder is unpacked beside itself, so it
        // keeps its subfolder; any other goes to the top of the library folder.
        const bool archiveInLibrary = archive != juce::File() && archive.isAChildOf (sampleLibraryFolder);
        const auto parent = archiveInLibrary ? archive.getParentDirectory() : sampleLibraryFolder;
        // Picks a name not yet in use, so an installed library of the same name is never merged
        // with or overwritten.
        const auto destination = parent.getNonexistentChildFile (libraryNameOfArchive (archiveUrl), {}, true);

        juce::String copyProblem;

        // The order matters: if the parent cannot be created the copy is not tried and copyProblem
        // stays empty, which the else branch uses to tell the two failures apart.
        if (parent.createDirectory().wasOk() && copyFolderContents (libraryFolder, destination, copyProblem))
        {
            // The temporary copy goes only once the installed one is complete. libraryFolder then
            // has to point at the new place, as it is what gets opened at the end.
            libraryFolder.deleteRecursively();
            libraryFolder = destination;
            installed = true;
            result.libraryUrl = juce::URL (destination);
            openedLibraryUrl = result.libraryUrl;

            if (database != nullptr)
            {
                // Only an archive that lay inside the library folder is replaced by its unpacked
                // form; one from elsewhere stays where it is. The database is told of the move
                // before the file is deleted.
                if (archiveInLibrary && archive.existsAsFile())
                {
                    database->updateMovedSampleLibraries (archive, destination);
                    archive.deleteFile();
                }

                juce::String name = libraryNameOfArchive (archiveUrl), productId;
                database->addOrUpdateSampleLibrary (destination, name, productId, {});
            }
        }
        else
        {
            if (copyProblem.isEmpty())
                copyProblem = "Unable to create the folder " + parent.getFullPathName();

            log().logError ("installLibraryArchive(): " + copyProblem);
            delegate->showMessage ("Unable to install the library " + archiveName + " into "
                                   + parent.getFullPathName() + ":\n" + copyProblem
                                   + "\nIt is opened from a temporary folder instead.");
        }
    }

    // Reached both when no installation was asked for and when it failed, so a failed installation
    // still opens the library. The folder is recorded in the database because it has to outlive
    // this call while its presets are in use.
    if (! installed)
    {
        result.isTemporary = true;

        if (database != nullptr && libraryFolder.isDirectory())
            database->addTempDirectory (libraryFolder.getFullPathName());
    }

    // Installation is switched off here, since it was settled above and would otherwise copy the
    // library a second time. Only the success flag is taken over; the library URL and the
    // temporary flag stay as set above.
    result.succeeded = openSampleLibrary (juce::URL (libraryFolder), openedLibraryUrl, false, reloadFromState, loadOrigin).succeeded;
    return result;
}

//==============================================================================
VLFileOpenResult VLFileManager::openSampleLibrary (const juce::URL& folderUrl, const juce::URL& libraryUrlToOpen, bool install,
                                                   bool reloadFromState, int loadOrigin)
{
    VLFileOpenResult result;
    result.sourceUrl = folderUrl;

    // A URL that is not local gives an empty file, which skips the installation and leads to the
    // unsuccessful return before the presets are collected.
    const auto source = folderUrl.isLocalFile() ? folderUrl.getLocalFile() : juce::File();
    auto folder = source;

    if (install && source != juce::File())
    {
        // Nothing is copied for a library that has nothing to open.
        if (! holdsPresets (source))
        {
            log().logError ("The library " + folderUrl.toString (true) + " was found to be empty!");
            return result;
        }

        auto target = sampleLibraryFolder.getChildFile (source.getFileName());

        // Counts from 0: if "Pads" exists the next candidate is "Pads (0)", then "Pads (1)", until
        // no folder has the name.
        for (int number = 0; target.isDirectory(); ++number)
            target = sampleLibraryFolder.getChildFile (source.getFileName() + " (" + juce::String (number) + ")");

        if (! sampleLibraryFolder.createDirectory().wasOk())
        {
            log().logError ("Unable to create directory " + folderUrl.toString (true) + ".");
            return result;
        }

        juce::String problem;

        if (! copyFolderContents (source, target, problem))
        {
            log().logError ("Unable to copy directory " + folderUrl.toString (true) + " to directory " + target.getFullPathName());
            log().logError ("openSampleLibrary(): " + problem);
            delegate->showMessage ("Unable to install the library " + source.getFileName() + " into "
                                   + sampleLibraryFolder.getFullPathName() + ":\n" + problem);
            // Unlike installLibraryArchive, a failed copy ends the opening; the source folder is
            // not opened in its place.
            return result;
        }

        result.libraryUrl = juce::URL (target);
        // From here on the installed copy is searched and opened, not the source.
        folder = target;
    }

    if (folder == juce::File())
        return result;

    collectLibraryPresets (folder);

    if (libraryPresetUrls.size() > 1)
    {
        // Success here means that the choice was offered, not that a preset was loaded.
        delegate->showChooseLibraryPresetDialog (libraryPresetUrls, libraryUrlToOpen.toString (true));
        result.succeeded = true;
    }
    else if (libraryPresetUrls.size() == 1)
    {
        // A copy, so the list and its first entry stay unchanged during the load even if that
        // refills libraryPresetUrls.
        const auto presets = libraryPresetUrls;
        result.succeeded = loadPresetFromUrl (presets.getFirst(), libraryUrlToOpen, presets, reloadFromState, loadOrigin).succeeded;
    }
    else
    {
        // Reached mainly without installation, where nothing has checked the folder for presets
        // beforehand. The result stays unsuccessful.
        log().logError ("The library " + juce::URL (folder).toString (true) + " was found to be empty!");
    }

    return result;
}

void VLFileManager::collectLibraryPresets (const juce::File& folder)
{
    // Emptied first, so presets of the library opened before are not offered with this one.
    libraryPresetUrls.clear();
    // Kept apart from the member list because the worker's job takes its own copy, which a later
    // call cannot change under it.
    juce::Array<juce::File> presetFiles;

    for (const auto& file : findLibraryFiles (folder, presetSearchDepth))
    {
        // The second test drops folders that merely have a preset's name, and files that have gone
        // since the search.
        if (! isPresetFile (file) || ! file.existsAsFile())
            continue;

        libraryPresetUrls.add (juce::URL (file));
        presetFiles.add (file);
    }

    // The index learns of the presets on the database's worker: a large library must not
    // hold the message thread, nor wait for a running rebuild.
    if (database != nullptr && ! presetFiles.isEmpty())
        database->runOnWorker ([db = database, folder, presetFiles] { db->replacePresetEntriesInSearchIndex (folder, presetFiles); });
}

// Applies the same tests as collectLibraryPresets but stops at the first match and changes neither
// libraryPresetUrls nor the search index, so it can be asked before deciding to install.
bool VLFileManager::holdsPresets (const juce::File& folder) const
{
    for (const auto& file : findLibraryFiles (folder, presetSearchDepth))
        if (isPresetFile (file) && file.existsAsFile())
            return true;

    return false;
}
