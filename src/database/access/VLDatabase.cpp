#include "database/access/VLDatabase.h"

#include "database/access/VLDatabaseTrouble.h"
#include "database/access/VLDatabaseWriteBatch.h"
#include "database/access/VLRecordArrays.h"
#include "database/schema/VLLibrarySchema.h"
#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/threads/VLMessageThread.h"

namespace
{
constexpr int workerStopTimeoutMs = 1000;
} // namespace

VLDatabase::VLDatabase (SampleLibraryFolderSource sampleLibraryFolder)
    : VLDatabase (std::move (sampleLibraryFolder), getDefaultDatabaseFile())
{
}

VLDatabase::VLDatabase (SampleLibraryFolderSource sampleLibraryFolder, const juce::File& file, int timeoutMs)
    : sampleLibraryFolderSource (std::move (sampleLibraryFolder)),
      databaseFile (file),
      busyTimeoutMs (timeoutMs)
{
    selfReference = this;
    openDatabase();
}

VLDatabase::~VLDatabase()
{
    // The rebuild stops between entries when asked; nothing here ends a thread by force.
    worker.stopAndClear (workerStopTimeoutMs);

    // A search-index writer on another thread finishes first.
    {
        const juce::ScopedLock rl (rebuildLock);
    }

    const VLStorageLock::ScopedLockType sl (storageLock);
    storage.reset();
}

juce::File VLDatabase::getDefaultDatabaseFile()
{
    return getUserDataFolder().getChildFile ("SampleLibrary.db");
}

bool VLDatabase::openDatabase()
{
    const VLStorageLock::ScopedLockType sl (storageLock);

    if (initialised)
        return true;

    storage = std::make_unique<VLLibraryStorage> (databaseFile.getFullPathName().toStdString(), makeLibraryTables(),
                                                  busyTimeoutMs);

    // Rows a table replacement could lose. A missing table or column only means there are
    // none to keep (a new file, or one from an older version), so nothing is logged here.
    std::vector<VLSampleLibraryRecord> libraries;
    std::vector<VLProductRecord> products;

    try
    {
        libraries = storage->selectAllSampleLibraries();
        products = storage->selectAllProducts();
    }
    catch (const std::system_error& e)
    {
        // A locked file has had its wait: the schema check below fails at once instead of
        // waiting as long again.
        if (VLDatabaseTrouble::classify (e.code()) == VLDatabaseTrouble::Kind::locked)
            storage->setBusyTimeoutMs (0);
    }
    catch (const std::exception&)
    {
    }

    try
    {
        const auto results = storage->syncSchema();
        restoreRowsIntoEmptyTables (results, libraries, products);
        storage->setBusyTimeoutMs (busyTimeoutMs);
        initialised = true;
        return true;
    }
    catch (const std::exception& e)
    {
        VLLogger::getInstance()->logError ("VLDatabase::openDatabase(): the library database \""
                                           + databaseFile.getFullPathName() + "\" cannot be used: SQLite error: "
                                           + juce::String (e.what()));
        noteStorageError (e, true);
    }

    storage.reset();
    return false;
}

void VLDatabase::restoreRowsIntoEmptyTables (const VLSchemaSyncResults& results,
                                             const std::vector<VLSampleLibraryRecord>& libraries,
                                             const std::vector<VLProductRecord>& products)
{
    // Only a table that was replaced and holds no rows now lost any; a rebuild that kept
    // its rows needs nothing, and writing them again would list them twice. The rows go
    // back with their own keys, so presets keep pointing at their libraries.
    if (results.at ("products") == tableReplaced && storage->selectAllProducts().empty())
        for (const auto& product : products)
            storage->insertKeepingKey (product);

    if (results.at ("sample_libraries") == tableReplaced && storage->selectAllSampleLibraries().empty())
        for (const auto& library : libraries)
            storage->insertKeepingKey (library);
}

void VLDatabase::logStorageError (const juce::String& message) const
{
    VLLogger::getInstance()->logInfo (message);
}

