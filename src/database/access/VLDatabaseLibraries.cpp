/*
 * Looks up, adds, changes and removes sample library rows, and rewrites their URLs when a folder
 * moves. Database work goes through withStorage, whose first argument is the result when the work
 * fails, so callers test for a negative id, an empty array or false. Adding a folder merges the
 * caller's values, the product row and the folder's info file before the library row is written.
 * Folder-wide changes pick rows by URL text, write them inside runWriteBatch and hold storageLock
 * meanwhile.
 */
#include "database/access/VLDatabase.h"

#include "database/access/VLFolderMatch.h"
#include "database/access/VLProductIds.h"
#include "database/access/VLRecordArrays.h"
#include "database/rows/VLColumnText.h"
#include "foundation/library/VLLibraryInfoFile.h"

#include <iostream>
#include <optional>

namespace
{
using Library = VLSampleLibraryRecord;

/** A LIKE pattern matching the folder's text and everything that starts with it. */
std::string prefixPattern (const std::string& folderText)
{
    // URL text can hold "%" itself, as in "%20" for a space, so the folder's part is escaped and
    // only the last "%" is a wildcard.
    return VLSql::escapeLikeText (folderText) + "%";
}

std::string urlTextOf (const juce::File& folder)
{
    return toColumnText (juce::URL (folder));
}

std::string urlTextOf (const juce::URL& url)
{
    return toColumnText (url);
}

Library firstOrDefault (const std::vector<Library>& rows)
{
    return rows.empty() ? Library() : rows.front();
}
} // namespace

// Reading -------------------------------------------------------------------------------------
VLSampleLibraryRecord VLDatabase::getSampleLibrary (int sampleLibraryId)
{
    return withStorage (Library(), [sampleLibraryId] (VLLibraryStorage& s) { return s.selectSampleLibraryById (sampleLibraryId); });
}

VLSampleLibraryRecord VLDatabase::getSampleLibraryByFileUrl (const juce::URL& fileUrl)
{
    return withStorage (Library(), [&fileUrl] (VLLibraryStorage& s)
    {
        return s.findSampleLibraryByFileUrl (urlTextOf (fileUrl)).value_or (Library());
    });
}

juce::Array<VLSampleLibraryRecord> VLDatabase::getSampleLibrariesForProduct (const juce::String& productId)
{
    return withStorage (juce::Array<Library>(), [&productId] (VLLibraryStorage& s)
    {
        return toRecordArray (s.selectSampleLibrariesWhere (VLColumnRef::to<&Library::productId>(), productId.toStdString()));
    });
}

juce::Array<VLSampleLibraryRecord> VLDatabase::findSampleLibrariesMatchingUrl (const juce::String& text)
{
    return withStorage (juce::Array<Library>(), [&text] (VLLibraryStorage& s)
    {
        // "%" and "_" in the text match themselves.
        return toRecordArray (s.selectSampleLibrariesLike ("%" + VLSql::escapeLikeText (text.toStdString()) + "%"));
    });
}

juce::Array<VLSampleLibraryRecord> VLDatabase::getAllSampleLibraries()
{
    return withStorage (juce::Array<Library>(), [] (VLLibraryStorage& s) { return toRecordArray (s.selectAllSampleLibraries()); });
}

juce::Array<VLSampleLibraryRecord> VLDatabase::getFavoriteSampleLibraries()
{
    return withStorage (juce::Array<Library>(), [] (VLLibraryStorage& s) { return toRecordArray (s.selectFavoriteSampleLibraries()); });
}

// Writing --------------------------------------------------------------------------------------
int VLDatabase::insertOrUpdateSampleLibraryRow (const juce::String& name, const juce::URL& fileUrl,
                                                const juce::String& productId, const juce::MemoryBlock& bookmark,
                                                const juce::URL& coverArtUrl, VLVersionNumber version)
{
    // Lookup and insert share one lock, so two threads adding the same folder cannot both find no
    // row and insert it twice.
    const VLStorageLock::ScopedLockType sl (storageLock);
    auto row = getSampleLibraryByFileUrl (fileUrl);

    if (row.sampleLibraryId < 0)
    {
        row.name = name;
        row.fileUrl = fileUrl;
        row.productId = productId;
        row.appleBookmark = bookmark;
        row.coverArtUrl = coverArtUrl;
        row.version = version;

        const auto id = withStorage (-1, [&row] (VLLibraryStorage& s) { return s.insertSampleLibrary (row); });

        if (id >= 0)
            notifyEntryAdded (id);

        return id;
    }

    // A known library keeps its name, cover art and version; only new facts are written.
    if (bookmark.getSize() > 0)
        setSampleLibraryBookmark (row.sampleLibraryId, bookmark);

    // An empty id leaves the stored one alone, as an empty bookmark does. Each setter rereads the
    // row, so the second write keeps what the first one changed.
    if (productId.isNotEmpty())
        setSampleLibraryProductId (row.sampleLibraryId, productId);

    return row.sampleLibraryId;
}

