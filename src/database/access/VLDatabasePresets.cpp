/*
 * Stores and finds preset rows, using the file URL to decide whether a preset is already known.
 * Adding a preset file can first create or update the library row of its parent folder and a
 * product row, so that the preset is written last with their ids. Toggling and removing hold
 * storageLock and send a notice only after the storage work succeeded. Moving a folder rewrites
 * the leading part of the URLs in one batch.
 */
#include "database/access/VLDatabase.h"

#include "database/access/VLFolderMatch.h"
#include "database/access/VLProductIds.h"
#include "database/access/VLRecordArrays.h"
#include "database/rows/VLColumnText.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/library/VLLibraryInfoFile.h"


namespace
{
using Preset = VLPresetRecord;

Preset firstOrDefault (const std::vector<Preset>& rows)
{
    return rows.empty() ? Preset() : rows.front();
}
} // namespace

VLPresetRecord VLDatabase::getPreset (int presetId)
{
    return withStorage (Preset(), [presetId] (VLLibraryStorage& s) { return s.selectPresetById (presetId); });
}

VLPresetRecord VLDatabase::getPresetByFileUrl (const juce::URL& fileUrl)
{
    return withStorage (Preset(), [&fileUrl] (VLLibraryStorage& s) { return s.findPresetByFileUrl (toColumnText (fileUrl)).value_or (Preset()); });
}

juce::Array<VLPresetRecord> VLDatabase::getPresetsOfSampleLibrary (int sampleLibraryId)
{
    return withStorage (juce::Array<Preset>(), [sampleLibraryId] (VLLibraryStorage& s)
    {
        return toRecordArray (s.selectPresetsWhere (VLColumnRef::to<&Preset::sampleLibraryId>(), sampleLibraryId));
    });
}

juce::Array<VLPresetRecord> VLDatabase::getFavoritePresets()
{
    return withStorage (juce::Array<Preset>(), [] (VLLibraryStorage& s) { return toRecordArray (s.selectFavoritePresets()); });
}

int VLDatabase::addOrUpdatePreset (const juce::String& name, const juce::URL& fileUrl, int sampleLibraryId,
                                   const juce::String& productId, const juce::MemoryBlock& bookmark)
{
    // Rows are found by URL, so presets without one would all end up sharing a single row.
    if (fileUrl.toString (false).isEmpty())
    {
        VLLogger::getInstance()->logInfo ("Tried to call VLDatabase::addOrUpdatePreset with an empty `fileUrl`. Tsk tsk.");
        return -1;
    }

    // Covers lookup and write, so two threads adding the same file cannot both insert it.
    const VLStorageLock::ScopedLockType sl (storageLock);
    auto row = getPresetByFileUrl (fileUrl);

    if (row.presetId < 0)
    {
        row.name = name;
        row.fileUrl = fileUrl;
        row.productId = productId;
        row.appleBookmark = bookmark;
        row.sampleLibraryId = sampleLibraryId;

        const auto id = withStorage (-1, [&row] (VLLibraryStorage& s) { return s.insertPreset (row); });

        if (id >= 0)
            notifyEntryAdded (id);

        return id;
    }

    // A known preset keeps its name and cover art.
    if (bookmark.getSize() > 0)
        row.appleBookmark = bookmark;

    if (productId.isNotEmpty() && productId != row.productId)
        row.productId = productId;

    // A negative id means no library was given, so the stored link stays. The changes are gathered
    // in row and written by a single update.
    if (sampleLibraryId >= 0)
        row.sampleLibraryId = sampleLibraryId;

    // A failed write is a failure, not the row's key.
    return withStorage (-1, [&row] (VLLibraryStorage& s)
    {
        s.updatePreset (row);
        return row.presetId;
    });
}

// libraryName, sampleLibraryId and productId are both input and output. A caller that keeps them
// for the next preset of the same folder skips the folder work once both ids are filled.
int VLDatabase::addPresetFile (const juce::File& presetFile, const juce::String& presetName, juce::String& libraryName,
                               int& sampleLibraryId, juce::String& productId)
{
    juce::URL coverArtUrl;
    VLVersionNumber version;

    if (productId.isEmpty() || sampleLibraryId == -1)
    {
        const auto folder = presetFile.getParentDirectory();

        // Only a library folder gets a row and can set sampleLibraryId. For another folder the
        // info file is just read, and sampleLibraryId stays as passed.
        if (isSampleLibraryFolder (folder))
            sampleLibraryId = addOrUpdateSampleLibrary (folder, libraryName, productId, {});
        else
            readLibraryInfoFile (folder, libraryName, productId, coverArtUrl, version);
    }

    // A product the library names gets a row of its own, to be completed by the store.
    if (const auto number = leadingProductNumber (productId); number > 0 && getProductByProductId (number).productId == -1)
        addOrUpdateProduct (number, libraryName, coverArtUrl, {}, version, {}, {}, -1.0f, {}, -1, 0, {}, {}, false, 0);

    // The empty bookmark leaves a known preset's stored one in place.
    return addOrUpdatePreset (presetName, juce::URL (presetFile), sampleLibraryId, productId, {});
}

VLPresetRecord VLDatabase::togglePresetFavorite (int presetId)
{
    const VLStorageLock::ScopedLockType sl (storageLock);

    const auto row = withStorage (Preset(), [presetId] (VLLibraryStorage& s)
    {
        // Querying a list makes an unknown id an empty result; the default record from
        // firstOrDefault then fails the check, and nothing is written or announced.
        auto found = firstOrDefault (s.selectPresetsWhere (VLColumnRef::to<&Preset::presetId>(), presetId));

        if (found.presetId >= 0)
        {
            found.isFavorite = ! found.isFavorite;
            s.updatePreset (found);
        }

        return found;
    });

    if (row.presetId >= 0)
        notifyFavoritesChanged();

    return row;
}

void VLDatabase::removePreset (int presetId)
{
    const VLStorageLock::ScopedLockType sl (storageLock);

    const auto removed = withStorage (false, [presetId] (VLLibraryStorage& s)
    {
        s.removePresetRow (presetId);
        return true;
    });

    if (removed)
        notifyPresetRemoved (presetId);
}

bool VLDatabase::updateMovedPresets (const juce::File& oldFolder, const juce::File& newFolder)
{
    if (oldFolder.getFullPathName().isEmpty() || newFolder.getFullPathName().isEmpty())
        return false;

    const VLStorageLock::ScopedLockType sl (storageLock);
    const auto oldText = toColumnText (juce::URL (oldFolder));
    const auto newText = toColumnText (juce::URL (newFolder));
    // Stays false if the batch never runs its callback, so that case is not reported as success.
    bool updated = false;

    // One transaction: a failure leaves every row where it was.
    const auto written = runWriteBatch ([&] { updated = withStorage (false, [&] (VLLibraryStorage& s)
    {
        for (auto row : s.selectPresetsLike (VLSql::escapeLikeText (oldText) + "%"))
        {
            const auto text = toColumnText (row.fileUrl);

            // The pattern for a folder "Pad" also finds "Pads", which must not move. Passing this
            // check also means the text begins with the folder's, so substr below stays in range.
            if (! isSameOrInside (text, oldText))
                continue;

            fromColumnText (row.fileUrl, newText + text.substr (oldText.size()));
            s.updatePreset (row);
        }

        return true;
    }); });

    return updated && written;
}