void VLDatabase::noteStorageError (const std::exception& error, bool whileOpening)
{
    // Opening logs its own line, with the file's name.
    if (! whileOpening)
        logStorageError ("SQLite error: " + juce::String (error.what()));

    const auto* systemError = dynamic_cast<const std::system_error*> (&error);
    auto kind = systemError != nullptr ? VLDatabaseTrouble::classify (systemError->code()) : VLDatabaseTrouble::Kind::none;

    if (kind == VLDatabaseTrouble::Kind::none && ! whileOpening)
    {
        // The file answered; only the operation failed.
        noteStorageSuccess();
        return;
    }

    // Whatever stops the file from opening leaves the user without it.
    if (kind == VLDatabaseTrouble::Kind::none)
        kind = VLDatabaseTrouble::Kind::unusable;

    if (kind == VLDatabaseTrouble::Kind::locked && waitsForLocks && storage != nullptr)
    {
        // One wait for another program's lock is enough: until an operation gets through
        // again, each one fails at once rather than holding its caller for the whole timeout.
        waitsForLocks = false;
        storage->setBusyTimeoutMs (0);
    }

    const auto sqliteText = systemError != nullptr ? juce::String (systemError->code().message()) : juce::String (error.what());
    reportTrouble (VLDatabaseTrouble::describe (kind, databaseFile, sqliteText, whileOpening));
}

void VLDatabase::noteStorageSuccess()
{
    if (waitsForLocks)
        return;

    waitsForLocks = true;

    if (storage != nullptr)
        storage->setBusyTimeoutMs (busyTimeoutMs);
}

void VLDatabase::setTroubleHandler (TroubleHandler handler)
{
    {
        const juce::ScopedLock tl (troubleLock);
        troubleHandler = std::move (handler);
    }

    deliverTrouble();
}

void VLDatabase::reportTrouble (const juce::String& message)
{
    {
        const juce::ScopedLock tl (troubleLock);

        if (troubleMessage.isNotEmpty())
            return;

        troubleMessage = message;
    }

    if (VLMessageThread::isCurrentThread())
    {
        deliverTrouble();
        return;
    }

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::MessageManager::callAsync ([database = selfReference]
    {
        if (auto* d = database.get())
            d->deliverTrouble();
    });
}

void VLDatabase::deliverTrouble()
{
    TroubleHandler handler;
    juce::String message;

    {
        const juce::ScopedLock tl (troubleLock);

        if (troubleDelivered || troubleMessage.isEmpty() || troubleHandler == nullptr)
            return;

        troubleDelivered = true;
        handler = troubleHandler;
        message = troubleMessage;
    }

    // Outside the lock: the handler may show a message that calls back into the database.
    handler (message);
}

// Listeners ------------------------------------------------------------------------------------
void VLDatabase::addListener (Listener* listener)
{
    const juce::ScopedLock ll (listenerLock);
    listeners.add (listener);
}

void VLDatabase::removeListener (Listener* listener)
{
    // Waits for a call that is running on another thread, so that the listener may go.
    const juce::ScopedLock ll (listenerLock);
    listeners.remove (listener);
}

void VLDatabase::notifyEntryAdded (int rowId)
{
    if (VLMessageThread::isCurrentThread())
    {
        callListeners ([rowId] (Listener& l) { l.entryAdded (rowId); });
        return;
    }

    // Without a message manager there is no message thread to tell.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::MessageManager::callAsync ([database = selfReference, rowId]
    {
        if (auto* d = database.get())
            d->callListeners ([rowId] (Listener& l) { l.entryAdded (rowId); });
    });
}

void VLDatabase::notifyFavoritesChanged()
{
    if (VLMessageThread::isCurrentThread())
    {
        callListeners ([] (Listener& l) { l.favoritesChanged(); });
        return;
    }

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::MessageManager::callAsync ([database = selfReference]
    {
        if (auto* d = database.get())
            d->callListeners ([] (Listener& l) { l.favoritesChanged(); });
    });
}

void VLDatabase::notifySampleLibraryRemoved (int sampleLibraryId)
{
    callListeners ([sampleLibraryId] (Listener& l) { l.sampleLibraryRemoved (sampleLibraryId); });
}

void VLDatabase::notifyPresetRemoved (int presetId)
{
    callListeners ([presetId] (Listener& l) { l.presetRemoved (presetId); });
}

// Products --------------------------------------------------------------------------------------
VLProductRecord VLDatabase::getProductByProductId (int productId)
{
    return withStorage (VLProductRecord(), [productId] (VLLibraryStorage& s)
    {
        const auto rows = s.selectProductsWithProductId (productId);
        return rows.empty() ? VLProductRecord() : rows.front();
    });
}

