#pragma once

#include "database/access/VLDatabase.h"
#include "database/storage/VLStorageTransaction.h"

#include <optional>

/** The running batch of a database: its connection, held for the whole batch, and the
    transaction of the chunk being written. */
struct VLDatabase::WriteBatch
{
    std::optional<VLStorageConnectionRef> connection;
    std::unique_ptr<VLStorageTransaction> chunk;
    double chunkStartMs = 0.0;
    bool failed = false;
};
