#include "database/VLDatabaseTestSupport.h"
#include "database/VLLibraryTreeFixture.h"

#include <database/access/VLDatabase.h>
#include <support/VLLogCapture.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Programs sharing "SampleLibrary.db" while they index: each writes in chunks that the
// other waits for, and a program killed half way leaves only whole chunks behind.

namespace
{
const char* const childFileVariable = "VL_INDEXING_CHILD_FILE";
const char* const childTreeVariable = "VL_INDEXING_CHILD_TREE";
const char* const childGoVariable = "VL_INDEXING_CHILD_GO";

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** Starts a process of this test program that indexes the tree into the file (see IndexingChild). */
bool startIndexingChild (juce::ChildProcess& child, const juce::File& file, const juce::File& tree, const juce::File& go)
{
    setenv (childFileVariable, file.getFullPathName().toRawUTF8(), 1);
    setenv (childTreeVariable, tree.getFullPathName().toRawUTF8(), 1);
    setenv (childGoVariable, go.getFullPathName().toRawUTF8(), 1);

    const auto started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                          "--gtest_filter=VLDatabaseSharedFile.IndexingChild" });
    unsetenv (childFileVariable);
    unsetenv (childTreeVariable);
    unsetenv (childGoVariable);
    return started;
}

/** A temporary folder with a generated tree of libraries, the database file to share and the start signal. */
struct SharedFileScene
{
    explicit SharedFileScene (int libraryCount)
    {
        vltest::writeLibraryTree (tree, libraryCount, 10);
    }

    vltest::ScopedTempFolder temp;
    const juce::File file = temp.getChildFile ("SampleLibrary.db");
    const juce::File tree = temp.getChildFile ("Sample Libraries");
    const juce::File go = temp.getChildFile ("go");
};

int countOf (const juce::File& file, const std::string& sql)
{
    const auto rows = vltest::querySqlite (pathOf (file), sql);
    return rows.empty() ? -1 : std::atoi (rows.front().c_str());
}
} // namespace

TEST (VLDatabaseSharedFile, TwoProgramsIndexingAtOnceBothFinishWithEveryRow)
{
    SharedFileScene scene (100);
    const auto& [temp, file, tree, go] = scene;

    juce::ChildProcess first, second;
    ASSERT_TRUE (startIndexingChild (first, file, tree, go));
    ASSERT_TRUE (startIndexingChild (second, file, tree, go));
    ASSERT_TRUE (go.create().wasOk());

    for (auto* child : { &first, &second })
    {
        const auto output = child->readAllProcessOutput();
        EXPECT_TRUE (child->waitForProcessToFinish (120000));
        EXPECT_EQ (child->getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }

    // Every library and preset once (the loose presets too): each program found the other's rows rather than adding its own.
    EXPECT_EQ (countOf (file, "SELECT COUNT(*) FROM sample_libraries"), 100 + 1);
    EXPECT_EQ (countOf (file, "SELECT COUNT(DISTINCT file_url) FROM sample_libraries"), 100 + 1);
    EXPECT_EQ (countOf (file, "SELECT COUNT(*) FROM presets"), 100 * 10 + 2);
    EXPECT_EQ (countOf (file, "SELECT COUNT(DISTINCT file_url) FROM presets"), 100 * 10 + 2);
    EXPECT_EQ (countOf (file, "SELECT COUNT(DISTINCT path) FROM search_index WHERE is_preset = 2"), 100 * 10 + 2);
}

TEST (VLDatabaseSharedFile, AProgramKilledWhileIndexingLeavesWholeChunks)
{
    SharedFileScene scene (1000);
    const auto& [temp, file, tree, go] = scene;
    ASSERT_TRUE (go.create().wasOk());

    juce::ChildProcess child;
    ASSERT_TRUE (startIndexingChild (child, file, tree, go));

    // Killed once a few chunks are in the file, well before the end.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&]
    {
        return file.existsAsFile() && countOf (file, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'presets'") == 1
               && countOf (file, "SELECT COUNT(*) FROM presets") > 200;
    }, 60000));
    ASSERT_TRUE (child.kill());
    child.waitForProcessToFinish (10000);

    EXPECT_EQ (vltest::querySqlite (pathOf (file), "PRAGMA integrity_check"), std::vector<std::string> { "ok" });
    const auto presets = countOf (file, "SELECT COUNT(*) FROM presets");
    EXPECT_GT (presets, 200);
    EXPECT_LT (presets, 1000 * 10);

    // Each preset's row came with its entry: chunks end between two entries of the walk.
    EXPECT_EQ (countOf (file, "SELECT COUNT(*) FROM presets WHERE name = '' OR file_url = ''"), 0);
    EXPECT_EQ (countOf (file, "SELECT COUNT(*) FROM search_index WHERE path = '' OR name = ''"), 0);

    VLDatabase database ({}, file);
    ASSERT_TRUE (database.openDatabase());
    EXPECT_GE (database.addOrUpdatePreset ("After", juce::URL (temp.getChildFile ("After.vlpreset")), -1, {}, {}), 0);
}

// Run by the tests above in processes of their own: indexes the tree into generation 1 as
// one batch and fails when a chunk failed (a "database is locked" among them).
TEST (VLDatabaseSharedFile, IndexingChild)
{
    const auto* fileName = std::getenv (childFileVariable);
    const auto* treeName = std::getenv (childTreeVariable);
    const auto* goName = std::getenv (childGoVariable);

    if (fileName == nullptr || treeName == nullptr || goName == nullptr)
        GTEST_SKIP() << "run by the tests of programs sharing the file";

    const juce::File go (goName);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (! go.exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::yield();

    vltest::LogCapture log;
    VLDatabase database ({}, juce::File (fileName));
    ASSERT_TRUE (database.openDatabase());

    EXPECT_TRUE (database.runWriteBatch ([&] { database.indexFolder (1, juce::File (treeName), VLDatabase::searchIndexDepth, {}); }));
    EXPECT_EQ (log.count ("SQLite error: database is locked"), 0);
    EXPECT_TRUE (log.getNewMessages().isEmpty()) << log.getNewMessages().joinIntoString ("\n");
}
