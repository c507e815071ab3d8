/*
 * Runs the logger against a temporary folder and a clock that the tests set by hand. A line logged
 * on the message thread goes straight into the file, while a line from another thread waits in a
 * queue until the message thread writes it. Tests with workers therefore join them first, then
 * pump messages until the file shows the result. The last two tests use the one shared logger
 * instead, whose file can end and be replaced while callers still hold its pointer.
 */
#include "VLLoggerTestAccess.h"
#include "support/VLAllocationCounter.h"
#include "support/VLTestSupport.h"

#include <foundation/logging/VLLogFiles.h>
#include <foundation/logging/VLLogLineQueue.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Gives each test its own folder and clock. Loggers are locals of the test body, so they are gone
// before the folder is removed.
class VLLoggerTest : public ::testing::Test
{
protected:
    // Making a logger and opening its file are two steps. A test that has to change the logger in
    // between calls them itself.
    std::unique_ptr<VLLogger> makeOpenLogger (int fileNumber = 4217)
    {
        auto logger = VLLoggerTestAccess::make (appData.getFolder(), clock, fileNumber);
        VLLoggerTestAccess::openFile (*logger);
        return logger;
    }

    // The file as it is on disk, without letting the logger write its queue first.
    static juce::String fileTextOnDisk (const VLLogger& logger)
    {
        return logger.getLogFile().loadFileAsString();
    }

    static int countOccurrences (const juce::String& text, const juce::String& part)
    {
        int count = 0;

        // Moves on by one character after each match, so overlapping matches count too: "aa"
        // occurs twice in "aaa".
        for (auto i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
            ++count;

        return count;
    }

    vltest::ScopedTempFolder appData;
    // Shared with each logger made here, so a test can move the time after the logger exists.
    std::shared_ptr<VLLoggerTestAccess::Clock> clock = std::make_shared<VLLoggerTestAccess::Clock>();
};
} // namespace

TEST_F (VLLoggerTest, FileIsNamedByNumberAndLocalTimeInTheProductFolder)
{
    // Set before the file is opened, because the file name takes its time from the clock.
    clock->set (juce::Time (2024, 2, 5, 14, 7, 9, 300, true));
    auto logger = makeOpenLogger (7);

    const auto file = logger->getLogFile();
    EXPECT_EQ (file.getFileName(), "VLLog_00007_2024-03-05_14-07-09.log");
    EXPECT_EQ (file.getParentDirectory(), appData.getChildFile ("Vellichordium"));
    EXPECT_EQ (logger->getLogFolder(), appData.getChildFile ("Vellichordium"));
    EXPECT_TRUE (logger->getLogText().contains ("Vellichordium 1.23.5"));

    // A second run in the same second with the same number gets a file of its own.
    auto second = makeOpenLogger (7);
    EXPECT_NE (second->getLogFile(), file);
    EXPECT_TRUE (VLLogFiles::isLogFileName (second->getLogFile().getFileName()));
}

TEST_F (VLLoggerTest, LineIsStampAndMessageEndedByCarriageReturnLineFeed)
{
    auto logger = makeOpenLogger();
    clock->set (juce::Time (2024, 2, 5, 14, 7, 9, 5, true));

    logger->logInfo ("setStateInformation(): Data seems valid.");

    // The leading line ending shows that the stamp begins a new line. The recent lines hold the
    // same text without the ending.
    EXPECT_TRUE (logger->getLogText().endsWith ("\r\n2024-03-05 14:07:09.005: setStateInformation(): Data seems valid.\r\n"));
    EXPECT_EQ (logger->getRecentLines()[0], "2024-03-05 14:07:09.005: setStateInformation(): Data seems valid.");
}

