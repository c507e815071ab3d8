/*
 * Runs the storage's table-level work on SQLite: looking up, describing, creating, renaming and
 * dropping tables, comparing their columns with the schema, and moving records in and out of
 * prepared statements. Statements that need no bound values go through one execute function, which
 * turns an SQLite failure into an exception. The typed templates in the header find their table by
 * record type, then use the row and binding helpers here, which depend on the column order the
 * renderer writes.
 */
#include "database/storage/VLLibraryStorage.h"

#include "database/sql/VLSqlQuoting.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace
{
bool isInMemoryName (const std::string& fileName)
{
    // Byte comparison: ":MEMORY:" names a file.
    return fileName.empty() || fileName == ":memory:";
}

// SQLite passes a null pointer for an SQL NULL, which counts as 0 here, as does text that does not
// start with a number.
int readInteger (const char* text)
{
    return text != nullptr ? (int) std::atol (text) : 0;
}
} // namespace

// Members are initialised in the order the class declares them: inMemory reads the name back from
// the connection because fileName has been moved away, and the renderer refers to tables, so both
// must stay declared after what they use.
VLLibraryStorage::VLLibraryStorage (std::string fileName, std::vector<VLTableDescription> tablesInDeclarationOrder,
                                    int busyTimeoutMs)
    : connection (std::make_unique<VLStorageConnection> (std::move (fileName), busyTimeoutMs)),
      inMemory (isInMemoryName (connection->getFileName())),
      tables (tablesInDeclarationOrder.rbegin(), tablesInDeclarationOrder.rend())
{
    // An in-memory database lives only while a connection is open: hold one for good.
    if (inMemory)
        connection->retain();
}

VLLibraryStorage::~VLLibraryStorage()
{
    // Balances the constructor's retain; the connection member still exists while this body runs.
    if (inMemory)
        connection->release();
}

VLStorageConnectionRef VLLibraryStorage::getConnection()
{
    return VLStorageConnectionRef (*connection);
}

sqlite3_stmt* VLLibraryStorage::prepare (sqlite3* db, const std::string& text)
{
    return prepareStatement (db, text);
}

void VLLibraryStorage::execute (sqlite3* db, const std::string& text, const RowCallback& onRow)
{
    // SQLite takes a plain function pointer, so the lambda captures nothing and receives the
    // callback through the data pointer. Returning 0 lets the query go on; any other value would
    // abort it.
    const auto trampoline = [] (void* data, int columnCount, char** columnTexts, char**) -> int
    {
        (*static_cast<const RowCallback*> (data)) (columnCount, columnTexts);
        return 0;
    };

    // Without a callback SQLite gets a null pointer and drops the rows; calling an empty
    // std::function would throw. The const_cast only fits the void* parameter, and the trampoline
    // restores the const.
    const auto result = sqlite3_exec (db, text.c_str(), onRow ? +trampoline : nullptr,
                                      const_cast<RowCallback*> (&onRow), nullptr);

    if (result != SQLITE_OK)
        throwSqliteError (db);
}

bool VLLibraryStorage::tableExists (sqlite3* db, const std::string& tableName)
{
    bool exists = false;

    // COUNT(*) yields one row even when nothing matches. The name is compared with case, and views
    // are not counted.
    execute (db, "SELECT COUNT(*) FROM sqlite_master WHERE type = " + quoteTextLiteral ("table")
                     + " AND name = " + quoteTextLiteral (tableName),
             [&exists] (int columnCount, char** columnTexts)
             {
                 if (columnCount > 0)
                     exists = readInteger (columnTexts[0]) != 0;
             });

    return exists;
}

std::vector<VLTableColumnInfo> VLLibraryStorage::readTableInfo (const std::string& tableName)
{
    const auto reference = getConnection();
    std::vector<VLTableColumnInfo> columns;

    // Unlike table_info, table_xinfo also lists hidden and generated columns, and marks them in
    // its seventh field.
    execute (reference.get(), "PRAGMA table_xinfo(" + quoteIdentifier (tableName) + ")",
             [&columns] (int columnCount, char** texts)
             {
                 if (columnCount < 7)
                     return;

                 // A column without a default has NULL in the fifth field; it becomes an empty
                 // string, which compareColumns takes as having no default.
                 columns.push_back ({ readInteger (texts[0]),
                                      texts[1] != nullptr ? texts[1] : "",
                                      texts[2] != nullptr ? texts[2] : "",
                                      readInteger (texts[3]) != 0,
                                      texts[4] != nullptr ? texts[4] : "",
                                      readInteger (texts[5]),
                                      readInteger (texts[6]) });
             });

    return columns;
}

