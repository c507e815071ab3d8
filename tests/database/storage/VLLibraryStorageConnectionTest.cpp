/*
 * Checks when the storage holds its SQLite handle and what a failed operation leaves behind. The
 * retain count is the common measure: 0 between operations on a file, at least 1 for an in-memory
 * database. Expected errors go through failureOf, which turns the exception into plain values, so
 * that text, code and category can be compared after it is gone. File tests run in a temporary
 * folder of their own, and permissions, working directory and locks changed along the way are put
 * back before the test ends.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/schema/VLLibrarySchema.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** The error an operation throws, and the storage's retain count once it has. */
struct Failure
{
    std::string what;
    int code = 0;
    // Error categories are compared by address, so a pointer is enough to tell a SQLite error from
    // an ORM one. It stays null when nothing was thrown.
    const std::error_category* category = nullptr;
};

// Turns a std::system_error into a result, while another exception type passes through and fails
// the test. Without an exception the result is "nothing thrown", code 0 and a null category, so a
// missing error shows up as a mismatch.
Failure failureOf (const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (const std::system_error& e)
    {
        return { e.what(), e.code().value(), &e.code().category() };
    }

    return { "nothing thrown" };
}

using LockHolder = vltest::FileLockHolder;
} // namespace

TEST (VLLibraryStorageConnection, TheFileIsOpenOnlyWhileAnOperationRuns)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("SampleLibrary.db");
    VLLibraryStorage storage (pathOf (file), makeLibraryTables());
    EXPECT_FALSE (storage.isInMemory());
    EXPECT_FALSE (file.exists()); // nothing touches the file before the first operation

    vltest::createAllTables (storage);
    storage.insertSetting ({ -1, "current_index", "1" });
    EXPECT_EQ (storage.getRetainCount(), 0);

    // Closed between operations: another program may move the file away and back.
    const auto moved = folder.getChildFile ("Moved.db");
    ASSERT_TRUE (file.moveFileTo (moved));
    EXPECT_EQ (vltest::querySqlite (pathOf (moved), "SELECT name, value FROM settings"), std::vector<std::string> { "current_index|1" });
    ASSERT_TRUE (moved.moveFileTo (file));
    EXPECT_EQ (storage.selectSettingsWithName ("current_index").size(), 1u);

    // References taken inside an operation share the open handle.
    {
        // While this reference lives, a storage call adds its own and drops it again, so the count
        // returns to 1 and not 0, and the handle stays the same.
        const auto outer = storage.getConnection();
        auto* handle = outer.get();
        EXPECT_EQ (storage.getRetainCount(), 1);

        {
            const auto inner = storage.getConnection();
            EXPECT_EQ (storage.getRetainCount(), 2);
            EXPECT_EQ (inner.get(), handle);
        }

        EXPECT_EQ (storage.readTableInfo ("settings").size(), 3u);
        EXPECT_EQ (storage.getRetainCount(), 1);
        EXPECT_EQ (outer.get(), handle);
    }

    EXPECT_EQ (storage.getRetainCount(), 0);
}

TEST (VLLibraryStorageConnection, OnlyTheExactMemoryNameKeepsADatabaseInMemory)
{
    for (const auto* name : { ":memory:", "" })
    {
        VLLibraryStorage storage (name, makeLibraryTables());
        EXPECT_TRUE (storage.isInMemory()) << name;
        // A count of 1 before any operation is the storage's own hold on the handle. SQLite
        // discards an in-memory database when its connection closes, so without it the tables
        // would be gone before the insert.
        EXPECT_EQ (storage.getRetainCount(), 1);
        vltest::createAllTables (storage);
        storage.insertSetting ({ -1, "a", "b" });
        EXPECT_EQ (storage.selectSettingsWithName ("a").size(), 1u) << name;
    }

    vltest::ScopedTempFolder folder;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The relative name below resolves against the process-wide working directory, so that is
    // moved into the temporary folder. The checks before it is restored are EXPECTs, because a
    // failing ASSERT would return early.
    folder.getFolder().setAsCurrentWorkingDirectory();

    {
        VLLibraryStorage storage (":MEMORY:", makeLibraryTables());
        EXPECT_FALSE (storage.isInMemory());
        vltest::createAllTables (storage);
        EXPECT_EQ (storage.getRetainCount(), 0);
    }

    previous.setAsCurrentWorkingDirectory();
    EXPECT_TRUE (folder.getChildFile (":MEMORY:").existsAsFile());
}

