#include "database/storage/VLStorageTransaction.h"

#include "database/sql/VLStorageErrors.h"

#include <sqlite3.h>

namespace
{
void executeOrThrow (sqlite3* db, const char* text)
{
    if (sqlite3_exec (db, text, nullptr, nullptr, nullptr) != SQLITE_OK)
        throwSqliteError (db);
}
} // namespace

VLStorageTransaction::VLStorageTransaction (sqlite3* connection)
    : db (connection)
{
    executeOrThrow (db, "BEGIN IMMEDIATE");
}

VLStorageTransaction::~VLStorageTransaction()
{
    // A failed statement may already have ended the transaction; then there is nothing to undo.
    if (open && sqlite3_get_autocommit (db) == 0)
        sqlite3_exec (db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void VLStorageTransaction::commit()
{
    // A commit that fails (another program's reader holding the file past the busy
    // timeout) leaves the transaction open: the destructor rolls it back.
    executeOrThrow (db, "COMMIT");
    open = false;
}