TEST_F (VLLoggerTest, LineIsWrittenWhenItsLevelIsAtLeastTheThreshold)
{
    struct Case { int threshold; int level; bool written; };

    // Equality passes: at a threshold of 200 a detail line is written and a debug line is not.
    const Case cases[] = {
        { 300, VLLogger::detailLevel, false },
        { 300, VLLogger::infoLevel,   true },
        { 300, VLLogger::errorLevel,  true },
        { 200, VLLogger::debugLevel,  false },
        { 200, VLLogger::detailLevel, true },
        { 400, VLLogger::infoLevel,   false },
        { 400, VLLogger::errorLevel,  true },
        { 100, VLLogger::debugLevel,  true },
    };

    auto logger = makeOpenLogger();
    EXPECT_EQ (logger->getLogLevel(), 300);

    int caseNumber = 0;

    for (const auto& c : cases)
    {
        const auto message = "case " + juce::String (++caseNumber);
        logger->setLogLevel (c.threshold);
        logger->log (c.level, message);

        // The colon before and the line ending after tie the match to the whole message.
        EXPECT_EQ (logger->getLogText().contains (": " + message + "\r\n"), c.written)
            << "threshold " << c.threshold << ", level " << c.level;
    }

    // The named operations log at their own levels.
    logger->setLogLevel (VLLogger::detailLevel);
    logger->logDebug ("named debug");
    logger->logDetail ("named detail");
    logger->logInfo ("named info");
    logger->logError ("named error");

    const auto text = logger->getLogText();
    EXPECT_FALSE (text.contains ("named debug"));
    EXPECT_TRUE (text.contains ("named detail") && text.contains ("named info") && text.contains ("named error"));
}

TEST_F (VLLoggerTest, LinesFromOtherThreadsAreWrittenLaterInOrderWithTheTimeTheyWereLogged)
{
    auto logger = makeOpenLogger();
    const juce::Time loggedAt (2024, 2, 5, 14, 7, 9, 5, true);
    clock->set (loggedAt);

    constexpr int numThreads = 4;
    constexpr int linesPerThread = 100;
    // Nothing is taken from the queue until messages are pumped, so all 400 lines must fit at once
    // or some would be dropped.
    static_assert (numThreads * linesPerThread < VLLogLineQueue::capacity);

    std::vector<std::thread> workers;

    for (int t = 0; t < numThreads; ++t)
        workers.emplace_back ([&logger, t]
        {
            for (int i = 0; i < linesPerThread; ++i)
                logger->logInfo ("worker " + juce::String (t) + " line " + juce::String (i) + ".");
        });

    for (auto& worker : workers)
        worker.join();

    EXPECT_FALSE (fileTextOnDisk (*logger).contains ("worker")) << "written off the message thread";

    // Ten seconds pass between logging and writing. Stamps made at writing time would read
    // 14:07:19.
    clock->set (loggedAt + juce::RelativeTime::seconds (10));
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return countOccurrences (fileTextOnDisk (*logger), "worker") == numThreads * linesPerThread; }));

    const auto text = fileTextOnDisk (*logger);
    EXPECT_EQ (countOccurrences (text, "2024-03-05 14:07:09.005: worker"), numThreads * linesPerThread);

    // Order is promised within one thread. Lines of different threads may mix in any way, so each
    // thread is checked by itself.
    for (int t = 0; t < numThreads; ++t)
        for (int i = 1; i < linesPerThread; ++i)
        {
            const auto prefix = "worker " + juce::String (t) + " line ";
            ASSERT_LT (text.indexOf (prefix + juce::String (i - 1) + "."), text.indexOf (prefix + juce::String (i) + "."));
        }

    // A queued line goes into the file before the message thread's next own line.
    std::thread late ([&logger] { logger->logError ("late worker line"); });
    late.join();
    // No messages are pumped here, so it must be this call that brings the waiting line into the
    // file ahead of its own.
    logger->logInfo ("message thread line");

    const auto after = fileTextOnDisk (*logger);
    ASSERT_GE (after.indexOf ("late worker line"), 0);
    EXPECT_LT (after.indexOf ("late worker line"), after.indexOf ("message thread line"));
}

