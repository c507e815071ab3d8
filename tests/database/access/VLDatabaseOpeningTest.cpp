/*
 * Checks what happens when a VLDatabase is constructed on a file: a new or empty file gets the
 * tables, an older table is rebuilt with its rows, and an unusable file makes the operations
 * return failure values while the log and the trouble handler report why. For the contest between
 * two processes, one test starts this same program twice with a filter for the last test here and
 * passes the paths in environment variables. A file created afterwards is the starting signal, so
 * that both children open the database at nearly the same time.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/access/VLDatabase.h>
#include <foundation/files/VLFolders.h>
#include <support/VLLogCapture.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

int countLinesStartingWith (const juce::StringArray& lines, const juce::String& start)
{
    int count = 0;

    for (const auto& line : lines)
        if (line.startsWith (start))
            ++count;

    return count;
}

/** Whether the database answers as an unusable one does: every operation its failure value. */
void expectEveryOperationFails (VLDatabase& database, const char* what)
{
    // The failure value follows the return type: an empty list, a record or result of -1, or
    // false. The caller expects a single log line for the whole sequence, so none of these calls
    // may log the trouble again.
    EXPECT_TRUE (database.getAllProducts().isEmpty()) << what;
    EXPECT_EQ (database.getProductByProductId (1).id, -1) << what;
    EXPECT_EQ (database.addOrUpdateProduct (1, "x", {}, {}, {}, {}, {}, 1.0f, {}, 1, 1, {}, {}, false, 0), -1) << what;
    EXPECT_FALSE (database.removeProductByProductId (1)) << what;
    EXPECT_FALSE (database.addTempDirectory ("/tmp/x")) << what;
    EXPECT_EQ (database.findTempDirectory ("/tmp/x").tempDirectoryId, -1) << what;
    EXPECT_TRUE (database.getAllTempDirectories().isEmpty()) << what;
    EXPECT_FALSE (database.removeTempDirectory (1)) << what;
}

// Base64 makes binary contents comparable as text. A folder or a missing file loads no bytes, so
// for those two the before-and-after comparison is between empty blocks.
std::string fileText (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toBase64Encoding().toStdString();
}

const char* const childFileVariable = "VL_TEST_SHARED_DATABASE";
const char* const childGoVariable = "VL_TEST_SHARED_DATABASE_GO";
} // namespace

TEST (VLDatabaseOpening, AFreshMachineGetsTheFileInTheUserDataFolder)
{
    const auto file = VLDatabase::getDefaultDatabaseFile();
    EXPECT_EQ (file, getUserDataFolder().getChildFile ("SampleLibrary.db"));
    ASSERT_TRUE (file.isAChildOf (vltest::getTestRoot())); // never the real user's

    // Deleted only after the check that the path lies in the test root; an earlier test may have
    // left the file there.
    file.deleteFile();
    VLDatabase database;

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (database.getDatabaseFile(), file);
    // sqlite_master also lists tables SQLite makes itself, such as sqlite_sequence for
    // AUTOINCREMENT keys, and any such table counts towards the eight.
    EXPECT_EQ (vltest::querySqlite (pathOf (file), "SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
               std::vector<std::string> { "8" });
    EXPECT_TRUE (database.getAllProducts().isEmpty());

    // Opening again does nothing at all.
    const auto before = fileText (file);
    EXPECT_TRUE (database.openDatabase());
    EXPECT_EQ (fileText (file), before);
}

TEST (VLDatabaseOpening, AnEmptyFileBecomesAFreshDatabase)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    // SQLite takes a file of zero bytes as a database without tables.
    ASSERT_TRUE (file.create().wasOk());

    VLDatabase database ({}, file);
    EXPECT_TRUE (database.openDatabase());
    EXPECT_EQ (database.addOrUpdateProduct (3, "Keys", {}, {}, {}, {}, {}, -1.0f, {}, -1, 0, {}, {}, false, 0), 3);
    EXPECT_EQ (database.getProductByProductId (3).name, "Keys");
}

