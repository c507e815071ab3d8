#pragma once

#include "database/access/VLStorageLock.h"
#include "database/rows/VLLibraryRecords.h"
#include "database/storage/VLLibraryStorage.h"
#include "foundation/threads/TaskRunner.h"
#include "foundation/presetsettings/VLOrderedListenerList.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

/** The program's access to the library database "SampleLibrary.db": sample libraries and
    presets found on disk, a mirror of the store's products, temporary unpack folders and
    a two-generation search index of the sample-library folder.

    Every operation takes the storage lock for its whole use of the storage, catches
    every storage error, logs it ("SQLite error: " and its text) and returns a failure
    value: false, an empty list, a record with key -1, or -1. A file that cannot be opened
    never throws out of the constructor: the failure is logged once and every operation
    then returns its failure value.

    Batches: the operations that write many rows (a rebuild of the search index, indexing a
    folder, the rows of an opened library, the folder operations) run as a write batch: one
    open connection, one transaction per chunk of at most chunkMs, committed before the
    storage lock is handed to whoever waits for it; look-ups by file URL read in-memory maps
    of the rows. A chunk that fails is rolled back and ends the batch; the chunks committed
    before it stay. Single-row operations open the file, write and close it as always.

    Locks: the rebuild lock (search-index writers) is always taken before the storage lock,
    and the listener lock after it.
    Threads: the message thread calls the operations; the database's own worker runs the
    search-index rebuild and the queued batches. entryAdded and favoritesChanged reach the
    listeners on the message thread (at once there, otherwise posted); sampleLibraryRemoved
    and presetRemoved are called at once on the removing thread. Listeners may be added and
    removed on any thread; once removeListener returns, the listener is not called again. */
