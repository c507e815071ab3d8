// Work handed to the message thread by a caller that waits for it.

#include "support/VLTestSupport.h"

#include <foundation/threads/VLMessageThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Checks runAndWait from both sides: called on a foreign thread, the work has to cross over to the
// message thread, and called on the message thread or under its lock, it runs in place. The worker
// threads report through atomics, as the test thread reads them while pumping. Each test pumps
// until the worker's last flag is set and only then joins, since a join first would stop the
// messages the worker may be waiting for.
TEST (MessageThread, WorkFromAnotherThreadRunsOnTheMessageThreadBeforeTheCallReturns)
{
    std::atomic<bool> ranOnMessageThread { false }, returned { false }, returnedBeforeItRan { false }, reportedRun { false };

    std::thread caller ([&]
    {
        reportedRun = VLMessageThread::runAndWait ([&]
        {
            returnedBeforeItRan = returned.load();
            ranOnMessageThread = VLMessageThread::isCurrentThread();
        });

        returned = true;
    });

    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return returned.load(); }));
    caller.join();

    EXPECT_TRUE (ranOnMessageThread);
    EXPECT_FALSE (returnedBeforeItRan);
    EXPECT_TRUE (reportedRun);
}

TEST (MessageThread, OnTheMessageThreadOrHoldingItsLockTheWorkRunsAtOnce)
{
    bool ran = false;
    EXPECT_TRUE (VLMessageThread::runAndWait ([&] { ran = true; }));
    EXPECT_TRUE (ran);

    // A thread holding the lock has the message thread parked: posting would never end.
    std::atomic<bool> ranUnderLock { false }, done { false };

    std::thread holder ([&]
    {
        const juce::MessageManagerLock lock;
        // The work must report a thread other than the message thread: it ran on the holder
        // itself.
        VLMessageThread::runAndWait ([&] { ranUnderLock = ! VLMessageThread::isCurrentThread(); });
        done = true;
    });

    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return done.load(); }));
    holder.join();
    EXPECT_TRUE (ranUnderLock);
}
} // namespace
