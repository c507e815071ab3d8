// The clean-up of temporary library folders at start-up, over a real database file.

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFolders.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/library/VLTempFolderCleanup.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Typed as a 64-bit integer so that products such as 49 * hourMs, 176,400,000, are added to
// millisecond times without narrowing.
constexpr juce::int64 hourMs = 60 * 60 * 1000;

class TempFolderCleanup : public ::testing::Test
{
protected:
    /** A temporary folder as an archive installation makes it, with a file inside, recorded. */
    juce::File recordNewTempFolder()
    {
        const auto folder = createUniqueTempFolder();
        // create() also makes the missing parent folder, so the deletion has a nested folder and a
        // file to remove, not just an empty directory.
        EXPECT_TRUE (folder.getChildFile ("Library/Piano.vlpreset").create().wasOk());
        EXPECT_TRUE (database.addTempDirectory (folder.getFullPathName()));
        return folder;
    }

    // A path without a row gives a record whose id is -1. The lookup uses the path text as it was
    // recorded.
    bool isRecorded (const juce::String& path)  { return database.findTempDirectory (path).tempDirectoryId != -1; }

    // Declared before the database, so it is destroyed after it: the database file is closed
    // before its folder is removed.
    vltest::ScopedTempFolder scratch;
    VLDatabase database { {}, scratch.getChildFile ("SampleLibrary.db") };
};

TEST_F (TempFolderCleanup, AFolderIsKeptFor48HoursAndThenDeleted)
{
    // The row is recorded at some moment between before and after. Counting 47 hours from before
    // gives an age of at most 47 hours, and 49 hours from after gives at least 49, so neither
    // check depends on how fast the test runs.
    const auto before = juce::Time::currentTimeMillis();
    const auto folder = recordNewTempFolder();
    const auto after = juce::Time::currentTimeMillis();

    cleanUpTempFolders (database, before + 47 * hourMs);
    EXPECT_TRUE (folder.getChildFile ("Library/Piano.vlpreset").existsAsFile());
    EXPECT_TRUE (isRecorded (folder.getFullPathName()));

    // Capturing starts after the first clean-up, so the expected list holds just the messages of
    // the run that deletes.
    vltest::LogCapture log (200);
    cleanUpTempFolders (database, after + 49 * hourMs);
    EXPECT_FALSE (folder.exists());
    EXPECT_FALSE (isRecorded (folder.getFullPathName()));
    // The order matters: the row goes after the folder has been found missing, not when its
    // deletion is announced.
    EXPECT_EQ (log.getNewMessages(), juce::StringArray ("Cleaning up the temp folder",
                                                       "About to delete the temporary directory: " + folder.getFullPathName(),
                                                       "The temporary directory " + folder.getFullPathName()
                                                           + "no longer exists. Removing record from database->"));
}

TEST_F (TempFolderCleanup, RowsOfFoldersThatAreGoneOrAreNotOursAreDroppedWithoutDeletingAnything)
{
    const auto precious = scratch.getChildFile ("precious");
    ASSERT_TRUE (precious.getChildFile ("keep.wav").create().wasOk());

    const auto productTemp = getProductTempFolder();
    // Three near misses follow: the right place with the wrong name, the right name in the wrong
    // place, and a folder right in both that is recorded only under unusual spellings.
    const auto notTempNamed = productTemp.getChildFile ("Library");
    ASSERT_TRUE (notTempNamed.getChildFile ("keep.wav").create().wasOk());
    const auto elsewhereTempNamed = scratch.getChildFile ("temp_1234");
    ASSERT_TRUE (elsewhereTempNamed.getChildFile ("keep.wav").create().wasOk());
    const auto inner = productTemp.getChildFile ("temp_abc");
    ASSERT_TRUE (inner.createDirectory().wasOk());

    const juce::String rows[] =
    {
        "",                                                              // never a folder
        productTemp.getChildFile ("temp_5eed").getFullPathName(),       // ours, already gone
        precious.getFullPathName(),
        notTempNamed.getFullPathName(),
        elsewhereTempNamed.getFullPathName(),
        inner.getFullPathName() + "/../temp_abc",                       // written with a climb: not trusted
        productTemp.getFullPathName() + "/./temp_abc",
        "temp_abc",
        "~/temp_abc",
        "/",
    };

    for (const auto& row : rows)
        ASSERT_TRUE (database.addTempDirectory (row)) << row;

    // The rows are added once, before this loop, so the pass at 0 hours must already drop them
    // all: the 48 hours of grace do not apply to them. The pass at 49 hours finds none left and
    // must still delete nothing.
    for (const auto age : { 0, 49 })
    {
        cleanUpTempFolders (database, juce::Time::currentTimeMillis() + age * hourMs);

        for (const auto& row : rows)
            EXPECT_FALSE (isRecorded (row)) << row;
    }

    EXPECT_TRUE (precious.getChildFile ("keep.wav").existsAsFile());
    EXPECT_TRUE (notTempNamed.getChildFile ("keep.wav").existsAsFile());
    EXPECT_TRUE (elsewhereTempNamed.getChildFile ("keep.wav").existsAsFile());
    // Both the climbing and the "/./" row lead to this folder when resolved, so its survival shows
    // that such paths are not resolved and then deleted.
    EXPECT_TRUE (inner.isDirectory());
}