// The info file can replace name and productId, so both are references and the caller gets the
// merged values back. Order matters: the product row gives defaults, the info file overrides them,
// the product row takes over the result, and the library row is written last.
int VLDatabase::addOrUpdateSampleLibrary (const juce::File& folder, juce::String& name, juce::String& productId,
                                          VLVersionNumber version)
{
    auto libraryVersion = version;
    juce::URL coverArtUrl;
    VLProductRecord product;

    if (leadingProductNumber (productId) > 0)
        product = getProductByProductId (leadingProductNumber (productId));

    // The caller's version goes first; the product's downloaded version only stands in for a zero
    // one.
    if (libraryVersion.isZero() && product.id != -1 && ! product.downloadedVersion.isZero())
        libraryVersion = product.downloadedVersion;

    if (product.id != -1 && product.coverArtUrl.toString (false).isNotEmpty())
        coverArtUrl = product.coverArtUrl;

    // The info file's values win; the merged values go back into it. A library folder that
    // cannot be written (read-only) still gets its row.
    readLibraryInfoFile (folder, name, productId, coverArtUrl, libraryVersion);
    writeLibraryInfoFile (folder, name, productId, coverArtUrl, libraryVersion);

    // The info file may have supplied or changed the product id. Without a second lookup, a folder
    // added with an empty id would not pass its cover art and version on to the product.
    if (leadingProductNumber (productId) > 0)
        product = getProductByProductId (leadingProductNumber (productId));

    if (product.id != -1)
    {
        auto changed = false;

        if (coverArtUrl.toString (false).isNotEmpty() && urlTextOf (coverArtUrl) != urlTextOf (product.coverArtUrl))
        {
            product.coverArtUrl = coverArtUrl;
            changed = true;
        }

        // Any difference counts, not just a newer version: with a merged version of 1.1 and 1.2 in
        // the product row, the row goes back to 1.1.
        if (! libraryVersion.isZero() && libraryVersion != product.downloadedVersion)
        {
            product.downloadedVersion = libraryVersion;
            changed = true;
        }

        if (changed)
            withStorage (false, [&product] (VLLibraryStorage& s) { s.updateProduct (product); return true; });
    }

    // The empty bookmark keeps a known library's stored one.
    return insertOrUpdateSampleLibraryRow (name, juce::URL (folder), productId, {}, coverArtUrl, libraryVersion);
}

namespace
{
/** Reads a row by key, changes it and writes every column back. */
template <typename Change>
bool changeSampleLibrary (VLLibraryStorage& s, int sampleLibraryId, Change&& change)
{
    // The whole row is read first because the update writes all columns; a record with only the
    // key and one field set would overwrite the rest with defaults.
    auto row = s.selectSampleLibraryById (sampleLibraryId);
    change (row);
    s.updateSampleLibrary (row);
    return true;
}
} // namespace

bool VLDatabase::renameSampleLibrary (int sampleLibraryId, const juce::String& name)
{
    return withStorage (false, [&] (VLLibraryStorage& s) { return changeSampleLibrary (s, sampleLibraryId, [&] (Library& r) { r.name = name; }); });
}

bool VLDatabase::setSampleLibraryProductId (int sampleLibraryId, const juce::String& productId)
{
    return withStorage (false, [&] (VLLibraryStorage& s) { return changeSampleLibrary (s, sampleLibraryId, [&] (Library& r) { r.productId = productId; }); });
}

bool VLDatabase::setSampleLibraryBookmark (int sampleLibraryId, const juce::MemoryBlock& bookmark)
{
    return withStorage (false, [&] (VLLibraryStorage& s) { return changeSampleLibrary (s, sampleLibraryId, [&] (Library& r) { r.appleBookmark = bookmark; }); });
}

bool VLDatabase::setSampleLibraryFileUrl (int sampleLibraryId, const juce::URL& fileUrl)
{
    return withStorage (false, [&] (VLLibraryStorage& s) { return changeSampleLibrary (s, sampleLibraryId, [&] (Library& r) { r.fileUrl = fileUrl; }); });
}