TEST_F (VLLoggerTest, LoggingOffTheMessageThreadNeitherAllocatesNorLosesTheLine)
{
    auto logger = makeOpenLogger();
    // Fetched before the count begins, so that creating the shared logger isn't measured.
    auto* shared = VLLogger::getInstance();

    // The caller's strings exist before the audio callback logs them.
    const juce::String shortMessage ("renderNextBlock(): voice stolen.");
    // Well over the limit, so the cut that ends in "..." must also work without allocating.
    const auto longMessage = juce::String::repeatedString ("x", 4 * VLLogLineQueue::maxLineBytes);
    std::uint64_t allocations = 0;

    std::thread audioThread ([&]
    {
        // Starts inside the thread, after the allocations that starting a thread may need.
        const vltest::ScopedAllocationCounter counter;
        logger->logError (shortMessage);
        logger->logDebug (shortMessage); // below the threshold
        logger->logError (longMessage);
        shared->logError (shortMessage);
        VLLogger::getInstance()->logInfo (shortMessage);
        allocations = counter.getAllocations();
    });
    audioThread.join();

    EXPECT_EQ (allocations, 0u);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return fileTextOnDisk (*logger).contains ("xxx..."); }));
    // The short text was logged five ways around, but reaches this file once: the debug line is
    // below the threshold and the other two calls go to the shared logger.
    EXPECT_EQ (countOccurrences (fileTextOnDisk (*logger), shortMessage), 1);
}

TEST_F (VLLoggerTest, FullQueueReportsHowManyLinesWereLost)
{
    auto logger = makeOpenLogger();
    constexpr int extraLines = 25;

    std::thread worker ([&logger]
    {
        for (int i = 0; i < VLLogLineQueue::capacity + extraLines; ++i)
            logger->logInfo ("burst " + juce::String (i));
    });
    // The worker ends before any messages are pumped, so the queue fills up and exactly the 25
    // extra lines find no room.
    worker.join();

    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return fileTextOnDisk (*logger).contains ("lost"); }));

    const auto text = fileTextOnDisk (*logger);
    EXPECT_EQ (countOccurrences (text, ": burst "), VLLogLineQueue::capacity);
    // The last line that fitted is in the file, so it is the newest lines that are given up and
    // not the oldest.
    EXPECT_TRUE (text.contains ("burst " + juce::String (VLLogLineQueue::capacity - 1) + "\r\n"));
    EXPECT_TRUE (text.contains (juce::String (extraLines) + " lines logged off the message thread were lost"));
}

TEST_F (VLLoggerTest, RecentLinesKeepTheNewestThousandNewestFirstWhileTheCountOfWrittenLinesGoesOn)
{
    auto logger = makeOpenLogger();

    for (int i = 0; i < VLLogger::maxRecentLines + 5; ++i)
        logger->logInfo ("line " + juce::String (i));

    const auto lines = logger->getRecentLines();
    ASSERT_EQ (lines.size(), VLLogger::maxRecentLines);
    EXPECT_TRUE (lines[0].endsWith (": line 1004"));
    EXPECT_TRUE (lines[VLLogger::maxRecentLines - 1].endsWith (": line 5"));
    // The count goes on past the kept lines, and a line below the threshold is no line.
    EXPECT_EQ (logger->getNumWrittenLines(), (juce::uint64) VLLogger::maxRecentLines + 5);
    logger->logDebug ("not written");
    EXPECT_EQ (logger->getNumWrittenLines(), (juce::uint64) VLLogger::maxRecentLines + 5);
}

TEST_F (VLLoggerTest, UnwritableFolderTurnsFileLoggingOffAndKeepsRunning)
{
    // A plain file where the log folder should be: no folder, no log file, whoever runs the test.
    ASSERT_TRUE (appData.getChildFile ("Vellichordium").replaceWithText ("in the way"));

    auto logger = makeOpenLogger();
    logger->logError ("still logging");

    std::thread worker ([&logger] { logger->logError ("from a worker"); });
    worker.join();
    // There is no file to watch, so the wait looks at the recent lines, which go on without one.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return logger->getRecentLines()[0].endsWith ("from a worker"); }));

    EXPECT_EQ (logger->getLogFile(), juce::File());
    EXPECT_TRUE (logger->getLogText().isEmpty());
    EXPECT_TRUE (logger->getRecentLines()[1].endsWith ("still logging"));
    // The file in the way must be neither deleted nor written to.
    EXPECT_EQ (appData.getChildFile ("Vellichordium").loadFileAsString(), "in the way");
}

