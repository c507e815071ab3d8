/*
 * Pins down the SQL the storage sends for its named operations, character by character, and the
 * order in which values are bound. A table of cases pairs an operation with its statement text,
 * and a trace attached to the open in-memory connection records what SQLite runs as each case is
 * called. Where order matters, the text with the bound values filled in is compared too, since two
 * swapped values look the same as question marks. A second test passes text with SQL in it and
 * checks that it stays out of the statement text.
 */
#include "database/VLDatabaseTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** SELECT with every column qualified, the form every read of many rows takes. */
std::string selectFrom (const std::string& table, std::initializer_list<const char*> columns)
{
    std::string text = "SELECT ";

    // The word SELECT and its space are 7 characters, so the length is above 7 once a column has
    // been added, and the comma is left out before the first one only. For the table settings with
    // id and name the result is SELECT "settings"."id", "settings"."name" FROM "settings".
    for (const auto* c : columns)
        text += (text.size() > 7 ? ", \"" : "\"") + table + "\".\"" + c + "\"";

    return text + " FROM \"" + table + "\"";
}

// The lists name the columns in the order of the table definition, key first. These strings are
// built before any test runs, which works because selectFrom depends on no other global object.
const auto libraries = selectFrom ("sample_libraries", { "sample_library_id", "name", "file_url", "product_id",
                                                         "cover_art_url", "apple_bookmark", "is_favorite", "version" });
const auto presets = selectFrom ("presets", { "preset_id", "sample_library_id", "name", "file_url", "product_id",
                                              "cover_art_url", "apple_bookmark", "is_favorite" });
// A product has two numbers: id is the row key that updates and removals use, product_id is the
// unique one that selectProductsWithProductId looks for.
const auto products = selectFrom ("products", { "id", "product_id", "name", "short_description", "long_description",
                                                "cover_art_url", "price", "publisher_name", "publisher_id", "release_date",
                                                "online_url", "latest_version", "downloaded_version",
                                                "installation_directory", "preserve_archive_hierarchy", "sort_order" });
const auto temps = selectFrom ("temp_directories", { "temp_directory_id", "path", "created_at" });
// Here search_index is the name of both the table and a column, which is why the qualified form
// repeats the word.
const auto entries = selectFrom ("search_index", { "id", "search_index", "path", "name", "is_preset" });
const auto settings = selectFrom ("settings", { "id", "name", "value" });

// One operation with the statement it must produce. A case without expanded text checks the
// statement's shape and leaves the values alone.
struct Case
{
    // The default for the last argument lets a case stop after the text. The strings are taken by
    // value and moved, since many of them are temporaries built by joining pieces.
    Case (const char* op, std::function<void (VLLibraryStorage&)> f, std::string t, std::string e = {})
        : operation (op), run (std::move (f)), text (std::move (t)), expanded (std::move (e)) {}

    const char* operation;
    // Receives the storage when the loop gets to the case, so building the table of cases runs no
    // statement.
    std::function<void (VLLibraryStorage&)> run;
    std::string text;
    std::string expanded; ///< with the bound values, where their order matters
};

using Library = VLSampleLibraryRecord;
using Preset = VLPresetRecord;

// A record shared by the insert and the update of a library. Its key 7 must be missing from the
// insert and stand in the WHERE of the update. Fields left at their defaults are written as empty
// texts, as "0." for the bookmark and as 0 for the flag.
VLSampleLibraryRecord library()
{
    VLSampleLibraryRecord r;
    r.sampleLibraryId = 7;
    r.name = "Strings";
    r.fileUrl = juce::URL ("file:///libs/Strings.vlbundle");
    r.version = { 1, 2, 3 };
    return r;
}
} // namespace

