#include "database/access/VLDatabaseWriteBatch.h"

namespace
{
/** How long a chunk's end waits for the threads that wait for the storage to have their turn. */
constexpr int handOverWaitMs = 20;

bool workerShouldStop()
{
    return juce::Thread::currentThreadShouldExit();
}
} // namespace

bool VLDatabase::runWriteBatch (const std::function<void()>& writes)
{
    if (! writesBatched.load())
    {
        writes();
        return true;
    }

    // A batch of this thread takes the writes in, without holding the lock once more: its
    // chunks still hand the storage over.
    if (isInWriteBatch())
    {
        writes();
        return ! batch->failed;
    }

    const VLStorageLock::ScopedLockType sl (storageLock);

    if (storage == nullptr)
    {
        writes();
        return false;
    }

    // Another thread's batch is between two chunks: these writes go one statement at a
    // time rather than wait for all of it.
    if (batch != nullptr)
    {
        writes();
        return true;
    }

    batch = std::make_unique<WriteBatch>();
    batchThread = std::this_thread::get_id();

    try
    {
        batch->connection.emplace (storage->getConnection());
        storage->setFileUrlLookupsMapped (true);
    }
    catch (const std::exception& e)
    {
        noteStorageError (e);
        batch->failed = true;
    }

    beginChunk();

    // The operations catch every error; this only makes sure the batch ends if one slips through.
    try
    {
        writes();
    }
    catch (...)
    {
        markWriteBatchFailed();
    }

    endChunk();
    storage->setFileUrlLookupsMapped (false);

    const auto succeeded = ! batch->failed;
    batchThread = std::thread::id();
    batch.reset();
    return succeeded;
}

void VLDatabase::runOnWorker (std::function<void()> task)
{
    worker.addTask (std::move (task));
}

bool VLDatabase::continueWriteBatch()
{
    if (betweenWritesHook != nullptr)
        betweenWritesHook();

    if (workerShouldStop())
        return false;

    if (! isInWriteBatch())
        return true;

    if (batch->failed)
        return false;

    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - batch->chunkStartMs;

    if (elapsedMs < chunkMs && ! (elapsedMs >= chunkWithWaitersMs && storageLock.hasWaiters()))
        return true;

    endChunk();

    if (batch->failed)
        return false;

    storageLock.handOver (handOverWaitMs);
    beginChunk();
    return ! batch->failed;
}

void VLDatabase::beginChunk()
{
    if (batch->failed)
        return;

    try
    {
        batch->chunk = std::make_unique<VLStorageTransaction> (batch->connection->get());
        batch->chunkStartMs = juce::Time::getMillisecondCounterHiRes();
    }
    catch (const std::exception& e)
    {
        noteStorageError (e);
        batch->failed = true;
    }
}

void VLDatabase::endChunk()
{
    if (batch->chunk == nullptr)
        return;

    if (! batch->failed)
    {
        try
        {
            batch->chunk->commit();
        }
        catch (const std::exception& e)
        {
            noteStorageError (e);
            batch->failed = true;
        }
    }

    // A failed chunk is rolled back here; the maps may hold its rows.
    batch->chunk.reset();

    if (batch->failed)
        storage->forgetMappedRows();
}

void VLDatabase::markWriteBatchFailed()
{
    batch->failed = true;
}

bool VLDatabase::writeBatchHasFailed() const noexcept
{
    return batch->failed;
}