TEST_F (TempFolderCleanup, LinksAreDeletedNotFollowed)
{
    const auto precious = scratch.getChildFile ("precious");
    ASSERT_TRUE (precious.getChildFile ("keep.wav").create().wasOk());

    // Gives a path without making a folder, which leaves the name free for the link made next. The
    // argument of createSymbolicLink is the link, and the object it is called on is the target.
    const auto linkAsFolder = getUniqueTempFolderPath();
    ASSERT_TRUE (precious.createSymbolicLink (linkAsFolder, false));
    // The second case: a real temporary folder with a link inside, where a recursive deletion
    // could wander into the target.
    const auto folderWithLink = recordNewTempFolder();
    ASSERT_TRUE (precious.createSymbolicLink (folderWithLink.getChildFile ("link"), false));
    ASSERT_TRUE (database.addTempDirectory (linkAsFolder.getFullPathName()));

    cleanUpTempFolders (database, juce::Time::currentTimeMillis() + 49 * hourMs);

    // existsAsFile() is false for a link to a folder, so isSymbolicLink() is what would reveal a
    // link left behind.
    EXPECT_FALSE (linkAsFolder.existsAsFile() || linkAsFolder.isSymbolicLink());
    EXPECT_FALSE (folderWithLink.exists());
    EXPECT_TRUE (precious.getChildFile ("keep.wav").existsAsFile());
}

TEST_F (TempFolderCleanup, AFolderThatCannotBeDeletedIsReportedAndTriedAgainAtTheNextStart)
{
    const auto folder = recordNewTempFolder();
    // Used for both runs, so the second differs from the first in the deleting function alone and
    // not in the folder's age.
    const auto later = juce::Time::currentTimeMillis() + 49 * hourMs;

    {
        vltest::LogCapture errors (400);
        // The deleting function passed in reports failure and touches nothing, which stands for a
        // folder that is locked or protected.
        cleanUpTempFolders (database, later, [] (const juce::File&) { return false; });
        EXPECT_EQ (errors.getNewMessages(), juce::StringArray ("Unable to delete the directory: " + folder.getFullPathName()));
    }

    EXPECT_TRUE (folder.isDirectory());
    // The row has to survive a failed deletion, because it is how the next clean-up finds the
    // folder again.
    EXPECT_TRUE (isRecorded (folder.getFullPathName()));

    cleanUpTempFolders (database, later);
    EXPECT_FALSE (folder.exists());
    EXPECT_FALSE (isRecorded (folder.getFullPathName()));
}

TEST (TempFolderCleanupAtStartUp, EveryProcessorCleansUpAsItStarts)
{
    const auto gone = getUniqueTempFolderPath();
    const auto fresh = createUniqueTempFolder();

    {
        // Opened without a path, as the database the processor will read. The block closes it
        // again before the processor starts.
        VLDatabase database;
        ASSERT_TRUE (database.addTempDirectory (gone.getFullPathName()));
        ASSERT_TRUE (database.addTempDirectory (fresh.getFullPathName()));
    }

    VLAudioProcessor processor;
    // The constructor has already cleaned up when it returns. The path that was never created
    // loses its row, while the new folder is far younger than 48 hours and keeps both row and
    // directory.
    EXPECT_EQ (processor.database.findTempDirectory (gone.getFullPathName()).tempDirectoryId, -1);
    EXPECT_NE (processor.database.findTempDirectory (fresh.getFullPathName()).tempDirectoryId, -1);
    EXPECT_TRUE (fresh.isDirectory());
}
} // namespace
