/*
 * Checks the tables the storage creates against the schema description from several sides: the SQL
 * text SQLite keeps, the column lists it reports, and the comparison of such lists with the
 * expected ones. The first two tests create the tables in a file and read them back. Another
 * creates, renames and drops a table with an awkward name on an in-memory connection. The last
 * needs no database, as compareColumns works on two lists of columns that it edits in place.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/schema/VLLibrarySchema.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

namespace
{
std::string fileIn (const vltest::ScopedTempFolder& folder, const char* name)
{
    return folder.getChildFile (name).getFullPathName().toStdString();
}
} // namespace

TEST (VLLibraryStorageSchema, EveryTableIsCreatedWithItsExactDefinition)
{
    vltest::ScopedTempFolder folder;
    const auto file = fileIn (folder, "SampleLibrary.db");
    VLLibraryStorage storage (file, makeLibraryTables());
    vltest::createAllTables (storage);

    // Walks over all tables go settings first, schema_version last.
    const std::vector<std::string> expected {
        "settings|CREATE TABLE \"settings\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"name\" TEXT NOT NULL, "
        "\"value\" TEXT NOT NULL)",
        "sqlite_sequence|CREATE TABLE sqlite_sequence(name,seq)",
        "search_index|CREATE TABLE \"search_index\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"search_index\" "
        "INTEGER DEFAULT (0) NOT NULL, \"path\" TEXT NOT NULL, \"name\" TEXT NOT NULL, \"is_preset\" INTEGER DEFAULT (0) NOT NULL)",
        "temp_directories|CREATE TABLE \"temp_directories\" (\"temp_directory_id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "\"path\" TEXT NOT NULL, \"created_at\" INTEGER NOT NULL)",
        "products|CREATE TABLE \"products\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"product_id\" INTEGER UNIQUE "
        "NOT NULL, \"name\" TEXT NOT NULL, \"short_description\" TEXT NOT NULL, \"long_description\" TEXT NOT NULL, "
        "\"cover_art_url\" TEXT NOT NULL, \"price\" REAL NOT NULL, \"publisher_name\" TEXT NOT NULL, \"publisher_id\" INTEGER "
        "NOT NULL, \"release_date\" INTEGER NOT NULL, \"online_url\" TEXT NOT NULL, \"latest_version\" TEXT NOT NULL, "
        "\"downloaded_version\" TEXT NOT NULL, \"installation_directory\" TEXT NOT NULL, \"preserve_archive_hierarchy\" "
        "INTEGER DEFAULT (0) NOT NULL, \"sort_order\" INTEGER DEFAULT (0) NOT NULL)",
        "presets|CREATE TABLE \"presets\" (\"preset_id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"sample_library_id\" "
        "INTEGER DEFAULT (-1) NOT NULL, \"name\" TEXT NOT NULL, \"file_url\" TEXT NOT NULL, \"product_id\" TEXT NOT NULL, "
        "\"cover_art_url\" TEXT NOT NULL, \"apple_bookmark\" TEXT NOT NULL, \"is_favorite\" INTEGER DEFAULT (0) NOT NULL)",
        "sample_libraries|CREATE TABLE \"sample_libraries\" (\"sample_library_id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "\"name\" TEXT NOT NULL, \"file_url\" TEXT NOT NULL, \"product_id\" TEXT NOT NULL, \"cover_art_url\" TEXT NOT NULL, "
        "\"apple_bookmark\" TEXT NOT NULL, \"is_favorite\" INTEGER DEFAULT (0) NOT NULL, \"version\" TEXT NOT NULL)",
        "schema_version|CREATE TABLE \"schema_version\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"version\" "
        "INTEGER NOT NULL)",
    };

    // Rows added to sqlite_master get increasing rowids here, so sorting by rowid gives the order
    // of creation.
    EXPECT_EQ (vltest::querySqlite (file, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"), expected);
    // No index, view or trigger of our own: only SQLite's index for the unique product id.
    EXPECT_EQ (vltest::querySqlite (file, "SELECT type, name, tbl_name FROM sqlite_master WHERE type != 'table'"),
               std::vector<std::string> { "index|sqlite_autoindex_products_1|products" });
    // Creating the tables records no version by itself.
    EXPECT_TRUE (vltest::querySqlite (file, "SELECT * FROM schema_version").empty());
    EXPECT_EQ (storage.getRetainCount(), 0);
}

TEST (VLLibraryStorageSchema, TheFileListsTheColumnsTheSchemaExpects)
{
    vltest::ScopedTempFolder folder;
    VLLibraryStorage storage (fileIn (folder, "SampleLibrary.db"), makeLibraryTables());
    vltest::createAllTables (storage);

    // The names are spelled out apart from the schema, so a column order changed in both the file
    // and the expected list still fails. A new table needs an entry here, since at() throws for a
    // missing key.
    const std::map<std::string, std::string> columnNames {
        { "schema_version", "id version" },
        { "sample_libraries", "sample_library_id name file_url product_id cover_art_url apple_bookmark is_favorite version" },
        { "presets", "preset_id sample_library_id name file_url product_id cover_art_url apple_bookmark is_favorite" },
        { "products", "id product_id name short_description long_description cover_art_url price publisher_name "
                      "publisher_id release_date online_url latest_version downloaded_version installation_directory "
                      "preserve_archive_hierarchy sort_order" },
        { "temp_directories", "temp_directory_id path created_at" },
        { "search_index", "id search_index path name is_preset" },
        { "settings", "id name value" },
    };

    for (const auto& table : storage.getTables())
    {
        auto listed = storage.readTableInfo (table.name);
        auto expected = storage.getRenderer().expectedColumns (table);

        std::string names;
        for (auto& column : listed)
        {
            names += (names.empty() ? "" : " ") + column.name;
            column.cid = -1; // SQLite numbers its columns; the schema does not
        }

        EXPECT_EQ (names, columnNames.at (table.name));
        EXPECT_EQ (listed, expected) << table.name;
    }

    // A table that does not exist gives an empty list rather than an error.
    EXPECT_TRUE (storage.readTableInfo ("missing").empty());
}

TEST (VLLibraryStorageSchema, TableLevelPrimitivesQuoteNames)
{
    auto storage = vltest::makeMemoryStorage();
    const auto reference = storage->getConnection();
    auto* db = reference.get();

    // The single quote would end an SQL string and the double quote an identifier, so a name left
    // unescaped in either place breaks the statement. The columns are borrowed from the last table
    // of the schema, which has three, as the size check below expects.
    const VLTableDescription odd { "it's \"odd\"", typeid (VLSettingRecord), makeLibraryTables().back().columns };

    EXPECT_FALSE (storage->tableExists (db, odd.name));
    storage->createTable (db, odd.name, odd);
    EXPECT_TRUE (storage->tableExists (db, odd.name));
    EXPECT_EQ (storage->readTableInfo (odd.name).size(), 3u);

    storage->renameTable (db, odd.name, "settings_backup");
    EXPECT_FALSE (storage->tableExists (db, odd.name));
    EXPECT_TRUE (storage->tableExists (db, "settings_backup"));

    storage->dropTable (db, "settings_backup");
    EXPECT_FALSE (storage->tableExists (db, "settings_backup"));
}

TEST (VLLibraryStorageSchema, ColumnComparisonLooksOnlyAtWhatMatters)
{
    // These three play the expected schema in every case: a key, a column without a default and
    // one with the default 0.
    const VLTableColumnInfo id { -1, "id", "INTEGER", true, "", 1, 0 };
    const VLTableColumnInfo name { -1, "name", "TEXT", true, "", 0, 0 };
    const VLTableColumnInfo flag { -1, "flag", "INTEGER", true, "0", 0, 0 };

    struct Case
    {
        const char* what;
        std::vector<VLTableColumnInfo> database;
        // True for a mismatch in a column both sides have. Missing or extra columns alone leave it
        // false.
        bool differs;
        std::vector<std::string> toAdd;
        std::vector<std::string> extra;
    };

    // Takes the column by value, so a change is made to a copy and id, name and flag stay as they
    // are for the other cases.
    auto with = [] (VLTableColumnInfo c, auto change) { change (c); return c; };

    // For defaults only the presence counts: 0 against 7 passes, while a default on one side alone
    // differs. In the last case id matches and goes from both lists, name and flag remain to be
    // added, and Name is left as extra because names are compared with case.
    const Case cases[] = {
        { "identical", { id, name, flag }, false, {}, {} },
        { "type text differs", { id, with (name, [] (auto& c) { c.type = "VARCHAR"; }), flag }, false, {}, {} },
        { "default value changed", { id, name, with (flag, [] (auto& c) { c.defaultValue = "7"; }) }, false, {}, {} },
        { "default removed", { id, name, with (flag, [] (auto& c) { c.defaultValue = ""; }) }, true, {}, {} },
        { "default added", { id, with (name, [] (auto& c) { c.defaultValue = "''"; }), flag }, true, {}, {} },
        { "nullable", { id, with (name, [] (auto& c) { c.notNull = false; }), flag }, true, {}, {} },
        { "hidden", { id, with (name, [] (auto& c) { c.hidden = 2; }), flag }, true, {}, {} },
        { "missing and extra", { id, with (name, [] (auto& c) { c.name = "Name"; }) }, false, { "name", "flag" }, { "Name" } },
    };

    for (const auto& c : cases)
    {
        // Fresh copies for each case, since the call removes matched columns from both lists.
        // toAdd holds pointers, so the columns must stay alive until the loops below have read
        // them.
        std::vector<VLTableColumnInfo> storageColumns { id, name, flag };
        auto databaseColumns = c.database;
        std::vector<VLTableColumnInfo*> toAdd;

        EXPECT_EQ (VLLibraryStorage::compareColumns (toAdd, storageColumns, databaseColumns), c.differs) << c.what;

        // Once a difference is reported, nothing is expected of the contents of the lists.
        if (c.differs)
            continue;

        std::vector<std::string> added, extra;
        for (const auto* column : toAdd)
            added.push_back (column->name);
        for (const auto& column : databaseColumns)
            extra.push_back (column.name);

        EXPECT_EQ (added, c.toAdd) << c.what;
        EXPECT_EQ (extra, c.extra) << c.what;
        // Matched columns are gone, so what is left is the columns to add: 2 in the last case, 0
        // when all three match.
        EXPECT_EQ (storageColumns.size(), c.toAdd.size()) << c.what;
    }
}
