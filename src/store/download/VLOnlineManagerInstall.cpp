/*
 * Puts the content of a downloaded archive on disk and enters it in the database. For bundles,
 * unzipToTempDirectory and moveIntoInstallationDirectory call each other: one opens an archive,
 * the other walks the result until it meets a library folder, which it copies and registers.
 * installDownloadedLibrary instead copies to a staging folder and merges that by renames. Both
 * raise count, and their caller takes zero for a failure. removeOutdatedLibraries comes after
 * them, since it relies on the new rows and on the paths kept in bundlesInstalled.
 */
#include "store/client/VLOnlineManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFolderCopy.h"
#include "foundation/files/VLFolders.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/logging/VLLogger.h"
#include "store/download/VLInstallFiles.h"
#include "store/download/VLLibraryInstallHost.h"

/*  Installing a downloaded archive into the sample-library folder, on the message
    thread. Either every library folder found in it becomes a new "<name>.vlbundle"
    (nested archives unpacked on the way), or, when the product keeps the archive's
    layout, its content goes into one folder and is indexed. Failures are thrown as
    DownloadHandlingError and reported by handleDownloadFinished. */

namespace
{
const juce::String unzipFailedText { "Unable to unzip downloaded file to " };
const juce::String createFailedText { "Unable to create installation directory: " };
const juce::String moveFailedText { "Unable to move directory from " };
const juce::String bundleExtension { ".vlbundle" };

VLLogger& log()
{
    return *VLLogger::getInstance();
}

bool isLibraryArchive (const juce::File& file)
{
    return file.hasFileExtension (".zip;.vllibrary");
}

// An empty File stands for an address that has no local path.
juce::File localFileOf (const juce::URL& url)
{
    return ! url.isEmpty() && url.isLocalFile() ? url.getLocalFile() : juce::File();
}
} // namespace

//==============================================================================
juce::File VLOnlineManager::unpackNextToArchive (const juce::File& archive)
{
    // Lies beside the archive and so within the download's work folder, which is deleted as a
    // whole at the end. A second archive in the same folder gets a numbered name, so their
    // contents do not mix.
    const auto tmp = archive.getParentDirectory().getNonexistentChildFile ("tmpDir", {}, true);

    if (! tmp.createDirectory())
        throw DownloadHandlingError (unzipFailedText + tmp.getFullPathName());

    // An archive that cannot be opened, or is no regular file, counts as one without entries.
    if (juce::String notRegular; ! VLGuardedFileReader::isRegularFile (archive, notRegular))
        log().logError ("Unable to open file: " + notRegular);
    else if (juce::FileInputStream in (archive); in.openedOk())
    {
        if (const auto unpacked = installHost->unpackDownloadedArchive (in, tmp); unpacked.failed())
        {
            log().logError ("Unpacking " + archive.getFullPathName() + " failed: " + unpacked.getErrorMessage());
            throw DownloadHandlingError (unzipFailedText + tmp.getFullPathName());
        }
    }

    // The stream's scope has ended, so the file is closed by now; Windows would refuse to delete
    // it while open. An archive that could not be opened is deleted too, and the caller gets an
    // empty folder.
    archive.deleteFile();
    return tmp;
}

void VLOnlineManager::unzipToTempDirectory (const juce::File& archive, const juce::String& title, const juce::String& productId,
                                            const VLVersionNumber& version, int& count, int depth,
                                            const juce::String& installationDirectory)
{
    // Not a failure: a text file beside the libraries, for instance, is passed over and leaves
    // count as it is.
    if (depth <= 0 || ! isLibraryArchive (archive) || archive.isSymbolicLink())
        return;

    const auto tmp = unpackNextToArchive (archive);
    moveIntoInstallationDirectory (tmp, title, productId, version, count, depth - 1, installationDirectory);
}

