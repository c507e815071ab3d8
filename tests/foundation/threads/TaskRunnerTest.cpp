/*
 * Tests a runner that works through queued jobs one at a time on its own thread, started by the
 * first job added. Jobs report through a locked journal, atomics and gates, which the test thread
 * polls or waits on with a time limit. Where the order matters, the first job is held at a gate or
 * runs until it is told to stop, so that the later ones are known to be queued when the runner is
 * stopped or destroyed.
 */
#include "support/VLTestSupport.h"

#include <foundation/threads/TaskRunner.h>
#include <foundation/logging/VLLogger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
/** Records job numbers from the runner's thread. */
class Journal
{
public:
    void add (int entry)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        entries.push_back (entry);
    }

    // Returns a copy made under the lock, so a test can compare it while jobs are still adding
    // entries.
    std::vector<int> get() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return entries;
    }

private:
    mutable std::mutex mutex;
    std::vector<int> entries;
};

/** A gate a job waits at until the test opens it. */
class Gate
{
public:
    void open()                 { event.signal(); }
    // False if the gate was still shut when the time ran out.
    bool waitOpen (int ms = 10000) { return event.wait (ms); }

private:
    // Manual reset: once signalled it stays open, so a wait that begins after open() passes too.
    juce::WaitableEvent event { true };
};

// Polls every millisecond on the calling thread and pumps no messages, so it suits only conditions
// that do not depend on the message loop. The condition is tested before the deadline, so one that
// already holds succeeds at once.
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

bool recentLogContains (const juce::String& text)
{
    for (const auto& line : VLLogger::getInstance()->getRecentLines())
        if (line.contains (text))
            return true;

    return false;
}
} // namespace

TEST (TaskRunner, RunsJobsOneAtATimeInTheOrderAdded)
{
    TaskRunner runner ("order");
    EXPECT_FALSE (runner.isThreadRunning());
    EXPECT_EQ (runner.popNextTask(), nullptr);

    Journal journal;
    std::atomic<int> inFlight { 0 };
    std::atomic<bool> overlapped { false };
    constexpr int numJobs = 20;

    for (int i = 0; i < numJobs; ++i)
        runner.addTask ([&, i]
        {
            // fetch_add returns the count before the addition; anything but 0 means that another
            // job was still inside.
            if (inFlight.fetch_add (1) != 0)
                overlapped = true;

            // Sleeps of 0, 1 and 2 ms in turn, so jobs running side by side would tend to overlap
            // or finish out of order.
            juce::Thread::sleep (i % 3);
            journal.add (i);
            inFlight.fetch_sub (1);
        });

    EXPECT_TRUE (runner.isThreadRunning());
    ASSERT_TRUE (waitFor ([&] { return journal.get().size() == numJobs; }));

    std::vector<int> expected;
    for (int i = 0; i < numJobs; ++i)
        expected.push_back (i);

    EXPECT_EQ (journal.get(), expected);
    EXPECT_FALSE (overlapped);
}

TEST (TaskRunner, JobAddedToAnIdleRunnerStartsWithoutWaitingForTheIdleTimeout)
{
    TaskRunner runner ("wake-up");
    std::atomic<bool> firstDone { false };
    runner.addTask ([&] { firstDone = true; });
    ASSERT_TRUE (waitFor ([&] { return firstDone.load(); }));

    // Let the thread settle into its one-second idle wait.
    juce::Thread::sleep (50);

    std::atomic<bool> secondDone { false };
    runner.addTask ([&] { secondDone = true; });

    // Without the wake-up the job would only start when the wait times out, ~950 ms from now.
    EXPECT_TRUE (waitFor ([&] { return secondDone.load(); }, 600));
}

TEST (TaskRunner, JobMayQueueAnotherThatRunsAfterThoseAlreadyQueued)
{
    TaskRunner runner ("re-entrant");
    Journal journal;
    Gate gate;

    runner.addTask ([&]
    {
        // Holds the first job until the second is queued. Otherwise the third could get in ahead
        // of it, and 1, 3, 2 would be a correct order.
        gate.waitOpen();
        journal.add (1);
        runner.addTask ([&] { journal.add (3); });
    });
    runner.addTask ([&] { journal.add (2); });
    gate.open();

    ASSERT_TRUE (waitFor ([&] { return journal.get().size() == 3; }));
    EXPECT_EQ (journal.get(), (std::vector<int> { 1, 2, 3 }));
}

