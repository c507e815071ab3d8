#pragma once

#include "database/rows/VLLibraryRecords.h"
#include "database/schema/VLTableColumnInfo.h"
#include "database/schema/VLTableDescription.h"
#include "database/sql/VLStorageErrors.h"
#include "database/statements/VLSqlRenderer.h"
#include "database/storage/VLFileUrlRows.h"
#include "database/storage/VLPreparedStatement.h"
#include "database/storage/VLSchemaSyncResult.h"
#include "database/storage/VLStorageConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/** Typed access to the tables of "SampleLibrary.db". Callers hand it records and typed
    conditions, never SQL: it writes every statement from the schema, binds every value
    to a "?" placeholder, and reads rows back into records.

    The file is opened when an operation starts and closed when it ends (an in-memory
    database, named "" or exactly ":memory:", stays open for the storage's lifetime).
    Every failure is thrown as std::system_error (SQLite's or the storage's own category)
    and nothing is caught here. No lock: one thread at a time, which the database object
    guarantees with its storage lock. */
class VLLibraryStorage
{
public:
    static constexpr int defaultBusyTimeoutMs = 5000;

    /** @param tablesInDeclarationOrder schema_version, sample_libraries, presets, products,
                                        temp_directories, search_index, settings. */
    VLLibraryStorage (std::string fileName, std::vector<VLTableDescription> tablesInDeclarationOrder,
                      int busyTimeoutMs = defaultBusyTimeoutMs);
    ~VLLibraryStorage();

    VLLibraryStorage (const VLLibraryStorage&) = delete;
    VLLibraryStorage& operator= (const VLLibraryStorage&) = delete;

    bool isInMemory() const noexcept { return inMemory; }
    const std::string& getFileName() const noexcept { return connection->getFileName(); }
    int getRetainCount() const noexcept { return connection->getRetainCount(); }
    /** How long statements wait for another program's lock on the file from now on. */
    void setBusyTimeoutMs (int timeoutMs) noexcept { connection->setBusyTimeoutMs (timeoutMs); }

    /** The tables in the order every walk over all of them follows: settings first, schema_version last. */
    const std::vector<VLTableDescription>& getTables() const noexcept { return tables; }
    const VLSqlRenderer& getRenderer() const noexcept { return renderer; }

    /** One retain of the connection for the lifetime of the reference (opens the file at 0). */
    VLStorageConnectionRef getConnection();

    // Table-level primitives, on a connection the caller holds ---------------------------
    using RowCallback = std::function<void (int columnCount, char** columnTexts)>;

    sqlite3_stmt* prepare (sqlite3* db, const std::string& text);
    void execute (sqlite3* db, const std::string& text, const RowCallback& onRow = {});
    bool tableExists (sqlite3* db, const std::string& tableName);
    /** The file's columns of a table in SQLite's order; empty for a missing table. */
    std::vector<VLTableColumnInfo> readTableInfo (const std::string& tableName);
    void renameTable (sqlite3* db, const std::string& oldName, const std::string& newName);
    void dropTable (sqlite3* db, const std::string& tableName);
    void createTable (sqlite3* db, const std::string& tableName, const VLTableDescription& table);

    /** Pairs the schema's columns with the file's by name (case counts). Returns true at
        the first pair that differs in NOT NULL, having a default, primary key or hidden.
        Otherwise removes every alike pair from both lists and returns false: then
        storageColumns holds the columns to add (their addresses in columnsToAdd) and
        databaseColumns the columns the schema lacks. */
    static bool compareColumns (std::vector<VLTableColumnInfo*>& columnsToAdd,
                                std::vector<VLTableColumnInfo>& storageColumns,
                                std::vector<VLTableColumnInfo>& databaseColumns);

    // Bringing the file's tables in line with the schema -----------------------------------
    /** Creates missing tables, appends missing columns and rebuilds tables whose columns
        differ, keeping every row and key; all in one write transaction, so a failure
        rolls everything back and throws, leaving the file as it was. A file that already
        has the schema is only read. Tables the schema does not declare are never touched. */
    VLSchemaSyncResults syncSchema();

    // The six statement kinds, over any record type of the schema ---------------------------
    /** The rows matching the clauses, in the order SQLite returns them. */
    template <typename Record>
    std::vector<Record> getAll (const VLSelectClauses& clauses = {});

    /** The row with that key; throws the storage error "Not found" when there is none. */
    template <typename Record>
    Record get (int id);

    /** Inserts every column but the key; returns the key SQLite gave the row. */
    template <typename Record>
    int insert (const Record& record);

    /** Inserts every column, the key included (for rows carried over from an older file). */
    template <typename Record>
    void insertKeepingKey (const Record& record);

    /** Writes every column but the key into the row with the record's key. */
    template <typename Record>
    void update (const Record& record);

    template <typename Record>
    void remove (int id);

    /** Deletes the rows matching a condition that starts with a WHERE clause. */
    template <typename Record>
    void removeAll (const VLCondition& condition);

    // The statements of the library database ------------------------------------------------
    std::vector<VLSampleLibraryRecord> selectAllSampleLibraries();
    std::vector<VLSampleLibraryRecord> selectFavoriteSampleLibraries();
    /** column is the product id or the file URL of the library record. */
    std::vector<VLSampleLibraryRecord> selectSampleLibrariesWhere (const VLColumnRef& column, const std::string& value);
    /** file_url LIKE the pattern, with ESCAPE '\' (see VLSql::escapeLikeText). */
    std::vector<VLSampleLibraryRecord> selectSampleLibrariesLike (const std::string& pattern);
    std::vector<VLSampleLibraryRecord> selectSampleLibrariesWithId (int sampleLibraryId);
    VLSampleLibraryRecord selectSampleLibraryById (int sampleLibraryId);
    int insertSampleLibrary (const VLSampleLibraryRecord& record);
    void updateSampleLibrary (const VLSampleLibraryRecord& record);
    void removeSampleLibraryRow (int sampleLibraryId);

    std::vector<VLPresetRecord> selectFavoritePresets();
    std::vector<VLPresetRecord> selectPresetsWithFileUrl (const std::string& fileUrl);
    /** column is the preset id or the sample-library id of the preset record. */
    std::vector<VLPresetRecord> selectPresetsWhere (const VLColumnRef& column, int id);
    /** file_url LIKE the pattern, with ESCAPE '\'. */
    std::vector<VLPresetRecord> selectPresetsLike (const std::string& pattern);
    VLPresetRecord selectPresetById (int presetId);
    int insertPreset (const VLPresetRecord& record);
    void updatePreset (const VLPresetRecord& record);
    void removePresetRow (int presetId);

    std::vector<VLProductRecord> selectAllProducts();
    std::vector<VLProductRecord> selectProductsWithProductId (int productId);
    int insertProduct (const VLProductRecord& record);
    void updateProduct (const VLProductRecord& record);
    void removeProductRow (int id);

    std::vector<VLTempDirectoryRecord> selectAllTempDirectories();
    std::vector<VLTempDirectoryRecord> selectTempDirectoriesWithPath (const std::string& path);
    int insertTempDirectory (const VLTempDirectoryRecord& record);
    void updateTempDirectory (const VLTempDirectoryRecord& record);
    void removeTempDirectoryRow (int tempDirectoryId);

    /** The entries of a generation and kind whose path and name match the LIKE patterns
        (ESCAPE '\'), ordered by name without regard to ASCII case. */
    std::vector<VLSearchIndexRecord> selectSearchEntries (int generation, int kind, const std::string& pathPattern,
                                                          const std::string& namePattern);
    /** At most one preset entry of the generation whose path sorts after (before) the given one. */
    std::vector<VLSearchIndexRecord> selectNextPresetPath (int generation, const std::string& currentPath);
    std::vector<VLSearchIndexRecord> selectPreviousPresetPath (int generation, const std::string& currentPath);
    int insertSearchIndexEntry (const VLSearchIndexRecord& record);
    void removeSearchIndexGeneration (int generation);
    void removeSearchIndexEntries (int generation, const std::string& path);
    /** Every entry of the generation whose path matches the LIKE pattern (ESCAPE '\'), any kind. */
    std::vector<VLSearchIndexRecord> selectSearchEntriesWithPathLike (int generation, const std::string& pathPattern);
    void removeSearchIndexEntry (int id);

    std::vector<VLSettingRecord> selectSettingsWithName (const std::string& name);
    int insertSetting (const VLSettingRecord& record);
    void updateSetting (const VLSettingRecord& record);

    // Look-ups by file URL ------------------------------------------------------------------
    /** The first row with exactly this file URL text (the order of keys), if any. */
    std::optional<VLSampleLibraryRecord> findSampleLibraryByFileUrl (const std::string& fileUrl);
    std::optional<VLPresetRecord> findPresetByFileUrl (const std::string& fileUrl);

    /** While on, the storage keeps the file open and answers the look-ups by file URL from
        maps of the rows, built once and kept in step with its own writes, instead of
        scanning the table each time (no index is allowed in the file). Another program's
        commit, seen in the connection's data version, or forgetMappedRows() empties the
        maps; the next look-up reads the rows again. */
    void setFileUrlLookupsMapped (bool shouldMap);
    void forgetMappedRows();

private:
    struct TableComparison;

    TableComparison compareTableSchema (const VLTableDescription& table, sqlite3* db);
    VLSchemaSyncResult syncTable (const VLTableDescription& table, sqlite3* db);
    void appendColumn (sqlite3* db, const std::string& tableName, const VLColumnDescription& column);
    void rebuildTable (sqlite3* db, const VLTableDescription& table, const TableComparison& comparison);
    void copyCommonColumns (sqlite3* db, const std::string& source, const std::string& destination,
                            const VLTableDescription& table, const TableComparison& comparison);

    const VLTableDescription& findTable (const std::type_index& recordType) const;
    static void readRow (const VLTableDescription& table, void* record, sqlite3_stmt* statement);
    static void bindColumns (const VLTableDescription& table, const void* record, VLBindCursor& cursor, bool keyLast);
    static int lastInsertRowId (const VLPreparedStatement& statement);

    /** Empties the maps when another connection has committed since they were built. */
    void checkMappedRowsAreCurrent();

    std::unique_ptr<VLStorageConnection> connection;
    const bool inMemory;
    std::optional<VLStorageConnectionRef> mappingConnection;
    int mappedDataVersion = -1;
    VLFileUrlRows<VLSampleLibraryRecord, &VLSampleLibraryRecord::sampleLibraryId> mappedLibraries;
    VLFileUrlRows<VLPresetRecord, &VLPresetRecord::presetId> mappedPresets;
    std::vector<VLTableDescription> tables;
    VLSqlRenderer renderer { tables };
};

//==============================================================================
template <typename Record>
std::vector<Record> VLLibraryStorage::getAll (const VLSelectClauses& clauses)
{
    const auto& table = findTable (typeid (Record));
    VLPreparedStatement statement (*connection, renderer.renderSelectAll (table, clauses));
    VLBindCursor binder (statement.get());
    VLSql::bindClauseValues (clauses, binder);

    std::vector<Record> rows;

    while (statement.nextRow())
    {
        Record record;
        readRow (table, &record, statement.get());
        rows.push_back (std::move (record));
    }

    rows.shrink_to_fit();
    return rows;
}

template <typename Record>
Record VLLibraryStorage::get (int id)
{
    const auto& table = findTable (typeid (Record));
    VLPreparedStatement statement (*connection, renderer.renderSelectById (table));
    VLBindCursor (statement.get()).bindInt (id);

    if (! statement.nextRow())
        throwOrmError (VLOrmError::notFound);

    Record record;
    readRow (table, &record, statement.get());
    return record;
}

template <typename Record>
int VLLibraryStorage::insert (const Record& record)
{
    const auto& table = findTable (typeid (Record));
    VLPreparedStatement statement (*connection, renderer.renderInsert (table));
    VLBindCursor binder (statement.get());
    bindColumns (table, &record, binder, false);
    statement.stepToEnd();
    return lastInsertRowId (statement);
}

template <typename Record>
void VLLibraryStorage::insertKeepingKey (const Record& record)
{
    const auto& table = findTable (typeid (Record));
    VLPreparedStatement statement (*connection, renderer.renderInsertWithKey (table));
    VLBindCursor binder (statement.get());

    for (const auto& column : table.columns)
        column.bind (&record, binder);

    statement.stepToEnd();
}

template <typename Record>
void VLLibraryStorage::update (const Record& record)
{
    const auto& table = findTable (typeid (Record));
    VLPreparedStatement statement (*connection, renderer.renderUpdate (table));
    VLBindCursor binder (statement.get());
    bindColumns (table, &record, binder, true);
    statement.stepToEnd();
}

template <typename Record>
void VLLibraryStorage::remove (int id)
{
    const auto& table = findTable (typeid (Record));
    VLPreparedStatement statement (*connection, renderer.renderRemove (table));
    VLBindCursor (statement.get()).bindInt (id);
    statement.stepToEnd();
}

template <typename Record>
void VLLibraryStorage::removeAll (const VLCondition& condition)
{
    const auto& table = findTable (typeid (Record));
    VLPreparedStatement statement (*connection, renderer.renderRemoveAll (table, condition));
    VLBindCursor binder (statement.get());
    VLSql::bindConditionValues (condition, binder);
    statement.stepToEnd();
}