// Searches depth first. A folder that is itself a library is installed whole and not searched any
// further; in any other folder, subfolders are walked and files are offered to
// unzipToTempDirectory. Links to folders are not followed.
void VLOnlineManager::moveIntoInstallationDirectory (const juce::File& folder, const juce::String& title,
                                                     const juce::String& productId, const VLVersionNumber& version,
                                                     int& count, int depth, const juce::String& installationDirectory)
{
    if (! folder.isDirectory() || folder.isSymbolicLink())
        return;

    if (! holdsSampleLibrary (folder))
    {
        // Sorted, so that the suffixes of several libraries do not depend on the file system.
        auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        // The list is complete before the first nested archive is unpacked, so a "tmpDir" that
        // appears in this folder during the loop is not walked a second time.
        children.sort();

        try
        {
            for (const auto& child : children)
            {
                if (child.isDirectory())
                    moveIntoInstallationDirectory (child, title, productId, version, count, depth - 1, installationDirectory);
                else
                    unzipToTempDirectory (child, title, productId, version, count, depth - 1, installationDirectory);
            }
        }
        catch (const DownloadHandlingError&)
        {
            // Runs at each level the exception passes through, so the searched folders go from the
            // inside out. Libraries copied before the failure stay installed.
            deleteInsideOnly (folder, { getProductTempFolder() });
            throw;
        }

        return;
    }

    // The number follows count, whether or not the folder names differ. A first folder "Pads"
    // keeps its name; if "Keys" comes next, count is 1 and it becomes "Keys_3".
    const auto name = count <= 0 ? folder.getFileNameWithoutExtension()
                                  : folder.getFileNameWithoutExtension() + "_" + juce::String (count + 2);

    const auto libraryFolder = installHost->getSampleLibraryFolder();
    auto root = libraryFolder;

    if (installationDirectory.isNotEmpty())
    {
        root = installHost->findInstallationFolder (installationDirectory);

        // An empty File means that the directory would not lie inside the sample-library folder;
        // nothing has been written at this point.
        if (root == juce::File())
            throw DownloadHandlingError (createFailedText + libraryFolder.getChildFile (installationDirectory).getFullPathName());
    }

    if (! root.isDirectory() && ! root.createDirectory())
        throw DownloadHandlingError (createFailedText + root.getFullPathName());

    // The name the bundle should have, and below it the first free one. If "Pads.vlbundle" is
    // still there from an older version, the copy gets a name with "(2)" in it, and the pair lets
    // removeOutdatedLibraries put that right later.
    const auto wanted = root.getChildFile (name + bundleExtension);
    const auto destination = root.getNonexistentChildFile (name, bundleExtension, true);

    // Whole or nothing: a failed copy leaves no partial library behind.
    if (juce::String problem; ! copyFolderContents (folder, destination, problem))
    {
        log().logError (problem);
        throw DownloadHandlingError (moveFailedText + folder.getFullPathName() + " to " + destination.getFullPathName());
    }

    deleteInsideOnly (folder, { getProductTempFolder() });

    registerInstalledLibrary (destination, title, productId, version);
    bundlesInstalled.add ({ destination, wanted });
    ++count;
}

void VLOnlineManager::registerInstalledLibrary (const juce::File& folder, const juce::String& title,
                                                const juce::String& productId, const VLVersionNumber& version)
{
    auto name = title;
    auto product = productId;
    // With an id of -1 there is no row to read back, so the product's own list is left alone.
    const auto id = database.addOrUpdateSampleLibrary (folder, name, product, version);

    // A product that has left the list meanwhile only has its rows.
    if (const auto listed = getProductById (productId); listed != nullptr && id != -1)
        listed->sampleLibraries.add (database.getSampleLibrary (id));
}