void VLLibraryStorage::renameTable (sqlite3* db, const std::string& oldName, const std::string& newName)
{
    execute (db, "ALTER TABLE " + quoteIdentifier (oldName) + " RENAME TO " + quoteIdentifier (newName));
}

void VLLibraryStorage::dropTable (sqlite3* db, const std::string& tableName)
{
    execute (db, "DROP TABLE " + quoteIdentifier (tableName));
}

void VLLibraryStorage::createTable (sqlite3* db, const std::string& tableName, const VLTableDescription& table)
{
    execute (db, renderer.renderCreateTable (tableName, table));
}

// The pointers in columnsToAdd point into storageColumns. They survive the erasing because it
// happens only behind the columns already kept: with a, b, c in the schema and a, c in the file, a
// is erased, b stays at index 0, and c is erased at index 1. The caller must not resize
// storageColumns while using them.
bool VLLibraryStorage::compareColumns (std::vector<VLTableColumnInfo*>& columnsToAdd,
                                       std::vector<VLTableColumnInfo>& storageColumns,
                                       std::vector<VLTableColumnInfo>& databaseColumns)
{
    for (size_t i = 0; i < storageColumns.size();)
    {
        const auto& expected = storageColumns[i];
        const auto found = std::find_if (databaseColumns.begin(), databaseColumns.end(),
                                         [&expected] (const VLTableColumnInfo& c) { return c.name == expected.name; });

        if (found == databaseColumns.end())
        {
            columnsToAdd.push_back (&storageColumns[i]);
            ++i;
            continue;
        }

        // The type and the text of a default are not compared: only whether there is one.
        const auto alike = found->notNull == expected.notNull
                           && found->defaultValue.empty() == expected.defaultValue.empty()
                           && found->primaryKey == expected.primaryKey
                           && (found->hidden == 0) == (expected.hidden == 0);

        // Pairs matched earlier are already gone from both lists at this point, so after true
        // neither list is complete.
        if (! alike)
            return true;

        // Both erasures come after the comparison, as they invalidate found and expected. The
        // index stays put because the next column moves into its place.
        databaseColumns.erase (found);
        storageColumns.erase (storageColumns.begin() + (std::ptrdiff_t) i);
    }

    return false;
}

// The reference points into tables, so it holds only while that vector is unchanged.
const VLTableDescription& VLLibraryStorage::findTable (const std::type_index& recordType) const
{
    for (const auto& table : tables)
        if (table.recordType == recordType)
            return table;

    throwOrmError (VLOrmError::typeNotMapped);
}

// The record must be of the table's record type, since the column readers get only an untyped
// pointer. Values are taken by position, so the SELECT must list the columns in the description's
// order.
void VLLibraryStorage::readRow (const VLTableDescription& table, void* record, sqlite3_stmt* statement)
{
    VLRowCursor cursor (statement);

    for (const auto& column : table.columns)
        column.read (record, cursor);
}

// Matches the placeholders of renderInsert without the key and of renderUpdate with it: for
// columns id, name, url an update binds name, url, id.
void VLLibraryStorage::bindColumns (const VLTableDescription& table, const void* record, VLBindCursor& cursor, bool keyLast)
{
    for (const auto& column : table.columns)
        if (! column.isPrimaryKey())
            column.bind (record, cursor);

    if (keyLast)
        if (const auto* key = table.findPrimaryKey())
            key->bind (record, cursor);
}

int VLLibraryStorage::lastInsertRowId (const VLPreparedStatement& statement)
{
    // SQLite keeps this value per connection, so it must be read from the one that ran the INSERT,
    // before another insert on it.
    return (int) sqlite3_last_insert_rowid (statement.getConnection());
}
