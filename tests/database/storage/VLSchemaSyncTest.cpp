/*
 * Writes SQLite files in older or odd shapes with plain SQL, runs syncSchema on them, and checks
 * both what it reports and what the file then holds. The tables from makeLibraryTables are the
 * yardstick: they supply the setup SQL, the expected columns and the list of tables a result must
 * cover. One test runs a list of cases that can be brought up to date; three more compare the
 * file's bytes around a sync that has nothing to do or must fail. Setup SQL is written before the
 * storage under test is created.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/schema/VLLibrarySchema.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <sstream>

namespace
{
/** The tables of the schema as files written with it hold them (the text of each CREATE TABLE). */
std::string currentSchemaSql()
{
    // The in-memory storage serves only for its declarations and renderer. It is never synced, so
    // the text comes from the declared tables and not from a database.
    VLLibraryStorage storage (":memory:", makeLibraryTables());
    std::string sql;

    // The test below filters this text line by line, so a statement must stay on one line and end
    // with the newline.
    for (const auto& table : storage.getTables())
        sql += storage.getRenderer().renderCreateTable (table.name, table) + ";\n";

    return sql;
}

// A query and the rows it must return, in order. The columns of a row are joined with bars and
// empty text leaves nothing between them: "5||0" is key 5, an empty product_id and favourite 0.
struct Query
{
    std::string sql;
    std::vector<std::string> rows;
};

// One older file and what the sync must make of it. Since a table missing from results is expected
// to be created, a case whose file already holds the other tables has to list those as unchanged.
struct Case
{
    const char* what;
    std::string setup;                                 ///< the older file, empty for none
    std::map<std::string, VLSchemaSyncResult> results; ///< tables not named: created
    std::vector<Query> checks;
};

// Base64 turns the whole file into text, so EXPECT_EQ can compare two states of it byte for byte.
std::string fileText (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toBase64Encoding().toStdString();
}

/** Each declared table has exactly the declared columns (appended ones stand last, so order is not compared). */
void expectDeclaredSchema (const std::string& file, const char* what)
{
    // A separate storage reads the columns back from the file, independent of the one that ran the
    // sync.
    VLLibraryStorage storage (file, makeLibraryTables());

    for (const auto& table : storage.getTables())
    {
        auto listed = storage.readTableInfo (table.name);
        auto expected = storage.getRenderer().expectedColumns (table);


        // The loop below pairs columns by index, which only works when both lists are sorted by
        // the same key. The comparison is case-sensitive, so "Name" and "name" do not pass as the
        // same column.
        const auto byName = [] (const VLTableColumnInfo& a, const VLTableColumnInfo& b) { return a.name < b.name; };
        std::sort (listed.begin(), listed.end(), byName);
        std::sort (expected.begin(), expected.end(), byName);

        // A differing count does not end the check. The loop then runs to the shorter list, so the
        // name mismatches show which column is missing or extra.
        EXPECT_EQ (listed.size(), expected.size()) << what << ": " << table.name;

        for (size_t i = 0; i < std::min (listed.size(), expected.size()); ++i)
        {
            EXPECT_EQ (listed[i].name, expected[i].name) << what << ": " << table.name;
            EXPECT_EQ (listed[i].notNull, expected[i].notNull) << what << ": " << table.name << "." << listed[i].name;
            // Only the presence of a default is compared, not its text, and the type is not
            // compared at all. This matches the sync, which leaves a table with DEFAULT (7) or
            // VARCHAR(20) unchanged.
            EXPECT_EQ (listed[i].defaultValue.empty(), expected[i].defaultValue.empty()) << what << ": " << table.name << "." << listed[i].name;
            EXPECT_EQ (listed[i].primaryKey, expected[i].primaryKey) << what << ": " << table.name << "." << listed[i].name;
        }
    }
}
} // namespace