TEST (VLLibraryStorageConnection, BadFilesGiveClearErrorsAndLeaveNothingOpen)
{
    vltest::ScopedTempFolder folder;
    const auto notADatabase = folder.getChildFile ("notes.db");
    // This makes 2400 bytes of text, so there is a full header for SQLite to reject. SQLite opens
    // such a file without complaint and reports the problem at the first read.
    ASSERT_TRUE (notADatabase.replaceWithText (juce::String::repeatedString ("This is not a database. ", 100)));

    struct Case
    {
        const char* what;
        std::string file;
        std::string message;
    };

    const Case cases[] = {
        { "missing folder", pathOf (folder.getChildFile ("missing/SampleLibrary.db")), "unable to open database file: unable to open database file" },
        { "a folder", pathOf (folder.getFolder()), "unable to open database file: unable to open database file" },
        { "not a database", pathOf (notADatabase), "file is not a database: file is not a database" },
    };

    for (const auto& c : cases)
    {
        // Construction stands outside failureOf, so it must not throw: the error belongs to the
        // first operation.
        VLLibraryStorage storage (c.file, makeLibraryTables());
        const auto failure = failureOf ([&storage] { storage.selectAllProducts(); });

        // The text joins the specific message and the general text of the result code with a
        // colon, which is why the two halves can be equal.
        EXPECT_EQ (failure.what, c.message) << c.what;
        EXPECT_EQ (failure.category, &sqlite_error_category()) << c.what;
        EXPECT_EQ (storage.getRetainCount(), 0) << c.what;
    }

    EXPECT_TRUE (notADatabase.loadFileAsString().startsWith ("This is not a database."));
}

TEST (VLLibraryStorageConnection, AReadOnlyFolderRefusesANewFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";

    vltest::ScopedTempFolder folder;
    const auto locked = folder.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (locked.setReadOnly (true));

    VLLibraryStorage storage (pathOf (locked.getChildFile ("SampleLibrary.db")), makeLibraryTables());
    EXPECT_EQ (failureOf ([&storage] { vltest::createAllTables (storage); }).what,
               "unable to open database file: unable to open database file");
    EXPECT_EQ (storage.getRetainCount(), 0);
    locked.setReadOnly (false);
}

TEST (VLLibraryStorageConnection, AnUnmappedColumnFailsBeforeAnyStatement)
{
    vltest::ScopedTempFolder folder;
    auto tables = makeLibraryTables();

    for (auto& t : tables)
        if (t.name == "products")
            std::erase_if (t.columns, [] (const VLColumnDescription& c) { return c.name == "name"; });

    VLLibraryStorage storage (pathOf (folder.getChildFile ("SampleLibrary.db")), tables);
    // The file has no tables, so a statement that reached SQLite would fail with a SQLite error.
    // The ORM category therefore shows that building the text failed first.
    const auto failure = failureOf ([&storage] { storage.selectAllProducts(); });

    EXPECT_EQ (failure.what, "Column not found");
    EXPECT_EQ (failure.category, &orm_error_category());
    EXPECT_EQ (storage.getRetainCount(), 0);
}

TEST (VLLibraryStorageConnection, RefusedWritesAddAndChangeNothing)
{
    auto storage = vltest::makeMemoryStorage();
    const auto reference = storage->getConnection();

    VLProductRecord product;
    product.productId = 5;
    product.name = "First";
    storage->insertProduct (product);

    product.name = "Second";
    const auto duplicate = failureOf ([&] { storage->insertProduct (product); });
    EXPECT_EQ (duplicate.what, "UNIQUE constraint failed: products.product_id: constraint failed");
    EXPECT_EQ (duplicate.code, SQLITE_CONSTRAINT);

    // Texts longer than SQLite takes (lowered here from its default of a billion bytes).
    sqlite3_limit (reference.get(), SQLITE_LIMIT_LENGTH, 1000);
    VLPresetRecord preset;
    // These 2000 characters exceed the limit of 1000, which applies per connection and so works
    // only because the storage shares this handle.
    preset.name = juce::String::repeatedString ("x", 2000);
    const auto oversized = failureOf ([&] { storage->insertPreset (preset); });
    EXPECT_EQ (oversized.code, SQLITE_TOOBIG);
    EXPECT_EQ (oversized.what, "string or blob too big: string or blob too big");

    EXPECT_EQ (vltest::describeAll (storage->selectAllProducts()).size(), 1u);
    EXPECT_EQ (storage->selectAllProducts()[0].name, "First");
    EXPECT_TRUE (storage->getAll<VLPresetRecord>().empty());
}

TEST (VLLibraryStorageConnection, AnotherProgramsLockIsWaitedForUpToTheBusyTimeout)
{
    vltest::ScopedTempFolder folder;
    const auto file = pathOf (folder.getChildFile ("SampleLibrary.db"));

    {
        VLLibraryStorage patient (file, makeLibraryTables());
        vltest::createAllTables (patient);

        // A lock released within the timeout: the write waits and succeeds.
        LockHolder briefly (file);
        std::thread releaser ([&briefly] { std::this_thread::sleep_for (std::chrono::milliseconds (150)); briefly.release(); });
        EXPECT_GT (patient.insertSetting ({ -1, "current_index", "1" }), 0);
        // A std::thread must be joined before it is destroyed, and its lambda refers to briefly,
        // which has to outlive it.
        releaser.join();
    }

    VLLibraryStorage hasty (file, makeLibraryTables(), 50);
    LockHolder forLong (file);
    const auto failure = failureOf ([&hasty] { hasty.insertSetting ({ -1, "current_index", "2" }); });
    EXPECT_EQ (failure.code, SQLITE_BUSY);
    EXPECT_EQ (failure.what, "database is locked: database is locked");
    EXPECT_EQ (hasty.getRetainCount(), 0);

    // Released first so that the read below is not held up. The single value 1 shows that the
    // refused insert left no row.
    forLong.release();
    EXPECT_EQ (vltest::querySqlite (file, "SELECT value FROM settings"), std::vector<std::string> { "1" });
}
