/*
 * Prepares one SQL text on a retained connection and steps through it, turning SQLite's error
 * codes into exceptions. The reference is declared before the statement, so the file is open
 * before preparation starts.
 */
#include "database/storage/VLPreparedStatement.h"

#include "database/sql/VLStorageErrors.h"

#include <sqlite3.h>

sqlite3_stmt* prepareStatement (sqlite3* db, const std::string& text)
{
    sqlite3_stmt* statement = nullptr;

    if (sqlite3_prepare_v2 (db, text.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    {
        // After a failed preparation the pointer is null, and finalising null does nothing.
        sqlite3_finalize (statement);
        throwSqliteError (db);
    }

    return statement;
}

VLPreparedStatement::VLPreparedStatement (VLStorageConnection& connection, const std::string& text)
    : reference (connection),
      statement (prepareStatement (reference.get(), text))
{
    sqlite3_reset (statement);
}

VLPreparedStatement::~VLPreparedStatement()
{
    sqlite3_finalize (statement);
}

bool VLPreparedStatement::nextRow()
{
    const auto result = sqlite3_step (statement);

    if (result != SQLITE_ROW && result != SQLITE_DONE)
        throwSqliteStatementError (statement);

    return result == SQLITE_ROW;
}

void VLPreparedStatement::stepToEnd()
{
    // A returned row counts as an error here too.
    if (sqlite3_step (statement) != SQLITE_DONE)
        throwSqliteStatementError (statement);
}
