// Trouble with the database file that the user must hear of: told once, through the
// trouble handler, and a file another program keeps locked holds up one operation only.

#include "database/VLDatabaseTestSupport.h"

#include <database/access/VLDatabase.h>
#include <database/access/VLDatabaseTrouble.h>
#include <database/sql/VLStorageErrors.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>

#include <unistd.h>

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** The default file system of SQLite with its sleep counted: a busy timeout waits by
    sleeping, so the count tells whether a statement waited for a lock, with no clock. */
class CountedSleeps
{
public:
    CountedSleeps()
    {
        // The copy keeps the original's own data (pAppData), which its other calls use.
        original = sqlite3_vfs_find (nullptr);
        counted = *original;
        counted.zName = "vl-counted-sleeps";
        counted.xSleep = [] (sqlite3_vfs*, int microseconds)
        {
            ++current->sleeps;
            return current->original->xSleep (current->original, microseconds);
        };
        current = this;
        sqlite3_vfs_register (&counted, 1);
    }

    ~CountedSleeps()
    {
        sqlite3_vfs_unregister (&counted);
        sqlite3_vfs_register (original, 1);
        current = nullptr;
    }

    int take() { return sleeps.exchange (0); }

private:
    static inline CountedSleeps* current = nullptr;
    sqlite3_vfs* original = nullptr;
    sqlite3_vfs counted {};
    std::atomic<int> sleeps { 0 };
};

struct HeardTrouble
{
    juce::StringArray messages;

    VLDatabase::TroubleHandler handler()
    {
        return [this] (const juce::String& message) { messages.add (message); };
    }
};
} // namespace

TEST (VLDatabaseTrouble, AWorkingFileTellsNothing)
{
    vltest::ScopedTempFolder folder;
    HeardTrouble heard;
    VLDatabase database ({}, folder.getChildFile ("SampleLibrary.db"), 50);
    database.setTroubleHandler (heard.handler());

    // Failures of the operation, not of the file: a missing row, a refused id.
    EXPECT_EQ (database.getSampleLibrary (42).sampleLibraryId, -1);
    EXPECT_EQ (database.addOrUpdateProduct (-3, "x", {}, {}, {}, {}, {}, 1.0f, {}, 1, 1, {}, {}, false, 0), -1);
    EXPECT_TRUE (database.addTempDirectory ("/tmp/x"));

    EXPECT_TRUE (heard.messages.isEmpty()) << heard.messages.joinIntoString ("\n");
}

TEST (VLDatabaseTrouble, AFileLockedLaterHoldsUpOneOperationAndIsToldOnce)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    HeardTrouble heard;
    VLDatabase database ({}, file, 200);
    database.setTroubleHandler (heard.handler());
    ASSERT_TRUE (database.addTempDirectory ("/tmp/before"));

    CountedSleeps sleeps;
    vltest::FileLockHolder lock (pathOf (file));

    // The first operation waits out the busy timeout; the next ones fail at once.
    EXPECT_TRUE (database.getAllTempDirectories().isEmpty());
    EXPECT_GT (sleeps.take(), 0);

    EXPECT_FALSE (database.addTempDirectory ("/tmp/during"));
    EXPECT_TRUE (database.getAllProducts().isEmpty());
    EXPECT_EQ (database.findTempDirectory ("/tmp/before").tempDirectoryId, -1);
    EXPECT_EQ (sleeps.take(), 0);

    ASSERT_EQ (heard.messages.size(), 1) << heard.messages.joinIntoString ("\n");
    EXPECT_TRUE (heard.messages[0].contains ("\" is locked by another program.")) << heard.messages[0];

    // Once the other program lets go, operations work, and wait for a lock again.
    lock.release();
    EXPECT_TRUE (database.addTempDirectory ("/tmp/after"));
    EXPECT_EQ (database.getAllTempDirectories().size(), 2);

    vltest::FileLockHolder again (pathOf (file));
    EXPECT_TRUE (database.getAllTempDirectories().isEmpty());
    EXPECT_GT (sleeps.take(), 0);
    EXPECT_EQ (heard.messages.size(), 1);
}

TEST (VLDatabaseTrouble, AFileThatCannotBeWrittenIsTold)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    { VLDatabase makeIt ({}, file); }
    ASSERT_TRUE (file.setReadOnly (true));

    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes read-only files";

    HeardTrouble heard;
    VLDatabase database ({}, file, 50);
    database.setTroubleHandler (heard.handler());

    // Read-only, the file still reads; the first write tells.
    EXPECT_TRUE (database.getAllProducts().isEmpty());
    EXPECT_FALSE (database.addTempDirectory ("/tmp/x"));
    EXPECT_FALSE (database.addTempDirectory ("/tmp/y"));

    file.setReadOnly (false);

    ASSERT_EQ (heard.messages.size(), 1) << heard.messages.joinIntoString ("\n");
    EXPECT_TRUE (heard.messages[0].contains ("\" cannot be read or written (attempt to write a readonly database).")) << heard.messages[0];
}

TEST (VLDatabaseTrouble, TheUserHearsOfFailuresOfTheFileNotOfTheOperation)
{
    using Kind = VLDatabaseTrouble::Kind;

    const std::pair<std::error_code, Kind> cases[] = {
        { makeSqliteErrorCode (SQLITE_BUSY), Kind::locked },
        { makeSqliteErrorCode (SQLITE_BUSY_SNAPSHOT), Kind::locked },
        { makeSqliteErrorCode (SQLITE_LOCKED), Kind::locked },
        { makeSqliteErrorCode (SQLITE_CANTOPEN), Kind::unusable },
        { makeSqliteErrorCode (SQLITE_NOTADB), Kind::unusable },
        { makeSqliteErrorCode (SQLITE_CORRUPT), Kind::unusable },
        { makeSqliteErrorCode (SQLITE_IOERR_WRITE), Kind::unusable },
        { makeSqliteErrorCode (SQLITE_READONLY), Kind::unusable },
        { makeSqliteErrorCode (SQLITE_FULL), Kind::unusable },
        { makeSqliteErrorCode (SQLITE_PERM), Kind::unusable },
        { makeSqliteErrorCode (SQLITE_CONSTRAINT_UNIQUE), Kind::none },
        { makeSqliteErrorCode (SQLITE_MISUSE), Kind::none },
        { makeSqliteErrorCode (SQLITE_ERROR), Kind::none },
        { makeOrmErrorCode ((int) VLOrmError::notFound), Kind::none },
        { makeOrmErrorCode (SQLITE_BUSY), Kind::none }, // the number alone says nothing
        { std::make_error_code (std::errc::no_space_on_device), Kind::none },
    };

    for (const auto& [code, kind] : cases)
        EXPECT_EQ (VLDatabaseTrouble::classify (code), kind) << code.category().name() << " " << code.value();
}
