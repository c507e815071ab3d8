// The file manager's installed libraries of store products: whether one is in use,
// deleting them, and moving libraries and folders to the trash.

#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"
#include "database/access/VLProductIds.h"
#include "foundation/files/VLFolders.h"
#include "foundation/files/VLTrash.h"
#include "foundation/logging/VLLogger.h"
#include "store/client/VLStoreProduct.h"

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}

// An empty or remote URL gives an empty File, which the callers treat as "no local place" instead
// of a path to work on.
juce::File localFileOf (const juce::URL& url)
{
    return ! url.isEmpty() && url.isLocalFile() ? url.getLocalFile() : juce::File();
}

bool liesBelowOrIs (const juce::File& item, const juce::File& folder)
{
    return item != juce::File() && (item == folder || item.isAChildOf (folder));
}
} // namespace

//==============================================================================
VLFileOpenResult VLFileManager::loadProductLibrary (const VLStoreProduct& product)
{
    if (database == nullptr)
        return {};

    const auto libraries = database->getSampleLibrariesForProduct (product.id);

    if (libraries.size() == 1)
        return openFile (libraries.getFirst().fileUrl, false, false, VLLoadingProgress::originUser);

    VLFileOpenResult result;

    // With several libraries the delegate asks the user which one to open. Success here means that
    // the question was put, not that a library has loaded; with no library the result stays as
    // constructed.
    if (libraries.size() > 1)
    {
        delegate->showChooseProductLibraryDialog (libraries);
        result.succeeded = true;
    }

    return result;
}

bool VLFileManager::isLibraryOfProductLoaded (const VLStoreProduct& product)
{
    if (libraryUrl.isEmpty() || database == nullptr)
        return false;

    // The open library is known under two URLs, and a record may match either of them, so both
    // take part in the exact test and in the folder test below.
    const auto current = localFileOf (libraryUrl);
    const auto canonical = localFileOf (libraryCanonicalUrl);

    for (const auto& library : database->getSampleLibrariesForProduct (product.id))
    {
        if (library.fileUrl.isEmpty())
            continue;

        if (library.fileUrl == libraryUrl || library.fileUrl == libraryCanonicalUrl)
            return true;

        // A record may name a folder while the open library is a file within it: a record for
        // /L/Piano matches an open /L/Piano/main.xml. Remote records can match only by their URL
        // above.
        const auto folder = localFileOf (library.fileUrl);

        if (folder != juce::File() && (current.isAChildOf (folder) || canonical.isAChildOf (folder)))
            return true;
    }

    return false;
}

// Works from the inside out: preset rows, then each library with its own row, then the
// installation folder, and the product's row last, since that row holds the folder's name. The
// return value speaks for the product's row only.
bool VLFileManager::deleteProductLibraries (const VLStoreProduct& product)
{
    if (database == nullptr)
        return false;

    for (const auto& library : database->getSampleLibrariesForProduct (product.id))
    {
        // The preset rows are looked up through the library's id, so they go before the library's
        // own row is removed.
        for (const auto& preset : database->getPresetsOfSampleLibrary (library.sampleLibraryId))
            database->removePreset (preset.presetId);

        moveSampleLibraryToTrash (localFileOf (library.fileUrl), library);
    }

    // The id must yield a number of at least 1 to find the product's row. Without one the work
    // ends here, with the libraries above already handled.
    const auto productId = leadingProductNumber (product.id);

    if (productId < 1)
        return false;

    if (const auto row = database->getProductByProductId (productId); row.id != -1 && row.installationDirectory.isNotEmpty())
    {
        const auto folder = findInstallationFolder (row.installationDirectory);

        // An empty File means that the stored directory was refused, so nothing is deleted for it.
        // An accepted folder is deleted for good, not trashed, without following links, and only
        // when no other product keeps a library or preset in it.
        if (folder == juce::File())
            log().logError ("deleteProductLibraries(): installation folder refused: " + row.installationDirectory);
        else if (folder.isDirectory() && ! isInstallationFolderShared (folder, productId))
            folder.deleteRecursively (false);
    }

    const auto row = database->getProductByProductId (productId);
    return row.id != -1 && database->removeProduct (row);
}