// Rows must survive even where a table is replaced. A NULL in a column that is now NOT NULL
// becomes the column's default, or empty text where there is none: (6, NULL, NULL) in presets ends
// as 6, -1 and ''. A column spelt "Name" counts as a different column, so its text is not carried
// over to name. Rows of a table that had no key column get new keys, 1 and 2.
TEST (VLSchemaSync, OlderFilesReachTheDeclaredSchemaKeepingEveryRowAndKey)
{
    // Left without the closing bracket so that a case can end it with ");" or add an undeclared
    // column first.
    const std::string presetsWithoutFavorite =
        "CREATE TABLE presets (preset_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, sample_library_id INTEGER DEFAULT (-1) NOT NULL, "
        "name TEXT NOT NULL, file_url TEXT NOT NULL, product_id TEXT NOT NULL, cover_art_url TEXT NOT NULL, apple_bookmark TEXT NOT NULL";
    // The keys 5 and 9 leave gaps, so a copy that renumbered the rows would show. Each %s takes
    // the value of a column the case added.
    const std::string twoPresets = "INSERT INTO presets VALUES (5, 2, 'Pad', 'file:///p/Pad.vlpreset', '', '', '0.'%s);"
                                   "INSERT INTO presets VALUES (9, -1, 'Lead', 'file:///p/Lead.vlpreset', '7', '', '0.'%s);";
    // With "" a row has seven values for the seven columns above; with ", 'old'" it has an eighth
    // for legacy. The search restarts from the beginning after each replacement, so extra must not
    // contain %s itself.
    const auto presetRows = [&twoPresets] (const std::string& extra)
    {
        auto sql = twoPresets;
        for (auto at = sql.find ("%s"); at != std::string::npos; at = sql.find ("%s"))
            sql.replace (at, 2, extra);
        return sql;
    };

    // Also left open, for the same reason as the presets text.
    const std::string settingsSql = "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL";
    const std::string allTables = currentSchemaSql();
    // Has to name every declared table, because the second sync of each case is compared with it
    // as a whole. A table added to the schema needs an entry here.
    const std::map<std::string, VLSchemaSyncResult> allUnchanged {
        { "schema_version", unchanged }, { "sample_libraries", unchanged }, { "presets", unchanged }, { "products", unchanged },
        { "temp_directories", unchanged }, { "search_index", unchanged }, { "settings", unchanged } };
    const auto allUnchangedBut = [&allUnchanged] (std::map<std::string, VLSchemaSyncResult> changes)
    {
        auto results = allUnchanged;
        for (const auto& [table, result] : changes)
            results[table] = result;
        return results;
    };
    // A statement is dropped when its line starts with CREATE TABLE and the quoted name. If the
    // renderer wrote that start differently, nothing would be dropped and the case's own CREATE
    // TABLE would clash with the current one.
    const auto without = [&allTables] (std::initializer_list<std::string> tables)
    {
        // The current schema with tables left out, so that a case can write their older form.
        std::string kept;
        std::istringstream lines (allTables);
        for (std::string line; std::getline (lines, line);)
            if (std::none_of (tables.begin(), tables.end(), [&line] (const auto& t) { return line.find ("CREATE TABLE \"" + t + "\" ") == 0; }))
                kept += line + "\n";
        return kept;
    };

    // The outcome follows from how the columns differ. Missing columns that have a default are
    // added in place; undeclared ones are dropped; a missing column without a default, a different
    // nullability or a missing key means tableReplaced. The new file counts 8 tables because
    // SQLite adds sqlite_sequence to the seven declared ones for AUTOINCREMENT. The sequence check
    // on sample_libraries expects 8, the highest key, so the next row gets 9 and no key is reused.
    // The settings_backup tables already in the file must neither block the rebuild nor be touched
    // by it.
    const Case cases[] = {
        { "a new file", "", {}, { { "SELECT count(*) FROM sqlite_master WHERE type = 'table'", { "8" } } } },
        { "the current schema", allTables, allUnchanged, {} },
        { "presets without is_favorite",
          without ({ "presets" }) + presetsWithoutFavorite + ");" + presetRows (""),
          allUnchangedBut ({ { "presets", columnsAdded } }),
          { { "SELECT preset_id, sample_library_id, name, is_favorite FROM presets ORDER BY preset_id", { "5|2|Pad|0", "9|-1|Lead|0" } } } },
        { "presets without is_favorite and with an undeclared column",
          without ({ "presets" }) + presetsWithoutFavorite + ", legacy TEXT);" + presetRows (", 'old'"),
          allUnchangedBut ({ { "presets", columnsAddedAndExtraDropped } }),
          { { "SELECT preset_id, product_id, is_favorite FROM presets ORDER BY preset_id", { "5||0", "9|7|0" } },
            { "SELECT name FROM sqlite_master WHERE name LIKE 'presets%'", { "presets" } } } },
        { "settings with an undeclared column",
          without ({ "settings" }) + settingsSql + ", note TEXT); INSERT INTO settings VALUES (4, 'current_index', '2', 'x');",
          allUnchangedBut ({ { "settings", extraColumnsDropped } }),
          { { "SELECT * FROM settings", { "4|current_index|2" } } } },
        { "sample_libraries without version (no default)",
          without ({ "sample_libraries" })
              + "CREATE TABLE sample_libraries (sample_library_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name TEXT NOT NULL, "
                "file_url TEXT NOT NULL, product_id TEXT NOT NULL, cover_art_url TEXT NOT NULL, apple_bookmark TEXT NOT NULL, "
                "is_favorite INTEGER DEFAULT (0) NOT NULL);"
                "INSERT INTO sample_libraries VALUES (3, 'Strings', 'file:///l/S', '12', '', '0.', 1);"
                "INSERT INTO sample_libraries VALUES (8, 'Keys', 'file:///l/K', '', '', '0.', 0);",
          allUnchangedBut ({ { "sample_libraries", tableReplaced } }),
          { { "SELECT sample_library_id, name, product_id, is_favorite, version FROM sample_libraries ORDER BY 1",
              { "3|Strings|12|1|", "8|Keys||0|" } },
            { "SELECT seq FROM sqlite_sequence WHERE name = 'sample_libraries'", { "8" } } } },
        { "a changed type and default value count as alike",
          without ({ "settings", "search_index" })
              + "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name VARCHAR(20) NOT NULL, value TEXT NOT NULL);"
                "CREATE TABLE search_index (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, search_index INTEGER DEFAULT (2) NOT NULL, "
                "path TEXT NOT NULL, name TEXT NOT NULL, is_preset INTEGER DEFAULT (7) NOT NULL);",
          allUnchanged, {} },
        { "nullable columns holding NULL",
          without ({ "presets" })
              + "CREATE TABLE presets (preset_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, sample_library_id INTEGER DEFAULT (-1), "
                "name TEXT, file_url TEXT NOT NULL, product_id TEXT NOT NULL, cover_art_url TEXT NOT NULL, apple_bookmark TEXT NOT NULL, "
                "is_favorite INTEGER DEFAULT (0) NOT NULL);"
                "INSERT INTO presets VALUES (6, NULL, NULL, 'file:///p/x', '', '', '0.', 1);",
          allUnchangedBut ({ { "presets", tableReplaced } }),
          { { "SELECT preset_id, sample_library_id, quote(name), is_favorite FROM presets", { "6|-1|''|1" } } } },
        { "backup tables left by earlier runs",
          without ({ "settings" }) + settingsSql + ", note TEXT); INSERT INTO settings VALUES (1, 'current_index', '1', '');"
              "CREATE TABLE settings_backup (a); INSERT INTO settings_backup VALUES ('left');"
              "CREATE TABLE settings_backup1 (b);",
          allUnchangedBut ({ { "settings", extraColumnsDropped } }),
          { { "SELECT * FROM settings", { "1|current_index|1" } },
            { "SELECT * FROM settings_backup", { "left" } },
            { "SELECT name FROM sqlite_master WHERE name LIKE 'settings%' ORDER BY name", { "settings", "settings_backup", "settings_backup1" } } } },
        { "a column named in other letter case",
          without ({ "settings" }) + "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Name TEXT NOT NULL, value TEXT NOT NULL);"
              "INSERT INTO settings VALUES (2, 'current_index', '2');",
          allUnchangedBut ({ { "settings", tableReplaced } }),
          { { "SELECT id, quote(name), value FROM settings", { "2|''|2" } } } },
        { "tables the schema does not declare",
          allTables + "CREATE TABLE my_notes (note TEXT); INSERT INTO my_notes VALUES ('keep');",
          allUnchanged,
          { { "SELECT * FROM my_notes", { "keep" } } } },
        { "products without the two defaulted columns",
          without ({ "products" })
              + "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, product_id INTEGER UNIQUE NOT NULL, name TEXT NOT NULL, "
                "short_description TEXT NOT NULL, long_description TEXT NOT NULL, cover_art_url TEXT NOT NULL, price REAL NOT NULL, "
                "publisher_name TEXT NOT NULL, publisher_id INTEGER NOT NULL, release_date INTEGER NOT NULL, online_url TEXT NOT NULL, "
                "latest_version TEXT NOT NULL, downloaded_version TEXT NOT NULL, installation_directory TEXT NOT NULL);"
                "INSERT INTO products VALUES (2, 1042, 'Strings', '', '', '', 9.5, '', -1, 0, '', '1.0.0', '1.0.0', 'Strings');",
          allUnchangedBut ({ { "products", columnsAdded } }),
          { { "SELECT id, product_id, price, preserve_archive_hierarchy, sort_order FROM products", { "2|1042|9.5|0|0" } } } },
        { "a table without its key column",
          without ({ "temp_directories" }) + "CREATE TABLE temp_directories (path TEXT NOT NULL, created_at INTEGER NOT NULL);"
              "INSERT INTO temp_directories VALUES ('/t/a', 5); INSERT INTO temp_directories VALUES ('/t/b', 6);",
          allUnchangedBut ({ { "temp_directories", tableReplaced } }),
          { { "SELECT temp_directory_id, path, created_at FROM temp_directories ORDER BY created_at", { "1|/t/a|5", "2|/t/b|6" } } } },
    };

    for (const auto& c : cases)
    {
        // A new folder for each case keeps one case's file from reaching the next.
        vltest::ScopedTempFolder folder;
        const auto file = folder.getChildFile ("SampleLibrary.db").getFullPathName().toStdString();

        // Skipped for the new file, where the storage has to start from a path without a database.
        if (! c.setup.empty())
            vltest::execSqlite (file, c.setup);

        VLLibraryStorage storage (file, makeLibraryTables());
        const auto results = storage.syncSchema();

        // Built from the declared tables, so a result that lacks a table or names an undeclared
        // one, such as my_notes, fails the comparison.
        std::map<std::string, VLSchemaSyncResult> expected;
        for (const auto& table : storage.getTables())
            expected[table.name] = c.results.count (table.name) != 0 ? c.results.at (table.name) : tableCreated;

        EXPECT_EQ (results, expected) << c.what;
        // The sync must have given back its hold on the connection by the time it returns.
        EXPECT_EQ (storage.getRetainCount(), 0) << c.what;
        expectDeclaredSchema (file, c.what);

        for (const auto& check : c.checks)
            EXPECT_EQ (vltest::querySqlite (file, check.sql), check.rows) << c.what << ": " << check.sql;

        // A second run finds nothing left to do.
        EXPECT_EQ (storage.syncSchema(), allUnchanged) << c.what;
    }
}