TEST (TaskRunner, StopAndClearLetsTheRunningJobFinishDropsTheRestAndCanRestart)
{
    TaskRunner runner ("stop-and-clear");
    Journal journal;
    Gate started;
    auto captured = std::make_shared<int> (0);

    // The first job is still running when the stop comes, and takes a while to wind up.
    runner.addTask ([&]
    {
        started.open();

        while (! runner.threadShouldExit())
            juce::Thread::sleep (1);

        juce::Thread::sleep (20);
        journal.add (1);
    });
    runner.addTask ([&, captured] { journal.add (2); });
    runner.addTask ([&, captured] { journal.add (3); });
    ASSERT_TRUE (started.waitOpen());
    // One reference here and one in each of the two queued jobs, so the count shows whether the
    // jobs still exist.
    EXPECT_EQ (captured.use_count(), 3);

    runner.stopAndClear (10000);

    EXPECT_FALSE (runner.isThreadRunning());
    EXPECT_EQ (journal.get(), std::vector<int> { 1 });
    EXPECT_EQ (captured.use_count(), 1) << "dropped jobs still hold their captures";
    EXPECT_EQ (runner.popNextTask(), nullptr);

    runner.addTask ([&] { journal.add (4); });
    ASSERT_TRUE (waitFor ([&] { return journal.get().size() == 2; }));
    EXPECT_EQ (journal.get(), (std::vector<int> { 1, 4 }));
}

TEST (TaskRunner, LongJobThatChecksForCancellationEndsEarly)
{
    TaskRunner runner ("cooperative");
    Gate started;
    std::atomic<bool> sawRequest { false };

    runner.addTask ([&]
    {
        started.open();

        // Asks the thread the job is running on, so the job needs no reference to the runner.
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (1);

        sawRequest = true;
    });

    ASSERT_TRUE (started.waitOpen());
    runner.stopAndClear (10000);

    EXPECT_TRUE (sawRequest);
    EXPECT_FALSE (runner.isThreadRunning());
}

TEST (TaskRunner, JobThatOutlastsTheTimeoutIsWaitedForAndReportedNotKilled)
{
    TaskRunner runner ("stubborn");
    Gate started;
    std::atomic<bool> finished { false };

    runner.addTask ([&]
    {
        started.open();
        juce::Thread::sleep (300); // ignores the stop request
        finished = true;
    });

    ASSERT_TRUE (started.waitOpen());
    // 20 ms against a job of 300 ms, so the timeout is sure to expire first.
    runner.stopAndClear (20);

    EXPECT_TRUE (finished) << "stopAndClear returned while the job was still running";
    EXPECT_FALSE (runner.isThreadRunning());
    EXPECT_TRUE (recentLogContains ("stubborn\" did not stop within 20 ms"));
}

TEST (TaskRunner, JobThatThrowsIsLoggedAndTheNextJobRuns)
{
    TaskRunner runner ("throwing");
    Journal journal;

    runner.addTask ([] { throw std::runtime_error ("disk on fire"); });
    // Not derived from std::exception, so it takes the path that has no message to log.
    runner.addTask ([] { throw 42; });
    runner.addTask ([&] { journal.add (1); });

    ASSERT_TRUE (waitFor ([&] { return journal.get().size() == 1; }));

    // The lines were logged on the runner's thread; the message thread writes them.
    EXPECT_TRUE (vltest::pumpMessagesUntil ([] { return recentLogContains ("\"throwing\" threw an exception: disk on fire"); }));
    EXPECT_TRUE (vltest::pumpMessagesUntil ([] { return recentLogContains ("\"throwing\" threw an unknown exception"); }));
}

TEST (TaskRunner, DestroyingARunnerRunsNoneOfItsQueuedJobs)
{
    // Declared outside the block, like the gate, so that both outlive the runner whose job uses
    // them.
    Journal journal;
    auto captured = std::make_shared<int> (0);
    Gate started;

    {
        TaskRunner runner ("destroyed");
        runner.addTask ([&]
        {
            started.open();

            while (! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (1);

            journal.add (1);
        });

        for (int i = 2; i <= 5; ++i)
            runner.addTask ([&, i, captured] { journal.add (i); });

        // Without this wait the runner might be destroyed before the first job began, and the
        // journal would stay empty.
        ASSERT_TRUE (started.waitOpen());
    }

    EXPECT_EQ (journal.get(), std::vector<int> { 1 });
    EXPECT_EQ (captured.use_count(), 1);
}

TEST (TaskRunner, StopAndClearFromOneOfItsOwnJobsDoesNotDeadlock)
{
    Journal journal;
    Gate gate;
    // Declared last and so destroyed first, while the journal and the gate still exist.
    TaskRunner runner ("self-stopping");

    runner.addTask ([&]
    {
        gate.waitOpen();
        runner.stopAndClear (1000);
        // Reached only if stopAndClear returned to the job that called it.
        journal.add (1);
    });
    runner.addTask ([&] { journal.add (2); });
    gate.open();

    // A job cannot wait for its own thread to end, so the test waits here for the thread to finish
    // after the job returns.
    ASSERT_TRUE (waitFor ([&] { return ! runner.isThreadRunning(); }));
    EXPECT_EQ (journal.get(), std::vector<int> { 1 });
}
