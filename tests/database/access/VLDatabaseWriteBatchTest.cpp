#include "database/VLDatabaseTestSupport.h"
#include "database/VLLibraryTreeFixture.h"

#include <database/access/VLDatabase.h>
#include <database/schema/VLLibrarySchema.h>
#include <support/VLLogCapture.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
const std::vector<std::string> tableNames { "schema_version", "sample_libraries", "presets", "products",
                                            "temp_directories", "search_index", "settings", "sqlite_sequence" };

/** Every row of every table, in key order, as the file holds them. */
std::vector<std::string> everyRow (const std::string& file)
{
    std::vector<std::string> rows;

    for (const auto& table : tableNames)
        for (const auto& row : vltest::querySqlite (file, "SELECT * FROM \"" + table + "\" ORDER BY 1"))
            rows.push_back (table + ": " + row);

    return rows;
}

/** What the sqlite3 shell prints for ".schema", or nothing when the shell is not installed. */
juce::String shellSchema (const juce::File& file)
{
    juce::ChildProcess shell;

    if (! juce::File ("/usr/bin/sqlite3").existsAsFile() || ! shell.start (juce::StringArray { "/usr/bin/sqlite3", file.getFullPathName(), ".schema" }))
        return {};

    return shell.readAllProcessOutput();
}

/** A file as an older version of the program left it: a library table without "version". */
void writeOlderFile (const juce::File& file, const juce::File& library)
{
    vltest::execSqlite (file.getFullPathName().toStdString(),
                        "CREATE TABLE \"sample_libraries\" (\"sample_library_id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                        "\"name\" TEXT NOT NULL, \"file_url\" TEXT NOT NULL, \"product_id\" TEXT NOT NULL, "
                        "\"cover_art_url\" TEXT NOT NULL, \"apple_bookmark\" TEXT NOT NULL, \"is_favorite\" INTEGER DEFAULT (0) NOT NULL);"
                        "INSERT INTO sample_libraries VALUES (5, 'Old', '" + juce::URL (library).toString (false).toStdString()
                            + "', '', '', '', 1);");
}

void rebuildAndWait (VLDatabase& database)
{
    const auto before = database.getCurrentSearchIndex();
    database.rebuildSearchIndexAsync();
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return database.getCurrentSearchIndex() != before; }, 60000));
    const juce::ScopedLock finished (database.getRebuildLock());
}
} // namespace

// The batched writes leave the file exactly as writing one statement at a time does: the
// same schema text (the shell's view of it too) and the same rows, keys included, after a
// migration of an older file, a rebuild of the index and a move of a library folder.
TEST (VLDatabaseWriteBatch, TheFileIsTheOneThatOneStatementAtATimeWrites)
{
    vltest::ScopedTempFolder temp;
    const auto libraries = temp.getChildFile ("Sample Libraries");
    vltest::writeLibraryTree (libraries, 30, 4);
    const auto library = libraries.getChildFile ("Group 001/Library 0010.vlbundle");
    const auto moved = libraries.getChildFile ("Group 002/Renamed.vlbundle");

    const auto batchedFile = temp.getChildFile ("batched/SampleLibrary.db");
    const auto referenceFile = temp.getChildFile ("reference/SampleLibrary.db");
    batchedFile.getParentDirectory().createDirectory();
    referenceFile.getParentDirectory().createDirectory();
    writeOlderFile (batchedFile, library);
    writeOlderFile (referenceFile, library);

    VLDatabase batched ([&] { return libraries; }, batchedFile);
    VLDatabase reference ([&] { return libraries; }, referenceFile);
    reference.setWritesBatched (false);

    for (auto* database : { &batched, &reference })
        rebuildAndWait (*database);

    ASSERT_TRUE (library.moveFileTo (moved));

    for (auto* database : { &batched, &reference })
    {
        EXPECT_TRUE (database->updateMovedSampleLibraries (library, moved));
        EXPECT_TRUE (database->updateMovedPresets (library, moved));
        database->addPresetToSearchIndex (library, moved, "Renamed", 1);
    }

    const auto batchedRows = everyRow (batchedFile.getFullPathName().toStdString());
    EXPECT_GT (batchedRows.size(), 300u);
    EXPECT_EQ (batchedRows, everyRow (referenceFile.getFullPathName().toStdString()));

    const auto schemaOf = [] (const juce::File& file)
    {
        return vltest::querySqlite (file.getFullPathName().toStdString(), "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid");
    };

    EXPECT_EQ (schemaOf (batchedFile), schemaOf (referenceFile));
    EXPECT_EQ (shellSchema (batchedFile), shellSchema (referenceFile));
    EXPECT_EQ (vltest::querySqlite (batchedFile.getFullPathName().toStdString(), "SELECT type, name FROM sqlite_master WHERE type != 'table'"),
               std::vector<std::string> { "index|sqlite_autoindex_products_1" });
    EXPECT_EQ (vltest::querySqlite (batchedFile.getFullPathName().toStdString(), "PRAGMA journal_mode"), std::vector<std::string> { "delete" });
}