juce::Array<VLProductRecord> VLDatabase::getAllProducts()
{
    return withStorage (juce::Array<VLProductRecord>(), [] (VLLibraryStorage& s) { return toRecordArray (s.selectAllProducts()); });
}

int VLDatabase::addOrUpdateProduct (int productId, const juce::String& name, const juce::URL& coverArtUrl,
                                    VLVersionNumber latestVersion, VLVersionNumber downloadedVersion,
                                    const juce::String& shortDescription, const juce::String& longDescription, float price,
                                    const juce::String& publisherName, int publisherId, juce::int64 releaseDate,
                                    const juce::URL& onlineUrl, const juce::String& installationDirectory,
                                    bool preserveArchiveHierarchy, int sortOrder)
{
    if (productId < 0)
        return -1;

    // The existing row is read under the same lock as the write, so another thread cannot
    // insert the same product in between.
    return withStorage (-1, [&] (VLLibraryStorage& s)
    {
        const auto rows = s.selectProductsWithProductId (productId);
        auto product = rows.empty() ? VLProductRecord() : rows.front();
        const auto exists = ! rows.empty();

        product.productId = productId;

        const auto takeText = [] (juce::String& field, const juce::String& value) { if (value.isNotEmpty()) field = value; };
        const auto takeUrl = [] (juce::URL& field, const juce::URL& value) { if (value.toString (false).isNotEmpty()) field = value; };
        const auto takeVersion = [] (VLVersionNumber& field, VLVersionNumber value) { if (! value.isZero()) field = value; };

        takeText (product.name, name);
        takeUrl (product.coverArtUrl, coverArtUrl);
        takeText (product.shortDescription, shortDescription);
        takeText (product.longDescription, longDescription);
        takeText (product.publisherName, publisherName);
        takeText (product.installationDirectory, installationDirectory);
        takeUrl (product.onlineUrl, onlineUrl);
        takeVersion (product.latestVersion, latestVersion);
        takeVersion (product.downloadedVersion, downloadedVersion);

        if (price != -1.0f)
            product.price = price;

        if (publisherId != -1)
            product.publisherId = publisherId;

        if (releaseDate != 0)
            product.releaseDate = releaseDate;

        product.preserveArchiveHierarchy = preserveArchiveHierarchy;
        product.sortOrder = sortOrder;

        if (exists)
            s.updateProduct (product);
        else
            s.insertProduct (product);

        return productId;
    });
}

bool VLDatabase::removeProduct (const VLProductRecord& product)
{
    return withStorage (false, [&product] (VLLibraryStorage& s)
    {
        s.removeProductRow (product.id);
        return true;
    });
}

bool VLDatabase::removeProductByProductId (int productId)
{
    const auto product = getProductByProductId (productId);
    return product.id != -1 && removeProduct (product);
}

// Temporary folders -------------------------------------------------------------------------------
VLTempDirectoryRecord VLDatabase::findTempDirectory (const juce::String& path)
{
    return withStorage (VLTempDirectoryRecord(), [&path] (VLLibraryStorage& s)
    {
        const auto rows = s.selectTempDirectoriesWithPath (path.toStdString());
        return rows.empty() ? VLTempDirectoryRecord() : rows.front();
    });
}

bool VLDatabase::addTempDirectory (const juce::String& path)
{
    return withStorage (false, [&path] (VLLibraryStorage& s)
    {
        const auto rows = s.selectTempDirectoriesWithPath (path.toStdString());
        const auto now = juce::Time::currentTimeMillis();

        if (! rows.empty())
        {
            auto row = rows.front();
            row.createdAt = now;
            s.updateTempDirectory (row);
        }
        else
        {
            s.insertTempDirectory ({ -1, path, now });
        }

        return true;
    });
}

juce::Array<VLTempDirectoryRecord> VLDatabase::getAllTempDirectories()
{
    return withStorage (juce::Array<VLTempDirectoryRecord>(),
                        [] (VLLibraryStorage& s) { return toRecordArray (s.selectAllTempDirectories()); });
}

bool VLDatabase::removeTempDirectory (int tempDirectoryId)
{
    return withStorage (false, [tempDirectoryId] (VLLibraryStorage& s)
    {
        s.removeTempDirectoryRow (tempDirectoryId);
        return true;
    });
}
