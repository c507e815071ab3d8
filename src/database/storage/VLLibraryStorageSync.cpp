#include "database/storage/VLLibraryStorage.h"

#include "database/sql/VLSqlQuoting.h"

#include <sqlite3.h>

/*  Schema synchronisation. Every earlier version's file must keep opening, and no row
    may be lost on the way: a table whose columns cannot simply be appended is rebuilt
    through a "_backup" copy that keeps every row and key, filling columns the old table
    lacks with their default (or the type's neutral value, '' or 0) and NULLs likewise.
    The whole run is one transaction. */

struct VLLibraryStorage::TableComparison
{
    bool exists = false;
    bool columnDiffers = false;
    std::vector<VLTableColumnInfo> existing;            ///< as the file lists them
    std::vector<const VLColumnDescription*> missing;    ///< declared, not in the file, in schema order
    std::vector<std::string> extra;                     ///< in the file, not declared

    bool has (const std::string& column) const
    {
        return std::any_of (existing.begin(), existing.end(), [&column] (const auto& c) { return c.name == column; });
    }

    VLSchemaSyncResult decide() const
    {
        if (! exists)
            return tableCreated;

        const auto anyMissingWithoutDefault = std::any_of (missing.begin(), missing.end(), [] (const auto* c)
        {
            return ! c->getDefaultValue().has_value();
        });

        // ALTER TABLE can only append NOT NULL columns that have a default.
        if (columnDiffers || anyMissingWithoutDefault)
            return tableReplaced;

        if (! missing.empty())
            return extra.empty() ? columnsAdded : columnsAddedAndExtraDropped;

        return extra.empty() ? unchanged : extraColumnsDropped;
    }
};

namespace
{
/** The value a NOT NULL column takes where the old table has none. */
std::string neutralValueOf (const VLColumnDescription& column)
{
    if (const auto defaultValue = column.getDefaultValue())
        return std::to_string (*defaultValue);

    return column.kind == VLSqlValueKind::text ? "''" : "0";
}

class ScopedWriteTransaction
{
public:
    ScopedWriteTransaction (VLLibraryStorage& s, sqlite3* handle) : storage (s), db (handle)
    {
        // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so a
        // second program opening the same new file decides only after this one is done.
        storage.execute (db, "BEGIN IMMEDIATE");
    }

    ~ScopedWriteTransaction()
    {
        if (! committed)
            sqlite3_exec (db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    void commit()
    {
        storage.execute (db, "COMMIT");
        committed = true;
    }

private:
    VLLibraryStorage& storage;
    sqlite3* db;
    bool committed = false;
};
} // namespace

VLSchemaSyncResults VLLibraryStorage::syncSchema()
{
    const auto reference = getConnection();
    auto* db = reference.get();

    // A file that already has the schema is only read, so it opens even where it cannot be written.
    VLSchemaSyncResults results;

    for (const auto& table : tables)
        results[table.name] = compareTableSchema (table, db).decide();

    if (std::all_of (results.begin(), results.end(), [] (const auto& r) { return r.second == unchanged; }))
        return results;

    ScopedWriteTransaction transaction (*this, db);

    for (const auto& table : tables)
        results[table.name] = syncTable (table, db);

    transaction.commit();
    return results;
}

VLLibraryStorage::TableComparison VLLibraryStorage::compareTableSchema (const VLTableDescription& table, sqlite3* db)
{
    TableComparison comparison;
    comparison.existing = readTableInfo (table.name);
    comparison.exists = tableExists (db, table.name);

    if (! comparison.exists)
        return comparison;

    auto expected = renderer.expectedColumns (table);
    auto databaseColumns = comparison.existing;
    std::vector<VLTableColumnInfo*> toAdd;
    comparison.columnDiffers = compareColumns (toAdd, expected, databaseColumns);

    // The missing columns count over every declared column, also after a difference.
    for (const auto& column : table.columns)
        if (! comparison.has (column.name))
            comparison.missing.push_back (&column);

    for (const auto& column : comparison.existing)
        if (std::none_of (table.columns.begin(), table.columns.end(), [&column] (const auto& c) { return c.name == column.name; }))
            comparison.extra.push_back (column.name);

    return comparison;
}

VLSchemaSyncResult VLLibraryStorage::syncTable (const VLTableDescription& table, sqlite3* db)
{
    const auto comparison = compareTableSchema (table, db);
    const auto result = comparison.decide();

    switch (result)
    {
        case tableCreated:
            createTable (db, table.name, table);
            break;

        case unchanged:
            break;

        case columnsAdded:
            for (const auto* column : comparison.missing)
                appendColumn (db, table.name, *column);
            break;

        case extraColumnsDropped:
        case columnsAddedAndExtraDropped:
        case tableReplaced:
            rebuildTable (db, table, comparison);
            break;
    }

    return result;
}

void VLLibraryStorage::appendColumn (sqlite3* db, const std::string& tableName, const VLColumnDescription& column)
{
    execute (db, "ALTER TABLE " + quoteIdentifier (tableName) + " ADD COLUMN "
                     + renderer.renderColumnDefinition (column, VLSqlRenderContext::definition()));
}

void VLLibraryStorage::rebuildTable (sqlite3* db, const VLTableDescription& table, const TableComparison& comparison)
{
    // A backup table left in the file is never read or replaced: take the next free name.
    auto backupName = table.name + "_backup";

    for (int n = 1; tableExists (db, backupName); ++n)
        backupName = table.name + "_backup" + std::to_string (n);

    createTable (db, backupName, table);
    copyCommonColumns (db, table.name, backupName, table, comparison);
    dropTable (db, table.name);
    renameTable (db, backupName, table.name);
}

void VLLibraryStorage::copyCommonColumns (sqlite3* db, const std::string& source, const std::string& destination,
                                          const VLTableDescription& table, const TableComparison& comparison)
{
    std::string names, values;

    for (const auto& column : table.columns)
    {
        const auto present = comparison.has (column.name);

        // A missing key or defaulted column is left out: SQLite gives new keys and the defaults.
        if (! present && (column.isPrimaryKey() || column.getDefaultValue().has_value()))
            continue;

        const auto quoted = quoteIdentifier (column.name);
        std::string value;

        if (! present)
            value = neutralValueOf (column);
        else if (column.isPrimaryKey())
            value = quoted; // kept as it is; a NULL key gets a new one
        else
            value = "COALESCE(" + quoted + ", " + neutralValueOf (column) + ")";

        names += (names.empty() ? "" : ", ") + quoted;
        values += (values.empty() ? "" : ", ") + value;
    }

    execute (db, "INSERT INTO " + quoteIdentifier (destination) + " (" + names + ") SELECT " + values
                     + " FROM " + quoteIdentifier (source));
}