// A chunk whose statement fails is rolled back whole and ends the batch; what the batch
// would have written after it is not written, and the failure is logged by the convention.
TEST (VLDatabaseWriteBatch, AFailedChunkIsRolledBackAndEndsTheBatch)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("SampleLibrary.db");
    VLDatabase database ({}, file);
    const auto path = file.getFullPathName().toStdString();

    ASSERT_GE (database.addOrUpdatePreset ("Before", juce::URL (temp.getChildFile ("Before.vlpreset")), -1, {}, {}), 0);

    // The test's own trigger stands for a disk that refuses a write.
    vltest::execSqlite (path, "CREATE TRIGGER refuse BEFORE INSERT ON presets WHEN NEW.name = 'Bad' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    vltest::LogCapture log;

    const auto written = database.runWriteBatch ([&]
    {
        for (const auto* name : { "A", "B", "Bad", "C" })
        {
            database.addOrUpdatePreset (name, juce::URL (temp.getChildFile (juce::String (name) + ".vlpreset")), -1, {}, {});

            if (! database.continueWriteBatch())
                return;
        }
    });

    EXPECT_FALSE (written);
    EXPECT_EQ (log.count ("SQLite error: refused: constraint failed"), 1) << log.getNewMessages().joinIntoString ("\n");
    EXPECT_EQ (vltest::querySqlite (path, "SELECT name FROM presets ORDER BY preset_id"), std::vector<std::string> { "Before" });

    // The database goes on as before: the next batch and single rows are written.
    EXPECT_TRUE (database.runWriteBatch ([&] { database.addOrUpdatePreset ("D", juce::URL (temp.getChildFile ("D.vlpreset")), -1, {}, {}); }));
    EXPECT_EQ (database.getPresetByFileUrl (juce::URL (temp.getChildFile ("D.vlpreset"))).name, "D");
    EXPECT_EQ (database.getPresetByFileUrl (juce::URL (temp.getChildFile ("A.vlpreset"))).presetId, -1);
}

// Inside a batch the look-ups by URL come from memory and see every write of the batch.
TEST (VLDatabaseWriteBatch, LookUpsInsideABatchSeeItsOwnWrites)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("SampleLibrary.db");
    VLDatabase database ({}, file);
    const juce::URL first (temp.getChildFile ("First.vlpreset")), library (temp.getChildFile ("Lib.vlbundle"));

    EXPECT_TRUE (database.runWriteBatch ([&]
    {
        const auto id = database.addOrUpdatePreset ("First", first, -1, {}, {});
        EXPECT_EQ (database.getPresetByFileUrl (first).presetId, id);
        EXPECT_EQ (database.addOrUpdatePreset ("First again", first, 3, {}, {}), id); // found, not inserted twice
        EXPECT_EQ (database.getPresetByFileUrl (first).sampleLibraryId, 3);

        const auto libraryId = database.insertOrUpdateSampleLibraryRow ("Lib", library, {}, {}, {}, {});
        EXPECT_TRUE (database.setSampleLibraryFileUrl (libraryId, juce::URL (temp.getChildFile ("Moved.vlbundle"))));
        EXPECT_EQ (database.getSampleLibraryByFileUrl (library).sampleLibraryId, -1);
        EXPECT_EQ (database.getSampleLibraryByFileUrl (juce::URL (temp.getChildFile ("Moved.vlbundle"))).sampleLibraryId, libraryId);

        database.removePreset (id);
        EXPECT_EQ (database.getPresetByFileUrl (first).presetId, -1);
    }));

    EXPECT_EQ (vltest::querySqlite (file.getFullPathName().toStdString(), "SELECT COUNT(*) FROM presets"), std::vector<std::string> { "0" });
}

// Another program's commit, between two chunks, is seen by the next look-up from memory.
TEST (VLDatabaseWriteBatch, MappedLookUpsSeeAnotherProgramsCommits)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("SampleLibrary.db").getFullPathName().toStdString();
    VLLibraryStorage storage (file, makeLibraryTables());
    vltest::createAllTables (storage);
    storage.setFileUrlLookupsMapped (true);

    EXPECT_FALSE (storage.findPresetByFileUrl ("file:///a.vlpreset").has_value());
    vltest::execSqlite (file, "INSERT INTO presets (sample_library_id, name, file_url, product_id, cover_art_url, apple_bookmark, is_favorite) "
                              "VALUES (-1, 'A', 'file:///a.vlpreset', '', '', '', 0)");
    ASSERT_TRUE (storage.findPresetByFileUrl ("file:///a.vlpreset").has_value());
    EXPECT_EQ (storage.findPresetByFileUrl ("file:///a.vlpreset")->name, "A");

    storage.setFileUrlLookupsMapped (false);
    EXPECT_EQ (storage.getRetainCount(), 0);
}