TEST_F (VLLoggerTest, OpeningAFileDeletesOnlyOwnFilesOlderThanSevenDays)
{
    const auto folder = appData.getChildFile ("Vellichordium");
    const auto oldOwn = folder.getChildFile ("VLLog_00001_2020-01-01_00-00-00.log");
    const auto oldForeign = folder.getChildFile ("other.log");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (const auto& file : { oldOwn, oldForeign })
    {
        ASSERT_TRUE (file.replaceWithText ("old"));
        // Both files are equally old, so the name alone makes the difference.
        ASSERT_TRUE (file.setLastModificationTime (clock->now() - juce::RelativeTime::days (30)));
    }

    auto logger = VLLoggerTestAccess::make (appData.getFolder(), clock, 4217);
    // Must come before the file is opened: opening runs the clean-up, and the lines it logs are
    // checked below.
    logger->setLogLevel (VLLogger::debugLevel);
    VLLoggerTestAccess::openFile (*logger);

    EXPECT_FALSE (oldOwn.exists());
    EXPECT_TRUE (oldForeign.exists());
    EXPECT_TRUE (logger->getLogFile().existsAsFile());

    const auto text = logger->getLogText();
    EXPECT_TRUE (text.contains (": Found 2 log files.\r\n")) << text;
    EXPECT_TRUE (text.contains (": Deleting file " + oldOwn.getFullPathName() + "\r\n"));
}

TEST_F (VLLoggerTest, SharedLoggerOutlivesDeleteInstanceAndStartsANewFile)
{
    // An earlier test's file may still be open, in that test's folders; as after the last
    // instance closed, the next use opens one in this test's.
    VLLogger::deleteInstance();
    auto* logger = VLLogger::getInstance();
    ASSERT_NE (logger, nullptr);

    // The shared logger doesn't use this fixture's folder but the user's configuration folder,
    // which this variable names.
    const auto configHome = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    EXPECT_EQ (logger->getLogFolder(), configHome.getChildFile ("Vellichordium"));

    const auto firstFile = logger->getLogFile();
    ASSERT_TRUE (firstFile.existsAsFile());
    logger->logError ("before the first instance closed");

    // One plug-in instance closes; another still holds the pointer and keeps logging.
    VLLogger::deleteInstance();
    // Goes through the pointer fetched before the deletion, so the object must still exist and
    // find itself a new file.
    logger->logError ("after the first instance closed");

    auto* again = VLLogger::getInstance();
    EXPECT_EQ (again, logger);

    const auto secondFile = again->getLogFile();
    ASSERT_TRUE (secondFile.existsAsFile());
    EXPECT_NE (secondFile, firstFile);
    EXPECT_TRUE (VLLogFiles::isLogFileName (secondFile.getFileName()));

    // The line logged between the two files must be in the second one and must not reach the one
    // already ended.
    EXPECT_TRUE (firstFile.loadFileAsString().contains ("before the first instance closed"));
    EXPECT_FALSE (firstFile.loadFileAsString().contains ("after the first instance closed"));
    EXPECT_TRUE (secondFile.loadFileAsString().contains ("after the first instance closed"));
}

TEST_F (VLLoggerTest, SharedLoggerStaysSafeWhileFilesEndAndReopenUnderLoggingThreads)
{
    std::atomic<bool> keepLogging { true };
    std::vector<std::thread> workers;

    // These threads fetch the shared logger anew for every line, so their calls can fall before,
    // during or after the end of a file.
    for (int t = 0; t < 3; ++t)
        workers.emplace_back ([&keepLogging, t]
        {
            for (int i = 0; keepLogging.load(); ++i)
            {
                VLLogger::getInstance()->logError ("churn " + juce::String (t) + " " + juce::String (i));
                std::this_thread::yield();
            }
        });

    for (int round = 0; round < 20; ++round)
    {
        VLLogger::deleteInstance();
        VLLogger::getInstance()->logError ("round " + juce::String (round));
        // Gives the message thread time to write what the workers have queued while they keep
        // adding more.
        vltest::pumpMessagesFor (5);
    }

    // The workers loop until this is false, so joining them first would wait for ever.
    keepLogging = false;

    for (auto& worker : workers)
        worker.join();

    // No file was ended after round 19 logged its line, so that line must be in the current file
    // whatever the workers added around it.
    EXPECT_TRUE (VLLogger::getInstance()->getLogText().contains ("round 19"));
}