TEST (VLLibraryStorageStatements, EveryStatementIsWrittenExactlyAndBoundInOrder)
{
    // Used by the INSERT text: unqualified names without the key, which SQLite assigns. The seven
    // names here go with seven question marks in the case.
    const std::string libraryValues = "\"name\", \"file_url\", \"product_id\", \"cover_art_url\", \"apple_bookmark\", "
                                      "\"is_favorite\", \"version\"";
    const std::string presetValues = "\"sample_library_id\", \"name\", \"file_url\", \"product_id\", \"cover_art_url\", "
                                     "\"apple_bookmark\", \"is_favorite\"";
    // Fifteen names for the fifteen question marks of insertProduct. product_id is among them
    // because it is an ordinary unique column, while id is the key left out.
    const std::string productValues = "\"product_id\", \"name\", \"short_description\", \"long_description\", "
                                      "\"cover_art_url\", \"price\", \"publisher_name\", \"publisher_id\", \"release_date\", "
                                      "\"online_url\", \"latest_version\", \"downloaded_version\", "
                                      "\"installation_directory\", \"preserve_archive_hierarchy\", \"sort_order\"";
    // The pair of conditions that the three reads of search_index begin with. A further condition
    // wraps the ones before it: the pair, a path test and a name test become (((pair) AND path)
    // AND name). Comparisons have parentheses of their own, LIKE tests have none.
    const std::string generationKind = "(\"search_index\".\"search_index\" = ?) AND (\"search_index\".\"is_preset\" = ?)";

    // Lookups by key throw when the row is missing, so those two cases catch the exception; the
    // statement has been traced by then. Updates and removals of missing keys do not throw. Joined
    // conditions have one more pair of parentheses around them in a SELECT than in a DELETE. LIMIT
    // is bound like other values: selectNextPresetPath (1, "/a") binds 1, 2, '/a' and 1, where the
    // 2 and the last 1 come from the storage. ESCAPE names the backslash, so a pattern can hold a
    // literal % or _.
    const Case cases[] = {
        { "selectAllSampleLibraries", [] (auto& s) { s.selectAllSampleLibraries(); },
          libraries + " ORDER BY \"sample_libraries\".\"name\" COLLATE NOCASE ASC" },
        { "selectFavoriteSampleLibraries", [] (auto& s) { s.selectFavoriteSampleLibraries(); },
          libraries + " WHERE (\"sample_libraries\".\"is_favorite\" = ?) ORDER BY \"sample_libraries\".\"name\" COLLATE NOCASE ASC",
          libraries + " WHERE (\"sample_libraries\".\"is_favorite\" = 1) ORDER BY \"sample_libraries\".\"name\" COLLATE NOCASE ASC" },
        { "selectSampleLibrariesWhere product", [] (auto& s) { s.selectSampleLibrariesWhere (VLColumnRef::to<&Library::productId>(), "12"); },
          libraries + " WHERE (\"sample_libraries\".\"product_id\" = ?)",
          libraries + " WHERE (\"sample_libraries\".\"product_id\" = '12')" },
        { "selectSampleLibrariesWhere url", [] (auto& s) { s.selectSampleLibrariesWhere (VLColumnRef::to<&Library::fileUrl>(), "file:///a"); },
          libraries + " WHERE (\"sample_libraries\".\"file_url\" = ?)" },
        { "selectSampleLibrariesLike", [] (auto& s) { s.selectSampleLibrariesLike ("file:///a/%"); },
          libraries + " WHERE (\"sample_libraries\".\"file_url\" LIKE ? ESCAPE '\\')" },
        { "selectSampleLibrariesWithId", [] (auto& s) { s.selectSampleLibrariesWithId (4); },
          libraries + " WHERE (\"sample_libraries\".\"sample_library_id\" = ?)" },
        { "selectSampleLibraryById", [] (auto& s) { try { s.selectSampleLibraryById (4); } catch (const std::system_error&) {} },
          "SELECT \"sample_library_id\", \"name\", \"file_url\", \"product_id\", \"cover_art_url\", \"apple_bookmark\", "
          "\"is_favorite\", \"version\" FROM \"sample_libraries\" WHERE \"sample_library_id\" = ?" },
        { "insertSampleLibrary", [] (auto& s) { s.insertSampleLibrary (library()); },
          "INSERT INTO \"sample_libraries\" (" + libraryValues + ") VALUES (?, ?, ?, ?, ?, ?, ?)",
          "INSERT INTO \"sample_libraries\" (" + libraryValues + ") VALUES ('Strings', 'file:///libs/Strings.vlbundle', '', '', '0.', 0, '1.2.3')" },
        { "updateSampleLibrary", [] (auto& s) { s.updateSampleLibrary (library()); },
          "UPDATE \"sample_libraries\" SET \"name\" = ?, \"file_url\" = ?, \"product_id\" = ?, \"cover_art_url\" = ?, "
          "\"apple_bookmark\" = ?, \"is_favorite\" = ?, \"version\" = ? WHERE \"sample_library_id\" = ?",
          "UPDATE \"sample_libraries\" SET \"name\" = 'Strings', \"file_url\" = 'file:///libs/Strings.vlbundle', \"product_id\" = '', "
          "\"cover_art_url\" = '', \"apple_bookmark\" = '0.', \"is_favorite\" = 0, \"version\" = '1.2.3' WHERE \"sample_library_id\" = 7" },
        { "removeSampleLibraryRow", [] (auto& s) { s.removeSampleLibraryRow (4); },
          "DELETE FROM \"sample_libraries\" WHERE \"sample_library_id\" = ?" },

        { "selectFavoritePresets", [] (auto& s) { s.selectFavoritePresets(); },
          presets + " WHERE (\"presets\".\"is_favorite\" = ?) ORDER BY \"presets\".\"name\" COLLATE NOCASE ASC" },
        { "selectPresetsWithFileUrl", [] (auto& s) { s.selectPresetsWithFileUrl ("file:///p"); },
          presets + " WHERE (\"presets\".\"file_url\" = ?)" },
        { "selectPresetsWhere id", [] (auto& s) { s.selectPresetsWhere (VLColumnRef::to<&Preset::presetId>(), 3); },
          presets + " WHERE (\"presets\".\"preset_id\" = ?)" },
        { "selectPresetsWhere library", [] (auto& s) { s.selectPresetsWhere (VLColumnRef::to<&Preset::sampleLibraryId>(), 3); },
          presets + " WHERE (\"presets\".\"sample_library_id\" = ?)" },
        { "selectPresetsLike", [] (auto& s) { s.selectPresetsLike ("x%"); },
          presets + " WHERE (\"presets\".\"file_url\" LIKE ? ESCAPE '\\')" },
        { "selectPresetById", [] (auto& s) { try { s.selectPresetById (3); } catch (const std::system_error&) {} },
          "SELECT \"preset_id\", \"sample_library_id\", \"name\", \"file_url\", \"product_id\", \"cover_art_url\", "
          "\"apple_bookmark\", \"is_favorite\" FROM \"presets\" WHERE \"preset_id\" = ?" },
        { "insertPreset", [] (auto& s) { s.insertPreset ({}); },
          "INSERT INTO \"presets\" (" + presetValues + ") VALUES (?, ?, ?, ?, ?, ?, ?)",
          "INSERT INTO \"presets\" (" + presetValues + ") VALUES (-1, '', '', '', '', '0.', 0)" },
        { "updatePreset", [] (auto& s) { s.updatePreset ({}); },
          "UPDATE \"presets\" SET \"sample_library_id\" = ?, \"name\" = ?, \"file_url\" = ?, \"product_id\" = ?, "
          "\"cover_art_url\" = ?, \"apple_bookmark\" = ?, \"is_favorite\" = ? WHERE \"preset_id\" = ?" },
        { "removePresetRow", [] (auto& s) { s.removePresetRow (3); }, "DELETE FROM \"presets\" WHERE \"preset_id\" = ?" },

        { "selectAllProducts", [] (auto& s) { s.selectAllProducts(); },
          products + " ORDER BY \"products\".\"name\" COLLATE NOCASE ASC" },
        { "selectProductsWithProductId", [] (auto& s) { s.selectProductsWithProductId (42); },
          products + " WHERE (\"products\".\"product_id\" = ?)", products + " WHERE (\"products\".\"product_id\" = 42)" },
        { "insertProduct", [] (auto& s) { s.insertProduct ({}); },
          "INSERT INTO \"products\" (" + productValues + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" },
        { "updateProduct", [] (auto& s) { s.updateProduct ({}); },
          "UPDATE \"products\" SET \"product_id\" = ?, \"name\" = ?, \"short_description\" = ?, \"long_description\" = ?, "
          "\"cover_art_url\" = ?, \"price\" = ?, \"publisher_name\" = ?, \"publisher_id\" = ?, \"release_date\" = ?, "
          "\"online_url\" = ?, \"latest_version\" = ?, \"downloaded_version\" = ?, \"installation_directory\" = ?, "
          "\"preserve_archive_hierarchy\" = ?, \"sort_order\" = ? WHERE \"id\" = ?" },
        { "removeProductRow", [] (auto& s) { s.removeProductRow (2); }, "DELETE FROM \"products\" WHERE \"id\" = ?" },

        { "selectAllTempDirectories", [] (auto& s) { s.selectAllTempDirectories(); },
          temps + " ORDER BY \"temp_directories\".\"created_at\" ASC" },
        { "selectTempDirectoriesWithPath", [] (auto& s) { s.selectTempDirectoriesWithPath ("/t"); },
          temps + " WHERE (\"temp_directories\".\"path\" = ?)" },
        { "insertTempDirectory", [] (auto& s) { s.insertTempDirectory ({ -1, "/t", 5 }); },
          "INSERT INTO \"temp_directories\" (\"path\", \"created_at\") VALUES (?, ?)",
          "INSERT INTO \"temp_directories\" (\"path\", \"created_at\") VALUES ('/t', 5)" },
        { "updateTempDirectory", [] (auto& s) { s.updateTempDirectory ({ 9, "/t", 5 }); },
          "UPDATE \"temp_directories\" SET \"path\" = ?, \"created_at\" = ? WHERE \"temp_directory_id\" = ?",
          "UPDATE \"temp_directories\" SET \"path\" = '/t', \"created_at\" = 5 WHERE \"temp_directory_id\" = 9" },
        { "removeTempDirectoryRow", [] (auto& s) { s.removeTempDirectoryRow (9); },
          "DELETE FROM \"temp_directories\" WHERE \"temp_directory_id\" = ?" },

        { "selectSearchEntries", [] (auto& s) { s.selectSearchEntries (2, 1, "/libs/%", "%pad%"); },
          entries + " WHERE (((" + generationKind + ") AND \"search_index\".\"path\" LIKE ? ESCAPE '\\') AND "
          "\"search_index\".\"name\" LIKE ? ESCAPE '\\') ORDER BY \"search_index\".\"name\" COLLATE NOCASE ASC",
          entries + " WHERE ((((\"search_index\".\"search_index\" = 2) AND (\"search_index\".\"is_preset\" = 1)) AND "
          "\"search_index\".\"path\" LIKE '/libs/%' ESCAPE '\\') AND \"search_index\".\"name\" LIKE '%pad%' ESCAPE '\\') "
          "ORDER BY \"search_index\".\"name\" COLLATE NOCASE ASC" },
        { "selectNextPresetPath", [] (auto& s) { s.selectNextPresetPath (1, "/a"); },
          entries + " WHERE ((" + generationKind + ") AND (\"search_index\".\"path\" > ?)) ORDER BY \"search_index\".\"path\" ASC LIMIT ?",
          entries + " WHERE (((\"search_index\".\"search_index\" = 1) AND (\"search_index\".\"is_preset\" = 2)) AND "
          "(\"search_index\".\"path\" > '/a')) ORDER BY \"search_index\".\"path\" ASC LIMIT 1" },
        { "selectPreviousPresetPath", [] (auto& s) { s.selectPreviousPresetPath (1, "/a"); },
          entries + " WHERE ((" + generationKind + ") AND (\"search_index\".\"path\" < ?)) ORDER BY \"search_index\".\"path\" DESC LIMIT ?" },
        { "insertSearchIndexEntry", [] (auto& s) { s.insertSearchIndexEntry ({ 0, 2, "/a", "A", 2 }); },
          "INSERT INTO \"search_index\" (\"search_index\", \"path\", \"name\", \"is_preset\") VALUES (?, ?, ?, ?)",
          "INSERT INTO \"search_index\" (\"search_index\", \"path\", \"name\", \"is_preset\") VALUES (2, '/a', 'A', 2)" },
        { "removeSearchIndexGeneration", [] (auto& s) { s.removeSearchIndexGeneration (2); },
          "DELETE FROM \"search_index\" WHERE (\"search_index\".\"search_index\" = ?)" },
        { "removeSearchIndexEntries", [] (auto& s) { s.removeSearchIndexEntries (2, "/a"); },
          "DELETE FROM \"search_index\" WHERE (\"search_index\".\"search_index\" = ?) AND (\"search_index\".\"path\" = ?)",
          "DELETE FROM \"search_index\" WHERE (\"search_index\".\"search_index\" = 2) AND (\"search_index\".\"path\" = '/a')" },

        { "selectSettingsWithName", [] (auto& s) { s.selectSettingsWithName ("current_index"); },
          settings + " WHERE (\"settings\".\"name\" = ?)", settings + " WHERE (\"settings\".\"name\" = 'current_index')" },
        { "insertSetting", [] (auto& s) { s.insertSetting ({ -1, "current_index", "1" }); },
          "INSERT INTO \"settings\" (\"name\", \"value\") VALUES (?, ?)" },
        { "updateSetting", [] (auto& s) { s.updateSetting ({ 3, "current_index", "2" }); },
          "UPDATE \"settings\" SET \"name\" = ?, \"value\" = ? WHERE \"id\" = ?",
          "UPDATE \"settings\" SET \"name\" = 'current_index', \"value\" = '2' WHERE \"id\" = 3" },
    };

    // One storage serves all cases. Rows left by earlier inserts do not matter, as the text of a
    // statement does not depend on the contents of the table.
    auto storage = vltest::makeMemoryStorage();
    // Keeps the traced handle open. Declared before the trace, it is destroyed after it.
    const auto reference = storage->getConnection();
    vltest::StatementTrace trace (reference.get());

    for (const auto& c : cases)
    {
        // Drops what the previous case recorded, so that index 0 is this case's statement.
        trace.clear();
        c.run (*storage);

        // One statement per operation: an extra query or a transaction around it would fail here.
        // ASSERT stops the test, because the lines below read element 0.
        ASSERT_EQ (trace.texts.size(), 1u) << c.operation;
        EXPECT_EQ (trace.texts[0], c.text) << c.operation;

        if (! c.expanded.empty())
        {
            EXPECT_EQ (trace.expanded[0], c.expanded) << c.operation;
        }
    }
}

TEST (VLLibraryStorageStatements, ValuesNeverReachTheStatementText)
{
    auto storage = vltest::makeMemoryStorage();
    const auto reference = storage->getConnection();
    vltest::StatementTrace trace (reference.get());

    // Pasted into a quoted literal, the quote and parenthesis would end the value list of an
    // INSERT, DROP TABLE would follow as a statement of its own, and the dashes would turn the
    // rest into a comment.
    const std::string hostile = "x'); DROP TABLE \"presets\"; --";
    // The three calls cover LIKE patterns, an equality test and inserted values.
    storage->selectSearchEntries (1, 2, hostile + "%", "%" + hostile + "%");
    storage->selectPresetsWithFileUrl (hostile);
    storage->insertSetting ({ -1, hostile, hostile });

    // The check uses the unexpanded texts, since the expanded ones have the values filled in, DROP
    // included.
    for (const auto& text : trace.texts)
        EXPECT_EQ (text.find ("DROP"), std::string::npos) << text;

    // The row is found under the very text it was stored with, so quotes and dashes reached the
    // column unchanged.
    EXPECT_EQ (storage->selectSettingsWithName (hostile).size(), 1u);
    EXPECT_TRUE (storage->tableExists (reference.get(), "presets"));
}