juce::File VLFileManager::findInstallationFolder (const juce::String& installationDirectory) const
{
    // The value comes from the store: it may name a folder inside the library folder, nothing else.
    const auto path = installationDirectory.replaceCharacter ('\\', '/');

    // JUCE counts a leading '~' as absolute outside Windows but not a drive such as "C:/x", so the
    // drive form is tested by itself on every platform.
    if (path.startsWithChar ('/') || juce::File::isAbsolutePath (path) || (path.length() >= 2 && path[1] == ':'))
        return {};

    // Whole steps are compared: "Piano/../Other" is refused, while a folder named "Piano..2"
    // passes.
    for (const auto& step : juce::StringArray::fromTokens (path, "/", {}))
        if (step == "..")
            return {};

    const auto folder = sampleLibraryFolder.getChildFile (path);
    return liesStrictlyInside (folder, sampleLibraryFolder) ? folder : juce::File();
}

// Goes by the locations in the database, not by what is on disk. The product being deleted is
// skipped, since its own libraries would otherwise make its folder look shared.
bool VLFileManager::isInstallationFolderShared (const juce::File& folder, int productId)
{
    for (const auto& other : database->getAllProducts())
    {
        if (other.productId == productId)
            continue;

        for (const auto& library : database->getSampleLibrariesForProduct (juce::String (other.productId)))
        {
            if (liesBelowOrIs (localFileOf (library.fileUrl), folder))
                return true;

            // Presets are tested besides their library, because a preset's file may lie in this
            // folder even when the library's own file is elsewhere.
            for (const auto& preset : database->getPresetsOfSampleLibrary (library.sampleLibraryId))
                if (liesBelowOrIs (localFileOf (preset.fileUrl), folder))
                    return true;
        }
    }

    return false;
}

bool VLFileManager::liesInsideLibraryFolder (const juce::File& item) const
{
    return liesStrictlyInside (item, sampleLibraryFolder);
}

//==============================================================================
bool VLFileManager::moveSampleLibraryToTrash (const juce::File& folder, const VLSampleLibraryRecord& library)
{
    // Only a cover image the program keeps itself: inside the library folder or the image cache.
    if (const auto coverArt = localFileOf (library.coverArtUrl); coverArt.existsAsFile())
    {
        const auto cache = getUserApplicationDataFolder().getChildFile ("Vellichordium/Cache");

        if (liesInsideLibraryFolder (coverArt) || liesStrictlyInside (coverArt, cache))
            coverArt.deleteFile();
    }

    // The folder passed in counts only when the record has no positive id or no URL; otherwise the
    // record's own location replaces it and must lie inside the library folder.
    auto target = folder;

    if (library.sampleLibraryId > 0 && ! library.fileUrl.isEmpty())
    {
        target = localFileOf (library.fileUrl);

        // exists() follows a link and is false for one whose target is gone, so links are asked
        // about separately. A location with nothing at it passes on to moveToTrash().
        if ((target.exists() || target.isSymbolicLink()) && ! liesInsideLibraryFolder (target))
        {
            log().logError ("moveSampleLibraryToTrash(): not inside the sample-library folder: " + target.getFullPathName());
            return false;
        }
    }

    // The row is removed only after the move has succeeded, so a library that stays on disk keeps
    // its record.
    if (! moveToTrash (target))
        return false;

    return database != nullptr && database->removeSampleLibrary (library.sampleLibraryId);
}

bool VLFileManager::moveFolderToTrash (const juce::File& folder)
{
    // The move comes first, so that the database step afterwards sees the folder's new state on
    // disk. The result is that of the database step alone.
    moveToTrash (folder);
    return database != nullptr && database->removeMissingSampleLibraries (folder);
}