class VLDatabase
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A new sample-library or preset row was inserted. */
        virtual void entryAdded ([[maybe_unused]] int rowId) {}
        virtual void sampleLibraryRemoved ([[maybe_unused]] int sampleLibraryId) {}
        virtual void presetRemoved ([[maybe_unused]] int presetId) {}
        /** Nothing here fires it; listeners may handle a cleared database. */
        virtual void databaseCleared() {}
        /** The favourite flag of a sample library or preset was flipped. */
        virtual void favoritesChanged() {}
    };

    /** Where the sample-library folder currently is (the owner's choice; read on the calling thread). */
    using SampleLibraryFolderSource = std::function<juce::File()>;

    /** Opens "SampleLibrary.db" in the user-data folder. */
    explicit VLDatabase (SampleLibraryFolderSource sampleLibraryFolder = {});

    /** Opens the given file; the busy timeout is how long a statement waits for another
        program's lock on it. */
    VLDatabase (SampleLibraryFolderSource sampleLibraryFolder, const juce::File& databaseFile,
                int busyTimeoutMs = VLLibraryStorage::defaultBusyTimeoutMs);

    /** Asks a running rebuild to stop (it does so between entries) and waits for it. */
    ~VLDatabase();

    /** The user-data folder's "SampleLibrary.db". */
    static juce::File getDefaultDatabaseFile();

    /** Opens the file and brings it to the current schema, once; true when the database is usable. */
    bool openDatabase();

    const juce::File& getDatabaseFile() const noexcept { return databaseFile; }

    /** Trouble the user must hear of: the file cannot be opened, read or written, or
        another program keeps it locked. The handler gets one sentence for a message, on
        the message thread, once in the database's life (later failures are only logged);
        one set after the trouble still hears of it. Message thread. */
    using TroubleHandler = std::function<void (const juce::String& message)>;
    void setTroubleHandler (TroubleHandler handler);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Tell the listeners on the message thread: at once when called there, else posted. */
    void notifyEntryAdded (int rowId);
    void notifyFavoritesChanged();

    /** Held by every writer of the search index for its whole run; taken before the storage lock. */
    juce::CriticalSection& getRebuildLock() noexcept { return rebuildLock; }

    // Write batches --------------------------------------------------------------------------------
    /** The longest a batch writes before it commits: short against another program's busy
        timeout, long enough that the file's syncs at each commit do not dominate. */
    static constexpr int chunkMs = 200;
    /** A chunk that keeps a thread of this program waiting for the storage ends after this:
        the message thread never waits long for a running batch. */
    static constexpr int chunkWithWaitersMs = 20;

    /** Runs the writes (calls of this object's operations) as one batch on the calling
        thread. Inside another batch of this thread they join it; while another thread's
        batch runs they are written one statement at a time. False when a chunk failed. */
    bool runWriteBatch (const std::function<void()>& writes);
    /** Queues a task on the database's worker, behind a running rebuild; its writes run
        their own batches. The task should end early when continueWriteBatch() says so. */
    void runOnWorker (std::function<void()> task);
    /** For the writes of a batch, between two operations: commits the chunk once it has run
        chunkMs (chunkWithWaitersMs while a thread waits for the storage) and hands the
        storage over. False when the batch should end: a chunk failed,
        or the worker running it was asked to stop. Outside a batch of this thread only the
        latter. */
    bool continueWriteBatch();
    /** Off, batches write one statement per transaction and look rows up by scanning, as
        single operations do: the reference against which batched writes are compared. */
    void setWritesBatched (bool shouldBatch) noexcept { writesBatched = shouldBatch; }
    /** For tests: called first by every continueWriteBatch(), on the thread of the batch, so
        that a test can hold a long batch between two entries. Set it before starting work. */
    void setBetweenWritesHookForTesting (std::function<void()> hook) { betweenWritesHook = std::move (hook); }

    // Sample libraries (a row per library folder or archive, found by its file URL) -----------
    /** The row with that key; a record with id -1 (and "Not found" logged) when there is none. */
    VLSampleLibraryRecord getSampleLibrary (int sampleLibraryId);
    /** The first row with exactly this file URL, or a record with id -1. */
    VLSampleLibraryRecord getSampleLibraryByFileUrl (const juce::URL& fileUrl);
    juce::Array<VLSampleLibraryRecord> getSampleLibrariesForProduct (const juce::String& productId);
    /** The rows whose file URL contains the text (compared like LIKE: ASCII case ignored). */
    juce::Array<VLSampleLibraryRecord> findSampleLibrariesMatchingUrl (const juce::String& text);
    /** Ordered by name, ignoring the case of ASCII letters. */
    juce::Array<VLSampleLibraryRecord> getAllSampleLibraries();
    juce::Array<VLSampleLibraryRecord> getFavoriteSampleLibraries();

    /** Inserts a row for a new file URL (telling entryAdded), or, for a known one, writes a
        non-empty bookmark and product id only. Returns the row's key, or -1. */
    int insertOrUpdateSampleLibraryRow (const juce::String& name, const juce::URL& fileUrl, const juce::String& productId,
                                        const juce::MemoryBlock& bookmark, const juce::URL& coverArtUrl,
                                        VLVersionNumber version);
    /** Registers a library folder: merges its product row, its info file and the arguments
        (name and product id are updated from the info file), writes the merged values back
        into the info file and the product row, then inserts or refreshes the library row. */
    int addOrUpdateSampleLibrary (const juce::File& folder, juce::String& name, juce::String& productId,
                                  VLVersionNumber version);
    bool renameSampleLibrary (int sampleLibraryId, const juce::String& name);
    bool setSampleLibraryProductId (int sampleLibraryId, const juce::String& productId);
    bool setSampleLibraryBookmark (int sampleLibraryId, const juce::MemoryBlock& bookmark);
    bool setSampleLibraryFileUrl (int sampleLibraryId, const juce::URL& fileUrl);
    /** Flips the favourite flag and tells favoritesChanged; a record with id -1 when there is no such row. */
    VLSampleLibraryRecord toggleSampleLibraryFavorite (int sampleLibraryId);
    /** Deletes the row (its presets stay) and tells sampleLibraryRemoved. */
    bool removeSampleLibrary (int sampleLibraryId);

    /** Removes the rows of the libraries that are the folder itself or lie inside it (the
        file URL equals the folder's, or starts with it and "/", compared exactly). An empty
        folder is refused. */
    bool removeSampleLibrariesInFolder (const juce::File& folder);
    /** As removeSampleLibrariesInFolder, but only the rows whose library no longer exists on disk. */
    bool removeMissingSampleLibraries (const juce::File& folder);
    /** Re-points the rows of the libraries in oldFolder (as above) to the same place in newFolder. */
    bool updateMovedSampleLibraries (const juce::File& oldFolder, const juce::File& newFolder);
    /** Re-points the rows of the presets in oldFolder to newFolder, so that a moved or renamed
        folder keeps its presets' favourites. */
    bool updateMovedPresets (const juce::File& oldFolder, const juce::File& newFolder);

    // Presets (a row per preset file, found by its file URL) -----------------------------------
    VLPresetRecord getPreset (int presetId);
    VLPresetRecord getPresetByFileUrl (const juce::URL& fileUrl);
    juce::Array<VLPresetRecord> getPresetsOfSampleLibrary (int sampleLibraryId);
    juce::Array<VLPresetRecord> getFavoritePresets();
    /** Inserts a row for a new file URL (telling entryAdded) or refreshes the known one's
        bookmark, product id and library. Returns the row's key; -1 for an empty URL or a
        failed write. */
    int addOrUpdatePreset (const juce::String& name, const juce::URL& fileUrl, int sampleLibraryId,
                           const juce::String& productId, const juce::MemoryBlock& bookmark);
    /** Registers a preset file: makes sure its library row (when its folder is a library)
        and its product row exist, then its own row. */
    int addPresetFile (const juce::File& presetFile, const juce::String& presetName, juce::String& libraryName,
                       int& sampleLibraryId, juce::String& productId);
    VLPresetRecord togglePresetFavorite (int presetId);
    /** Deletes the row and tells presetRemoved. */
    void removePreset (int presetId);

    // Search index: two generations of the sample-library folder's folders (kind 0),
    // libraries (1) and presets (2); readers use the one named by "current_index". --------------
    static constexpr int searchIndexDepth = 10;

    int getCurrentSearchIndex();
    bool setCurrentSearchIndex (int generation);
    void clearSearchIndexGeneration (int generation);
    /** The new entry's key, or -1. */
    int addSearchIndexEntry (int generation, const juce::File& path, const juce::String& name, int kind);
    bool removeFromSearchIndex (int generation, const juce::File& path);
    /** Removes the entries of the path itself and of everything below it. */
    bool removeFromSearchIndexWithin (int generation, const juce::File& folder);
    /** Records the folder's children, and theirs down to the depth, into a generation. */
    void indexFolder (int generation, const juce::File& folder, int depth, const juce::String& productId);
    /** Records the presets inside a library folder (no entries for its sub-folders). */
    void indexSampleLibraryFolder (int generation, const juce::File& folder, int depth, int sampleLibraryId,
                                   const juce::String& productId);
    /** indexFolder into the current generation, ten levels deep, under the rebuild lock. */
    void indexFolderInCurrentIndex (const juce::File& folder, const juce::String& productId);
    /** Fills the other generation from the sample-library folder on the worker, then makes it current. */
    void rebuildSearchIndexAsync();
    /** Makes the current generation list each of the preset files inside the folder once
        (any entry of its path replaced), under the rebuild lock, as one batch: the folder's
        entries are read once instead of being scanned for per file. */
    void replacePresetEntriesInSearchIndex (const juce::File& folder, const juce::Array<juce::File>& presetFiles);
    /** Replaces the entries of oldPath and of everything below it by one for path (the
        contents of a folder or library folder are indexed too), in the current generation,
        under the rebuild lock: a moved or renamed folder is found at its new place only. */
    void addPresetToSearchIndex (const juce::File& oldPath, const juce::File& path, const juce::String& name, int kind);
    /** The current generation's entries of a kind inside the folder (the folder itself or
        below it) whose name contains the text (ASCII case ignored), ordered by name. */
    juce::Array<VLSearchIndexRecord> search (const juce::String& text, int kind, const juce::File& folder);
    /** The preset whose path follows (precedes) the given one in byte order; an empty File at either end. */
    juce::File findNextPresetPath (const juce::File& current);
    juce::File findPreviousPresetPath (const juce::File& current);

    // Products ---------------------------------------------------------------------------------
    /** The row of a store product, or a record with id -1. */
    VLProductRecord getProductByProductId (int productId);
    /** Ordered by name, ignoring the case of ASCII letters. */
    juce::Array<VLProductRecord> getAllProducts();
    /** Inserts or updates the row of a store product, writing only the values given: an
        empty text or URL, version 0.0.0, price -1, publisher id -1 and release date 0 are
        "not given" (the archive flag and sort order are always written). Returns the
        product id, or -1 for a negative id or a failed write. */
    int addOrUpdateProduct (int productId, const juce::String& name, const juce::URL& coverArtUrl,
                            VLVersionNumber latestVersion, VLVersionNumber downloadedVersion,
                            const juce::String& shortDescription, const juce::String& longDescription, float price,
                            const juce::String& publisherName, int publisherId, juce::int64 releaseDate,
                            const juce::URL& onlineUrl, const juce::String& installationDirectory,
                            bool preserveArchiveHierarchy, int sortOrder);
    bool removeProduct (const VLProductRecord& product);
    /** False when no row has that product id. */
    bool removeProductByProductId (int productId);

    // Temporary folders --------------------------------------------------------------------------
    /** The row with exactly this path (byte for byte), or a record with id -1. */
    VLTempDirectoryRecord findTempDirectory (const juce::String& path);
    /** Records the folder with the current time, or moves its time forward. */
    bool addTempDirectory (const juce::String& path);
    /** Oldest first. */
    juce::Array<VLTempDirectoryRecord> getAllTempDirectories();
    bool removeTempDirectory (int tempDirectoryId);

