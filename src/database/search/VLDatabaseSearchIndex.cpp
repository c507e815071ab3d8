#include "database/access/VLDatabase.h"

#include "database/access/VLFolderMatch.h"
#include "database/access/VLRecordArrays.h"
#include "database/search/VLSearchIndexNames.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/threads/VLMessageThread.h"
#include "foundation/library/VLLibraryInfoFile.h"

#include <filesystem>
#include <set>
#include <unordered_map>

namespace
{
const char* const currentIndexName = "current_index";

std::string pathText (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** Whether a rebuild should leave the old generation current: its worker was asked to stop. */
bool walkShouldEnd()
{
    return juce::Thread::currentThreadShouldExit();
}

/** Logs a line per preset that could not be indexed: on the message thread, since the
    logger keeps only the lines written there and this runs on the database's worker. */
void reportUnindexedPresets (int count)
{
    const auto report = [count]
    {
        for (int i = 0; i < count; ++i)
            VLLogger::getInstance()->logError ("The database class was unable to add preset to the search index.");
    };

    if (count == 0)
        return;

    if (VLMessageThread::isCurrentThread())
        report();
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync (report);
}

constexpr int folderKind = 0;
constexpr int sampleLibraryKind = 1;
constexpr int presetKind = 2;
} // namespace

/** What one walk of the folders remembers: the real folders it has entered, so that a
    symbolic link back up the tree (or twice to one place) is not followed again. */
struct VLDatabase::IndexWalk
{
    std::set<std::string> enteredFolders;