//==============================================================================
void VLOnlineManager::installDownloadedLibrary (const juce::File& archive, const juce::String& title,
                                                const juce::String& productId, int& count,
                                                const juce::String& installationDirectory)
{
    // Returns with count unchanged, which the caller reports as an empty archive.
    if (! isLibraryArchive (archive))
        return;

    const auto tmp = unpackNextToArchive (archive);
    const auto libraryFolder = installHost->getSampleLibraryFolder();
    auto source = tmp;
    juce::File destination;

    if (installationDirectory.isEmpty())
    {
        // A folder that already has this title is not merged into; the new one gets a number
        // instead.
        destination = libraryFolder.getNonexistentChildFile (juce::File::createLegalFileName (title), {}, true);
    }
    else
    {
        destination = installHost->findInstallationFolder (installationDirectory);

        if (destination == juce::File())
            throw DownloadHandlingError (createFailedText + libraryFolder.getChildFile (installationDirectory).getFullPathName());

        // An archive whose one folder holds only a folder of the installation's name is not nested twice.
        const auto level = getSoleSubfolderOrSelf (tmp);

        // With "Pads" as the directory, an archive laid out as Set/Pads/... is copied from the
        // inner Pads, so its files do not end up in Pads/Set/Pads. In other cases the source stays
        // the whole unpacked folder.
        if (const auto inner = getSoleSubfolderOrSelf (level); inner != level && inner.getFileName() == installationDirectory)
            source = inner;
    }

    if (! destination.isDirectory() && ! destination.createDirectory())
        throw DownloadHandlingError (createFailedText + destination.getFullPathName());

    // The destination may hold an older version: the new content is copied whole beside
    // it first and only then renamed into place.
    const auto staging = makeStagingPathBeside (destination);
    const auto moveFailed = moveFailedText + source.getFullPathName() + " to " + destination.getFullPathName();

    // Up to here no file already in the destination has been touched, so a copy that fails, on a
    // full disk for example, leaves the older version as it was.
    if (juce::String problem; ! copyFolderContents (source, staging, problem))
    {
        log().logError (problem);
        throw DownloadHandlingError (moveFailed);
    }

    // From here on files of the same name are replaced one by one. Files that the archive does not
    // contain stay, the user's own among them.
    if (juce::String problem; ! moveContentsInto (staging, destination, problem))
    {
        log().logError ("Not moved into place: " + problem);
        deleteInsideOnly (staging, { libraryFolder });
        throw DownloadHandlingError (moveFailed);
    }

    // Staging is not empty after a successful move: folders merged by content and skipped links
    // are still in it.
    deleteInsideOnly (staging, { libraryFolder });
    deleteInsideOnly (tmp, { getProductTempFolder() });

    database.indexFolderInCurrentIndex (destination, productId);
    // The archive counts as one, however many folders it holds. bundlesInstalled stays empty on
    // this route, so there are no names to put right after an update.
    ++count;
}

//==============================================================================
void VLOnlineManager::removeOutdatedLibraries (const juce::String& productId, const VLVersionNumber& version)
{
    const auto libraryFolder = installHost->getSampleLibraryFolder();

    for (const auto& library : database.getSampleLibrariesForProduct (productId))
    {
        // Rows with the same or a newer version stay, and with them the library just registered
        // under this version.
        if (! (library.version < version) || ! library.fileUrl.isLocalFile())
            continue;

        // Only inside the sample-library folder: a row may name any place on the disk.
        const auto file = localFileOf (library.fileUrl);
        const auto gone = file == juce::File() || (! file.exists() && ! file.isSymbolicLink());

        // The row goes only once nothing is left at its path, so a library that could not be
        // deleted remains known to the database.
        if (gone || deleteInsideOnly (file, { libraryFolder }))
            database.removeSampleLibrary (library.sampleLibraryId);
        else
            log().logError ("The outdated library was not removed: " + file.getFullPathName());
    }

    // A bundle that got a numbered name beside the old version takes the name it was meant to have.
    for (const auto& [made, wanted] : bundlesInstalled)
    {
        // Renames only if the wanted name has become free. Where the old bundle could not be
        // removed, the new one keeps its numbered name.
        if (made == wanted || wanted.exists() || wanted.isSymbolicLink() || ! made.isDirectory())
            continue;

        if (! made.moveFileTo (wanted))
        {
            log().logError ("Unable to rename " + made.getFullPathName() + " to " + wanted.getFullPathName());
            continue;
        }

        // The rows still hold the path from before the rename, so they are found by the old path
        // and pointed to the new one.
        for (const auto& library : database.getSampleLibrariesForProduct (productId))
            if (localFileOf (library.fileUrl) == made)
                database.setSampleLibraryFileUrl (library.sampleLibraryId, juce::URL (wanted));
    }
}
