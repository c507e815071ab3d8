/*
 * Removes expired temporary folders and the database rows that record them. Each row's path must
 * first pass isProductTempFolderPath(), which stands between a stored text and a recursive delete;
 * only then does the row's age decide about the folder, and the folder's presence on disk about
 * the row.
 */
#include "processor/library/VLTempFolderCleanup.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogger.h"

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}

bool deleteFolderWithoutFollowingLinks (const juce::File& folder)
{
    return folder.deleteRecursively (false);
}
} // namespace

bool isProductTempFolderPath (const juce::String& path)
{
    // Outside Windows JUCE takes a leading '~' as absolute, so it is excluded separately.
    if (! juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return false;

    // Tested on the text, since juce::File may resolve such steps and hide them.
    for (const auto& component : juce::StringArray::fromTokens (path, "/", {}))
        if (component == "." || component == "..")
            return false;

    const juce::File folder (path);

    if (! folder.getFileName().startsWith ("temp_"))
        return false;

    const auto parent = folder.getParentDirectory().getFullPathName();
    const auto systemTemp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // The parent must match exactly: with /tmp as the system folder, /tmp/temp_1 passes and
    // /tmp/a/temp_1 does not.
    return parent == getProductTempFolder().getFullPathName()
        || parent == systemTemp.getFullPathName();
}

void cleanUpTempFolders (VLDatabase& database, juce::int64 nowMs, const VLFolderDeleter& deleteFolder)
{
    log().logDetail ("Cleaning up the temp folder");

    const VLFolderDeleter remove = deleteFolder ? deleteFolder : deleteFolderWithoutFollowingLinks;

    for (const auto& row : database.getAllTempDirectories())
    {
        const auto folderPath = row.path;

        // A row for anything else (a damaged or edited database) must never delete it.
        if (folderPath.isNotEmpty() && ! isProductTempFolderPath (folderPath))
        {
            log().logError ("The temporary directory record " + folderPath
                            + " does not name a temporary folder of this program. Removing record from database.");
            database.removeTempDirectory (row.tempDirectoryId);
            continue;
        }

        const auto folder = folderPath.isNotEmpty() ? juce::File (folderPath) : juce::File();

        // A folder aged exactly 48 hours (172,800,000 ms) still stays; one millisecond more and it
        // goes.
        if (row.createdAt < nowMs - tempFolderLifetimeMs)
        {
            log().logDetail ("About to delete the temporary directory: " + folderPath);

            if (folderPath.isNotEmpty() && folder.exists() && ! remove (folder))
                log().logError ("Unable to delete the directory: " + folderPath);
        }

        // Asked again after the deletion, so the disk decides and not the deleter's result. A row
        // with an empty path falls through and is dropped.
        if (folderPath.isNotEmpty() && folder.exists())
            continue;

        log().logDetail ("The temporary directory " + folderPath + "no longer exists. Removing record from database->");
        database.removeTempDirectory (row.tempDirectoryId);
    }
}