    /** False when the folder's real location was entered before. */
    bool enter (const juce::File& folder)
    {
        std::error_code error;
        const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return enteredFolders.insert (error ? folder.getFullPathName().toStdString() : real.string()).second;
    }
};

// Generations ------------------------------------------------------------------------------------
int VLDatabase::getCurrentSearchIndex()
{
    const VLStorageLock::ScopedLockType sl (storageLock);

    const auto stored = withStorage (std::optional<int> { 1 }, [] (VLLibraryStorage& s) -> std::optional<int>
    {
        const auto rows = s.selectSettingsWithName (currentIndexName);

        if (rows.empty())
            return std::nullopt;

        // A value that is not a number reads as 0: nothing is found until the next rebuild.
        return (int) std::strtol (rows.front().value.c_str(), nullptr, 10);
    });

    if (stored)
        return *stored;

    setCurrentSearchIndex (1);
    return 1;
}

bool VLDatabase::setCurrentSearchIndex (int generation)
{
    return withStorage (false, [generation] (VLLibraryStorage& s)
    {
        const auto rows = s.selectSettingsWithName (currentIndexName);
        const auto value = std::to_string (generation);

        if (rows.empty())
        {
            s.insertSetting ({ -1, currentIndexName, value });
        }
        else
        {
            auto row = rows.front();
            row.value = value;
            s.updateSetting (row);
        }

        return true;
    });
}

void VLDatabase::clearSearchIndexGeneration (int generation)
{
    withStorage (false, [generation] (VLLibraryStorage& s)
    {
        s.removeSearchIndexGeneration (generation);
        return true;
    });
}

int VLDatabase::addSearchIndexEntry (int generation, const juce::File& path, const juce::String& name, int kind)
{
    return withStorage (-1, [&] (VLLibraryStorage& s)
    {
        return s.insertSearchIndexEntry ({ 0, generation, pathText (path), name.toStdString(), kind });
    });
}

bool VLDatabase::removeFromSearchIndexWithin (int generation, const juce::File& folder)
{
    const auto folderText = pathText (folder);

    return withStorage (false, [&] (VLLibraryStorage& s)
    {
        // LIKE ignores ASCII case and takes "AB" for "A": remove exactly the folder and what is inside it.
        for (const auto& entry : s.selectSearchEntriesWithPathLike (generation, VLSql::escapeLikeText (folderText) + "%"))
            if (isSameOrInside (entry.path, folderText))
                s.removeSearchIndexEntry (entry.id);

        return true;
    });
}

bool VLDatabase::removeFromSearchIndex (int generation, const juce::File& path)
{
    return withStorage (false, [&] (VLLibraryStorage& s)
    {
        s.removeSearchIndexEntries (generation, pathText (path));
        return true;
    });
}

// Walking the folders --------------------------------------------------------------------------------
void VLDatabase::indexFolder (int generation, const juce::File& folder, int depth, const juce::String& productId)
{
    runWriteBatch ([&]
    {
        IndexWalk walk;
        walk.enter (folder);
        indexFolder (walk, generation, folder, depth, productId);
    });
}

void VLDatabase::indexSampleLibraryFolder (int generation, const juce::File& folder, int depth, int sampleLibraryId,
                                           const juce::String& productId)
{
    runWriteBatch ([&]
    {
        IndexWalk walk;
        walk.enter (folder);
        indexSampleLibraryFolder (walk, generation, folder, depth, sampleLibraryId, productId);
    });
}

void VLDatabase::indexFolder (IndexWalk& walk, int generation, const juce::File& folder, int depth,
                              const juce::String& productId)
{
    for (const auto& child : getIndexedChildren (folder))
    {
        // Between two entries a batch commits its chunk; a failed one, or a stop, ends the walk.
        if (! continueWriteBatch())
            return;

        const auto name = getSearchIndexName (child);

        if (child.existsAsFile() && isPresetFile (child))
        {
            juce::String libraryName, presetProductId (productId);
            int sampleLibraryId = -1;
            addPresetFile (child, name, libraryName, sampleLibraryId, presetProductId);
            addSearchIndexEntry (generation, child, name, 2);
        }
        else if (isSampleLibraryFolder (child))
        {
            auto libraryName = name;
            auto libraryProductId = productId;
            const auto sampleLibraryId = addOrUpdateSampleLibrary (child, libraryName, libraryProductId, {});
            addSearchIndexEntry (generation, child, libraryName, 1);

            // An archive gets its row and its entry and nothing more.
            if (child.isDirectory() && depth > 0 && walk.enter (child))
                indexSampleLibraryFolder (walk, generation, child, depth - 1, sampleLibraryId, libraryProductId);
        }
        else if (child.isDirectory())
        {
            addSearchIndexEntry (generation, child, name, 0);

            if (depth > 0 && walk.enter (child))
                indexFolder (walk, generation, child, depth - 1, productId);
        }
    }
}

void VLDatabase::indexSampleLibraryFolder (IndexWalk& walk, int generation, const juce::File& folder, int depth,
                                           int sampleLibraryId, const juce::String& productId)
{
    // Inside a library only its presets are listed, not its sub-folders.
    for (const auto& child : getIndexedChildren (folder))
    {
        // Between two entries a batch commits its chunk; a failed one, or a stop, ends the walk.
        if (! continueWriteBatch())
            return;

        if (child.existsAsFile() && isPresetFile (child))
        {
            const auto name = getSearchIndexName (child);
            juce::String libraryName, presetProductId (productId);
            auto libraryId = sampleLibraryId;
            addPresetFile (child, name, libraryName, libraryId, presetProductId);
            addSearchIndexEntry (generation, child, name, 2);
        }
        else if (child.isDirectory() && depth > 0 && walk.enter (child))
        {
            indexSampleLibraryFolder (walk, generation, child, depth - 1, sampleLibraryId, productId);
        }
    }
}

void VLDatabase::indexFolderInCurrentIndex (const juce::File& folder, const juce::String& productId)
{
    // Serialised with the rebuild, so the entries are not lost when it switches generations.
    const juce::ScopedLock rl (rebuildLock);
    indexFolder (getCurrentSearchIndex(), folder, searchIndexDepth, productId);
}

void VLDatabase::rebuildSearchIndexAsync()
{
    const auto folder = sampleLibraryFolderSource != nullptr ? sampleLibraryFolderSource() : juce::File();
    worker.addTask ([this, folder] { rebuildSearchIndex (folder); });
}

void VLDatabase::rebuildSearchIndex (const juce::File& sampleLibraryFolder)
{
    const juce::ScopedLock rl (rebuildLock);

    const auto next = getCurrentSearchIndex() == 1 ? 2 : 1;

    const auto written = runWriteBatch ([&]
    {
        clearSearchIndexGeneration (next);
        indexFolder (next, sampleLibraryFolder, searchIndexDepth, {});
    });

    // A rebuild stopped half way, or one whose chunk failed, leaves the old generation current.
    if (written && ! walkShouldEnd())
        setCurrentSearchIndex (next);
}

void VLDatabase::addPresetToSearchIndex (const juce::File& oldPath, const juce::File& path, const juce::String& name, int kind)
{
    const juce::ScopedLock rl (rebuildLock);
    const auto generation = getCurrentSearchIndex();

    runWriteBatch ([&]
    {
        // The old path and everything indexed below it go first, so that a moved or renamed
        // folder leaves no entry at its old place and none is listed twice.
        removeFromSearchIndexWithin (generation, oldPath);

        if (addSearchIndexEntry (generation, path, name, kind) < 0)
        {
            VLLogger::getInstance()->logError ("The database class was unable to add preset to the search index.");
            return;
        }

        if (kind == folderKind)
        {
            indexFolder (generation, path, searchIndexDepth, {});
        }
        else if (kind == sampleLibraryKind && path.isDirectory())
        {
            const auto library = getSampleLibraryByFileUrl (juce::URL (path));
            indexSampleLibraryFolder (generation, path, searchIndexDepth - 1, library.sampleLibraryId, library.productId);
        }
    });
}

void VLDatabase::replacePresetEntriesInSearchIndex (const juce::File& folder, const juce::Array<juce::File>& presetFiles)
{
    const auto folderText = pathText (folder);

    if (folderText.empty())
        return;

    const juce::ScopedLock rl (rebuildLock);
    const auto generation = getCurrentSearchIndex();

    int unindexed = 0;

    runWriteBatch ([&]
    {
        std::unordered_multimap<std::string, int> entriesByPath;
        std::set<std::string> listed;

        withStorage (false, [&] (VLLibraryStorage& s)
        {
            for (const auto& entry : s.selectSearchEntriesWithPathLike (generation, VLSql::escapeLikeText (folderText) + "%"))
                entriesByPath.emplace (entry.path, entry.id);

            return true;
        });

        for (const auto& file : presetFiles)
        {
            if (! continueWriteBatch())
                return;

            const auto path = pathText (file);

            if (! listed.insert (path).second)
                continue;

            const auto [first, last] = entriesByPath.equal_range (path);
            std::vector<int> staleIds;

            for (auto it = first; it != last; ++it)
                staleIds.push_back (it->second);

            entriesByPath.erase (path);

            const auto written = withStorage (false, [&] (VLLibraryStorage& s)
            {
                for (const auto id : staleIds)
                    s.removeSearchIndexEntry (id);

                s.insertSearchIndexEntry ({ 0, generation, path, getSearchIndexName (file).toStdString(), presetKind });
                return true;
            });

            if (! written)
                ++unindexed;
        }
    });

    reportUnindexedPresets (unindexed);
}

// Reading ------------------------------------------------------------------------------------------
juce::Array<VLSearchIndexRecord> VLDatabase::search (const juce::String& text, int kind, const juce::File& folder)
{
    const auto folderText = pathText (folder);

    if (folderText.empty())
        return {};

    const VLStorageLock::ScopedLockType sl (storageLock);
    const auto generation = getCurrentSearchIndex();

    return withStorage (juce::Array<VLSearchIndexRecord>(), [&] (VLLibraryStorage& s)
    {
        // "%" and "_" in the text and the folder match themselves.
        auto rows = s.selectSearchEntries (generation, kind, VLSql::escapeLikeText (folderText) + "%",
                                           "%" + VLSql::escapeLikeText (text.toStdString()) + "%");

        // LIKE ignores ASCII case and takes "AB" for "A": keep the folder and what is inside it.
        std::erase_if (rows, [&folderText] (const VLSearchIndexRecord& r) { return ! isSameOrInside (r.path, folderText); });
        return toRecordArray (rows);
    });
}

juce::File VLDatabase::findNextPresetPath (const juce::File& current)
{
    const VLStorageLock::ScopedLockType sl (storageLock);
    const auto generation = getCurrentSearchIndex();

    return withStorage (juce::File(), [&] (VLLibraryStorage& s)
    {
        const auto rows = s.selectNextPresetPath (generation, pathText (current));
        return rows.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (rows.front().path.c_str()));
    });
}

juce::File VLDatabase::findPreviousPresetPath (const juce::File& current)
{
    const VLStorageLock::ScopedLockType sl (storageLock);
    const auto generation = getCurrentSearchIndex();

    return withStorage (juce::File(), [&] (VLLibraryStorage& s)
    {
        const auto rows = s.selectPreviousPresetPath (generation, pathText (current));
        return rows.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (rows.front().path.c_str()));
    });
}