VLSampleLibraryRecord VLDatabase::toggleSampleLibraryFavorite (int sampleLibraryId)
{
    // Held over read, flip and write, so two calls cannot both start from the same old value and
    // lose a flip.
    const VLStorageLock::ScopedLockType sl (storageLock);

    const auto row = withStorage (Library(), [sampleLibraryId] (VLLibraryStorage& s)
    {
        // An unknown id gives an empty list and thus a default record, whose negative id skips the
        // write here and the notice below.
        auto found = firstOrDefault (s.selectSampleLibrariesWithId (sampleLibraryId));

        if (found.sampleLibraryId >= 0)
        {
            found.isFavorite = ! found.isFavorite;
            s.updateSampleLibrary (found);
        }

        return found;
    });

    if (row.sampleLibraryId >= 0)
        notifyFavoritesChanged();

    return row;
}

bool VLDatabase::removeSampleLibrary (int sampleLibraryId)
{
    const VLStorageLock::ScopedLockType sl (storageLock);

    const auto removed = withStorage (false, [sampleLibraryId] (VLLibraryStorage& s)
    {
        s.removeSampleLibraryRow (sampleLibraryId);
        return true;
    });

    if (removed)
        notifySampleLibraryRemoved (sampleLibraryId);

    return removed;
}

// Folders ----------------------------------------------------------------------------------------
std::vector<VLSampleLibraryRecord> VLDatabase::selectSampleLibrariesInFolder (VLLibraryStorage& s, const juce::File& folder)
{
    // Folder and rows must be compared in the same text form, so both go through toColumnText. The
    // pattern narrows the rows in the database; the check after it decides.
    const auto folderText = urlTextOf (folder);
    auto rows = s.selectSampleLibrariesLike (prefixPattern (folderText));

    // LIKE ignores ASCII case and takes "Library" for "Lib": keep exactly the folder and what is inside it.
    std::erase_if (rows, [&folderText] (const Library& r) { return ! isSameOrInside (urlTextOf (r.fileUrl), folderText); });
    return rows;
}

bool VLDatabase::removeSampleLibrariesInFolder (const juce::File& folder)
{
    return removeSampleLibrariesInFolderIf (folder, true, [] (const Library&) { return true; });
}

// A library on a drive that is not mounted also counts as missing, since only exists() is asked.
bool VLDatabase::removeMissingSampleLibraries (const juce::File& folder)
{
    return removeSampleLibrariesInFolderIf (folder, false, [] (const Library& row) { return ! row.fileUrl.getLocalFile().exists(); });
}

bool VLDatabase::removeSampleLibrariesInFolderIf (const juce::File& folder, bool reportCount,
                                                  const std::function<bool (const VLSampleLibraryRecord&)>& shouldRemove)
{
    // An empty folder would be every library there is.
    if (folder.getFullPathName().isEmpty())
        return false;

    // Locked from the query to the last removal, so the list cannot go stale in between.
    // removeSampleLibrary takes storageLock again on the same thread, so the lock has to be
    // re-entrant.
    const VLStorageLock::ScopedLockType sl (storageLock);
    // The optional keeps a failed query apart from an empty result: no value returns false, while
    // zero rows can still end in true.
    const auto rows = withStorage (std::optional<std::vector<Library>>(), [&] (VLLibraryStorage& s)
    {
        return std::optional (selectSampleLibrariesInFolder (s, folder));
    });

    if (! rows)
        return false;

    if (reportCount)
        std::cout << "Found sample libraries to delete from the database: " << rows->size() << std::endl;

    // The batch callback returns nothing, so a failed removal is passed out through this flag, and
    // the loop stops there.
    bool removedAll = true;

    const auto written = runWriteBatch ([&]
    {
        for (const auto& row : *rows)
            if (shouldRemove (row) && ! removeSampleLibrary (row.sampleLibraryId))
                return (void) (removedAll = false);
    });

    return removedAll && written;
}

bool VLDatabase::updateMovedSampleLibraries (const juce::File& oldFolder, const juce::File& newFolder)
{
    if (oldFolder.getFullPathName().isEmpty() || newFolder.getFullPathName().isEmpty())
        return false;

    const VLStorageLock::ScopedLockType sl (storageLock);
    const auto oldText = urlTextOf (oldFolder);
    const auto newText = urlTextOf (newFolder);
    bool updated = false;

    // One transaction: a failure leaves every row where it was.
    const auto written = runWriteBatch ([&] { updated = withStorage (false, [&] (VLLibraryStorage& s)
    {
        const auto rows = selectSampleLibrariesInFolder (s, oldFolder);
        std::cout << "Found sample libraries to update in the database: " << rows.size() << std::endl;

        for (auto row : rows)
        {
            const auto moved = newText + urlTextOf (row.fileUrl).substr (oldText.size());

            if (moved != urlTextOf (row.fileUrl))
            {
                fromColumnText (row.fileUrl, moved);
                s.updateSampleLibrary (row);
            }
        }

        return true;
    }); });

    // updated tells that the rows were processed, written that the batch went through. Finding no
    // rows still counts as success.
    return updated && written;
}