TEST (VLDatabaseOpening, AnUnusableFileIsReportedOnceAndEveryOperationFails)
{
    vltest::ScopedTempFolder folder;
    const auto notADatabase = folder.getChildFile ("notes.db");
    // 3200 bytes of text, more than the 100-byte header of an SQLite file, so it is the content
    // and not the length that is rejected.
    ASSERT_TRUE (notADatabase.replaceWithText (juce::String::repeatedString ("Not a database. ", 200)));

    // Made as a proper database first, so that the lock is the sole reason it cannot be used.
    const auto lockedFile = folder.getChildFile ("locked.db");
    { VLDatabase makeIt ({}, lockedFile); }

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String error;
        juce::String toldToTheUser;   // after the quoted file name
    };

    const juce::String cannotBeOpened (" cannot be opened (unable to open database file). Your libraries, presets and favourites cannot be listed or remembered until it can.");
    const Case cases[] = {
        { "not a database", notADatabase, "file is not a database: file is not a database",
          " cannot be opened (file is not a database). Your libraries, presets and favourites cannot be listed or remembered until it can." },
        { "a folder", folder.getFolder(), "unable to open database file: unable to open database file", cannotBeOpened },
        { "in a missing folder", folder.getChildFile ("missing/SampleLibrary.db"), "unable to open database file: unable to open database file", cannotBeOpened },
        { "locked by another program", lockedFile, "database is locked: database is locked",
          " is locked by another program. Your libraries, presets and favourites may not be listed or remembered until that program lets it go." },
    };

    for (const auto& c : cases)
    {
        // Read before the lock is taken: on POSIX systems a process loses its locks on a file when
        // it closes any descriptor of that file, so reading it in between could free it.
        const auto before = fileText (c.file);
        vltest::LogCapture log (VLLogger::infoLevel);

        sqlite3* holder = nullptr;
        if (c.file == lockedFile)
        {
            sqlite3_open (pathOf (lockedFile).c_str(), &holder);
            sqlite3_exec (holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        }

        juce::StringArray lines, told;

        {
            VLDatabase database ({}, c.file, 50);
            // Set after the failure, the handler still hears of it, and only once.
            database.setTroubleHandler ([&told] (const juce::String& message) { told.add (message); });
            expectEveryOperationFails (database, c.what);
            // Taken before the second attempt, which logs a line of its own.
            lines = log.getNewMessages();

            // Asked again, it tries again (and says so again, in the log only).
            EXPECT_FALSE (database.openDatabase()) << c.what;
            // A new handler is not told of the same failure a second time; told still holds one
            // message afterwards.
            database.setTroubleHandler ([&told] (const juce::String& message) { told.add (message); });
        }

        EXPECT_EQ (told, juce::StringArray ("The library database \"" + c.file.getFullPathName() + "\"" + c.toldToTheUser)) << c.what;

        if (holder != nullptr)
        {
            sqlite3_exec (holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close (holder);
        }

        EXPECT_EQ (lines.size(), 1) << c.what << ": " << lines.joinIntoString ("\n");
        EXPECT_EQ (countLinesStartingWith (lines, "VLDatabase::openDatabase(): the library database \"" + c.file.getFullPathName()
                                                      + "\" cannot be used: SQLite error: " + c.error), 1) << c.what;
        // A file that cannot be used stays as it was, byte for byte.
        EXPECT_EQ (fileText (c.file), before) << c.what;
    }
}

TEST (VLDatabaseOpening, ATableRebuiltWithItsRowsListsThemOnceWithTheirKeys)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");

    // An older sample_libraries table whose name column allowed NULL: it is rebuilt with its rows.
    vltest::execSqlite (pathOf (file),
                        "CREATE TABLE sample_libraries (sample_library_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name TEXT, "
                        "file_url TEXT NOT NULL, product_id TEXT NOT NULL, cover_art_url TEXT NOT NULL, apple_bookmark TEXT NOT NULL, "
                        "is_favorite INTEGER DEFAULT (0) NOT NULL, version TEXT NOT NULL);"
                        "INSERT INTO sample_libraries VALUES (4, 'Strings', 'file:///l/S', '', '', '0.', 1, '1.0.0');"
                        "INSERT INTO sample_libraries VALUES (11, 'Keys', 'file:///l/K', '', '', '0.', 0, '');");

    VLDatabase database ({}, file);
    ASSERT_TRUE (database.openDatabase());
    // Keys 4 and 11 leave gaps, so rows renumbered during the copy would show up as 1 and 2.
    EXPECT_EQ (vltest::querySqlite (pathOf (file), "SELECT sample_library_id, name, is_favorite FROM sample_libraries ORDER BY 1"),
               (std::vector<std::string> { "4|Strings|1", "11|Keys|0" }));
}

TEST (VLDatabaseOpening, TwoProcessesOpeningANewFileAtOnceBothSucceed)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    const auto go = folder.getChildFile ("go");

    setenv (childFileVariable, file.getFullPathName().toRawUTF8(), 1);
    setenv (childGoVariable, go.getFullPathName().toRawUTF8(), 1);

    const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      "--gtest_filter=VLDatabaseOpening.ChildOpensTheSharedFile" };
    juce::ChildProcess first, second;
    ASSERT_TRUE (first.start (command));
    ASSERT_TRUE (second.start (command));
    // The children took their copies of the environment when they started. Without the variables,
    // the child test skips itself when this process comes to it.
    unsetenv (childFileVariable);
    unsetenv (childGoVariable);

    ASSERT_TRUE (go.create().wasOk());

    for (auto* child : { &first, &second })
    {
        const auto output = child->readAllProcessOutput();
        EXPECT_TRUE (child->waitForProcessToFinish (30000));
        EXPECT_EQ (child->getExitCode(), 0u) << output;
        // A skipped test also exits with 0; the PASSED count is what shows that the child did its
        // work.
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }

    EXPECT_EQ (vltest::querySqlite (pathOf (file), "SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
               std::vector<std::string> { "8" });
    // One row from each child, told apart by process id, shows that both wrote to the same file.
    EXPECT_EQ (vltest::querySqlite (pathOf (file), "SELECT count(*) FROM temp_directories"), std::vector<std::string> { "2" });
}

// Run by the test above in two processes of its own.
TEST (VLDatabaseOpening, ChildOpensTheSharedFile)
{
    const auto* fileName = std::getenv (childFileVariable);
    const auto* goName = std::getenv (childGoVariable);

    if (fileName == nullptr || goName == nullptr)
        GTEST_SKIP() << "run by TwoProcessesOpeningANewFileAtOnceBothSucceed";

    const juce::File go (goName);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    // Yields instead of sleeping, to keep the gap between the two children small. After ten
    // seconds it goes on without the signal, so a failed parent does not leave a child waiting.
    while (! go.exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::yield();

    VLDatabase database ({}, juce::File (fileName));
    ASSERT_TRUE (database.openDatabase());
    EXPECT_TRUE (database.addTempDirectory ("/tmp/" + juce::String (getpid())));
}
