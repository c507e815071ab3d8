#pragma once

#include <database/access/VLDatabase.h>
#include <support/VLTestSupport.h>

#include <atomic>
#include <memory>

namespace vltest
{
/** Runs the message loop until the database's worker has finished what was queued before
    (the rows of an opened library, index entries), so that its posted notifications and
    log lines have arrived too. False on timeout. */
inline bool waitForDatabaseWorker (VLDatabase& database, int timeoutMs = 30000)
{
    // The worker posts a last message of its own: the ones it posted before arrive first.
    const auto delivered = std::make_shared<std::atomic<bool>> (false);
    database.runOnWorker ([delivered] { juce::MessageManager::callAsync ([delivered] { *delivered = true; }); });
    return pumpMessagesUntil ([delivered] { return delivered->load(); }, timeoutMs);
}
} // namespace vltest