// Comparing bytes is stricter than comparing the schema: SQLite raises a change counter in the
// file header on a write, so even rewriting the same content would show.
TEST (VLSchemaSync, AFileWithTheSchemaIsOnlyRead)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    vltest::execSqlite (file.getFullPathName().toStdString(), currentSchemaSql());
    // Taken before the storage exists, so a write made while opening would be caught as well.
    const auto before = fileText (file);

    VLLibraryStorage storage (file.getFullPathName().toStdString(), makeLibraryTables());
    storage.syncSchema();

    EXPECT_EQ (fileText (file), before);
}

// Rows 1 and 2 both have product_id 5. The first is copied, the second breaks the UNIQUE
// constraint, and the whole sync has to be undone, not just this table.
TEST (VLSchemaSync, AFailureLeavesTheFileAsItWas)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    const auto path = file.getFullPathName().toStdString();

    // Duplicate product ids where the older table had no UNIQUE, and an extra column that
    // forces a rebuild into the declared (unique) table: the copy must fail.
    vltest::execSqlite (path, "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, product_id INTEGER NOT NULL, "
                              "name TEXT NOT NULL, legacy TEXT);"
                              "INSERT INTO products VALUES (1, 5, 'A', ''); INSERT INTO products VALUES (2, 5, 'B', '');");
    const auto before = fileText (file);

    VLLibraryStorage storage (path, makeLibraryTables());

    // ADD_FAILURE records a failure without throwing, so a sync that wrongly succeeds is reported
    // and the checks after the block still run.
    try
    {
        storage.syncSchema();
        ADD_FAILURE() << "the rebuild should have failed";
    }
    catch (const std::system_error& e)
    {
        // The message names products_backup because the rows are copied into a table of that name
        // first. The last part is the error code's own text, which std::system_error appends.
        EXPECT_EQ (std::string (e.what()), "UNIQUE constraint failed: products_backup.product_id: constraint failed");
    }

    // The hold must be released on the way out of an exception too.
    EXPECT_EQ (storage.getRetainCount(), 0);
    EXPECT_EQ (fileText (file), before); // the tables made before the failure are gone too
    // sqlite_sequence comes from the AUTOINCREMENT in the setup. A leftover backup table, or the
    // automatic index of a UNIQUE column, would appear here as a further name.
    EXPECT_EQ (vltest::querySqlite (path, "SELECT name FROM sqlite_master ORDER BY name"),
               (std::vector<std::string> { "products", "sqlite_sequence" }));
}

TEST (VLSchemaSync, AFileThatIsNotADatabaseIsNeitherReadNorChanged)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    // 500 times 11 characters give 5500 bytes. The file must not be empty, since SQLite takes an
    // empty file for a new database and the sync would then succeed.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("not sqlite ", 500)));
    const auto before = fileText (file);

    VLLibraryStorage storage (file.getFullPathName().toStdString(), makeLibraryTables());
    // Creating the storage stands outside the check, so it must not throw; the error has to come
    // from syncSchema.
    EXPECT_THROW (storage.syncSchema(), std::system_error);
    EXPECT_EQ (fileText (file), before);
    EXPECT_EQ (storage.getRetainCount(), 0);
}
