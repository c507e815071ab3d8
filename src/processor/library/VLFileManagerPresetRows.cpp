// The rows of an opened library's presets in the library database. The opened preset's
// own row is written at once (its id and favourite mark are shown now); the others, which
// for a large library take a while, are written on the database's worker as one batch,
// and the browser and the file manager see them arrive through entryAdded.

#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"

#include <set>

namespace
{
/** Where a URL points, for comparing locations: a local file's full path, else the URL's text. */
juce::String locationOf (const juce::URL& url)
{
    return url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (true);
}

juce::String presetNameOf (const juce::URL& url)
{
    return url.isLocalFile() ? url.getLocalFile().getFileNameWithoutExtension() : juce::String();
}

/** Presets that have left the library lose their rows; every listed one gets its row. */
void writeLibraryPresetRows (VLDatabase& database, int sampleLibraryId, const juce::Array<juce::URL>& presetUrls,
                             const juce::MemoryBlock& bookmark)
{
    std::set<juce::String> listed;

    for (const auto& url : presetUrls)
        listed.insert (locationOf (url));

    if (sampleLibraryId >= 0)
        for (const auto& row : database.getPresetsOfSampleLibrary (sampleLibraryId))
            if (listed.count (locationOf (row.fileUrl)) == 0)
                if (database.removePreset (row.presetId); ! database.continueWriteBatch())
                    return;

    for (const auto& url : presetUrls)
        if (database.addOrUpdatePreset (presetNameOf (url), url, sampleLibraryId, {}, bookmark); ! database.continueWriteBatch())
            return;
}
} // namespace

void VLFileManager::recordLibraryPresetRows()
{
    if (database == nullptr)
        return;

    for (const auto& url : libraryPresetUrls)
    {
        if (locationOf (url) != locationOf (libraryUrl))
            continue;

        if (const auto id = database->addOrUpdatePreset (presetNameOf (url), url, sampleLibraryId, {}, libraryBookmark); id >= 0)
        {
            currentPresetId = id;
            currentPresetIsFavorite = database->getPreset (id).isFavorite;
            progress.presetReady = true;
        }

        break;
    }

    if (libraryPresetUrls.isEmpty())
        return;

    database->runOnWorker ([db = database, libraryId = sampleLibraryId, urls = libraryPresetUrls, bookmark = libraryBookmark]
    {
        db->runWriteBatch ([&] { writeLibraryPresetRows (*db, libraryId, urls, bookmark); });
    });
}