private:
    /** Runs one use of the storage under the storage lock by the error convention. */
    template <typename Result, typename Operation>
    Result withStorage (Result failureValue, Operation&& operation);

    void logStorageError (const juce::String& message) const;
    /** Logs a failure of the storage and acts on trouble: tells the user once, and after a
        wait for a locked file has run out, waits no more until an operation succeeds. */
    void noteStorageError (const std::exception& error, bool whileOpening = false);
    void noteStorageSuccess();
    void reportTrouble (const juce::String& message);
    void deliverTrouble();
    void notifySampleLibraryRemoved (int sampleLibraryId);
    void notifyPresetRemoved (int presetId);

    /** Removes the rows in the folder that the predicate picks; the first failure ends it. */
    bool removeSampleLibrariesInFolderIf (const juce::File& folder, bool reportCount,
                                          const std::function<bool (const VLSampleLibraryRecord&)>& shouldRemove);

    /** The library rows whose file URL is the folder's or lies below it, compared exactly. */
    std::vector<VLSampleLibraryRecord> selectSampleLibrariesInFolder (VLLibraryStorage& s, const juce::File& folder);

    struct WriteBatch;
    bool isInWriteBatch() const noexcept { return batchThread.load() == std::this_thread::get_id(); }
    void beginChunk();
    void endChunk();
    void markWriteBatchFailed();
    bool writeBatchHasFailed() const noexcept;

    /** Calls the listeners under the storage lock and then the listener lock, the one order
        in which any thread holds both: a listener may call back into the database. */
    template <typename Callback>
    void callListeners (Callback&& callback);

    struct IndexWalk;
    void indexFolder (IndexWalk& walk, int generation, const juce::File& folder, int depth, const juce::String& productId);
    void indexSampleLibraryFolder (IndexWalk& walk, int generation, const juce::File& folder, int depth,
                                   int sampleLibraryId, const juce::String& productId);
    void rebuildSearchIndex (const juce::File& sampleLibraryFolder);
    void restoreRowsIntoEmptyTables (const VLSchemaSyncResults& results,
                                     const std::vector<VLSampleLibraryRecord>& libraries,
                                     const std::vector<VLProductRecord>& products);

    TaskRunner worker { {} };
    VLOrderedListenerList<Listener> listeners;
    juce::CriticalSection listenerLock;
    const SampleLibraryFolderSource sampleLibraryFolderSource;
    const juce::File databaseFile;
    const int busyTimeoutMs;
    std::unique_ptr<VLLibraryStorage> storage;
    VLStorageLock storageLock;
    bool initialised = false;
    std::atomic<bool> writesBatched { true };
    std::unique_ptr<WriteBatch> batch; // under the storage lock, on batchThread
    std::atomic<std::thread::id> batchThread {};
    juce::CriticalSection rebuildLock;
    std::function<void()> betweenWritesHook;
    bool waitsForLocks = true; // under the storage lock

    juce::CriticalSection troubleLock;
    juce::String troubleMessage;   // the first trouble; under the trouble lock
    bool troubleDelivered = false; // under the trouble lock
    TroubleHandler troubleHandler; // under the trouble lock

    // Made on the constructing thread, so that posted notifications can copy it from any
    // thread and find out on delivery whether the database still exists.
    juce::WeakReference<VLDatabase> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VLDatabase)
    JUCE_DECLARE_NON_COPYABLE (VLDatabase)
};

//==============================================================================
template <typename Result, typename Operation>
Result VLDatabase::withStorage (Result failureValue, Operation&& operation)
{
    const VLStorageLock::ScopedLockType sl (storageLock);

    // A database that could not be opened said so once, when it was opened. A failed
    // batch writes nothing more into the chunk that is going to be rolled back.
    if (storage == nullptr || (isInWriteBatch() && writeBatchHasFailed()))
        return failureValue;

    try
    {
        auto result = operation (*storage);
        noteStorageSuccess();
        return result;
    }
    catch (const std::system_error& e)
    {
        noteStorageError (e);
    }
    catch (...)
    {
        logStorageError ("Unknown SQLite unknown error");
    }

    if (isInWriteBatch())
        markWriteBatchFailed();

    return failureValue;
}

template <typename Callback>
void VLDatabase::callListeners (Callback&& callback)
{
    const VLStorageLock::ScopedLockType sl (storageLock);
    const juce::ScopedLock ll (listenerLock);
    listeners.call (std::forward<Callback> (callback));
}
