#pragma once

#include "database/rows/VLLibraryRecords.h"
#include "database/storage/VLLibraryStorage.h"
#include "foundation/threads/TaskRunner.h"
#include "foundation/presetsettings/VLOrderedListenerList.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** The program's access to the library database "SampleLibrary.db": sample libraries and
    presets found on disk, a mirror of the store's products, temporary unpack folders and
    a two-generation search index of the sample-library folder.

    Every operation takes the storage lock for its whole use of the storage, catches
    every storage error, logs it ("SQLite error: " and its text) and returns a failure
    value: false, an empty list, a record with key -1, or -1. A file that cannot be opened
    never throws out of the constructor: the failure is logged once and every operation
    then returns its failure value.

    Locks: the rebuild lock (search-index writers) is always taken before the storage lock.
    Threads: the message thread calls the operations; the database's own worker runs the
    search-index rebuild. entryAdded and favoritesChanged reach the listeners on the
    message thread (at once there, otherwise posted); sampleLibraryRemoved and
    presetRemoved are called at once on the removing thread. */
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

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Tell the listeners on the message thread: at once when called there, else posted. */
    void notifyEntryAdded (int rowId);
    void notifyFavoritesChanged();

    /** Held by every writer of the search index for its whole run; taken before the storage lock. */
    juce::CriticalSection& getRebuildLock() noexcept { return rebuildLock; }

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
    void restoreRowsIntoEmptyTables (const VLSchemaSyncResults& results,
                                     const std::vector<VLSampleLibraryRecord>& libraries,
                                     const std::vector<VLProductRecord>& products);

    TaskRunner worker { {} };
    VLOrderedListenerList<Listener> listeners;
    const SampleLibraryFolderSource sampleLibraryFolderSource;
    const juce::File databaseFile;
    const int busyTimeoutMs;
    std::unique_ptr<VLLibraryStorage> storage;
    juce::CriticalSection storageLock;
    bool initialised = false;
    juce::CriticalSection rebuildLock;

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
    const juce::ScopedLock sl (storageLock);

    // A database that could not be opened said so once, when it was opened.
    if (storage == nullptr)
        return failureValue;

    try
    {
        return operation (*storage);
    }
    catch (const std::system_error& e)
    {
        logStorageError ("SQLite error: " + juce::String (e.what()));
    }
    catch (...)
    {
        logStorageError ("Unknown SQLite unknown error");
    }

    return failureValue;
}
