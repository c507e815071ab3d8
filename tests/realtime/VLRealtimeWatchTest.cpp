// The watch behind the real-time gate must see what it claims to see, or the gate
// passes for the wrong reason.

#include "support/VLRealtimeWatch.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Out of line, so the report can name it.
__attribute__ ((noinline)) std::unique_ptr<int> allocateOneIntForTheWatch()
{
    // The result is handed to the caller, so the allocation has a use outside this function and
    // the report has a frame of this name to show.
    return std::make_unique<int> (42);
}

// Stands for library code that allocates by itself and calls back into ours.
std::unique_ptr<int> keptByTheLibraryCall;

__attribute__ ((noinline)) void toleratedLibraryCallForTheWatch (const std::function<void()>& callback)
{
    // Allocated directly in this function's own frame, before the callback runs, so one call makes
    // one allocation of its own plus whatever the callback makes.
    keptByTheLibraryCall.reset (new int (7));
    callback();
}

namespace
{
// Runs body on a fresh thread under a watch and returns the watch, stopped.
template <typename Body>
std::unique_ptr<vltest::RealtimeWatch> watchOnAudioThread (Body&& body)
{
    // Declared outside the thread so that the counts outlive it; the join below makes them ready
    // to read here.
    std::unique_ptr<vltest::RealtimeWatch> watch;

    std::thread audio ([&]
    {
        // Built on the new thread, because a watch follows the thread that constructs it. The
        // memory for the watch object is obtained before its constructor runs, so it isn't part of
        // the count.
        watch = std::make_unique<vltest::RealtimeWatch>();
        body();
        watch->stop();
    });

    audio.join();
    return watch;
}
} // namespace

TEST (VLRealtimeWatch, CountsAndLocatesAllocationsOfTheWatchedThreadOnly)
{
    // Declared outside the body, so the watched allocation is freed only after the watch has
    // stopped.
    std::unique_ptr<int> kept;
    std::atomic<bool> watchRunning { false }, otherDone { false };

    // Another thread allocates while the watch runs; that is not the watched thread's doing.
    std::thread other ([&]
    {
        // Holds the allocations back until the watch exists; made earlier, they would prove
        // nothing.
        while (! watchRunning)
            std::this_thread::yield();

        for (int i = 0; i < 100; ++i)
            auto elsewhere = allocateOneIntForTheWatch();

        otherDone = true;
    });

    const auto watch = watchOnAudioThread ([&]
    {
        watchRunning = true;
        kept = allocateOneIntForTheWatch();

        // Keeps the watch open until the other thread's 100 allocations are done, so they all fall
        // inside it.
        while (! otherDone)
            std::this_thread::yield();
    });

    other.join();

    // 101 allocations happen during the watch, 100 elsewhere and 1 here; a watch that mixed up
    // threads would count more than 1.
    EXPECT_EQ (watch->getAllocations(), 1u) << watch->getReport();

    if (vltest::RealtimeWatch::canSeeEverything())
    {
        EXPECT_TRUE (watch->getReport().contains ("allocateOneIntForTheWatch")) << watch->getReport();
        EXPECT_TRUE (watch->getReport().contains ("VLRealtimeWatchTest.cpp:")) << watch->getReport();
    }
}

TEST (VLRealtimeWatch, ToleratesOnlyWhatATolerantFunctionAllocatesItself)
{
    if (! vltest::RealtimeWatch::canSeeEverything())
        GTEST_SKIP() << "allocations are traced in the plain build only";

    std::unique_ptr<int> kept;
    std::unique_ptr<vltest::RealtimeWatch> watch;

    std::thread audio ([&]
    {
        // Built by hand, since watchOnAudioThread passes no list of tolerated functions.
        watch = std::make_unique<vltest::RealtimeWatch> (juce::StringArray { "toleratedLibraryCallForTheWatch" });
        // Two allocations follow: the library call's own, which is tolerated, and the callback's,
        // which must count even though the tolerated function is further up its call stack.
        toleratedLibraryCallForTheWatch ([&] { kept = allocateOneIntForTheWatch(); });
        watch->stop();
    });

    audio.join();

    EXPECT_EQ (watch->getToleratedAllocations(), 1u) << watch->getReport();
    EXPECT_EQ (watch->getAllocations(), 1u) << watch->getReport();
    EXPECT_TRUE (watch->getReport().contains ("allocateOneIntForTheWatch")) << watch->getReport();
}

TEST (VLRealtimeWatch, AnAllocationFreeBodyCountsNothing)
{
    // Filled before the watch starts, so this allocation stays out of the count.
    std::vector<float> samples (4096, 0.5f);
    juce::SpinLock spin;
    std::mutex tried;

    const auto watch = watchOnAudioThread ([&]
    {
        float sum = 0.0f;

        for (auto s : samples)
            sum += s;

        const juce::SpinLock::ScopedLockType sl (spin);

        // A try_lock never blocks, so neither it nor the spin lock may show up as a lock
        // acquisition.
        if (tried.try_lock())
            tried.unlock();

        // Storing the sum gives the loop a visible effect, so it can't be optimised away.
        samples[0] = sum;
    });

    EXPECT_EQ (watch->getAllocations(), 0u);
    EXPECT_EQ (watch->getLockAcquisitions(), 0u) << watch->getReport();
}

// Which thread shares a lock decides whether the audio thread could wait on a worker.
TEST (VLRealtimeWatch, TellsLocksSharedWithWorkersFromOthers)
{
    if (! vltest::RealtimeWatch::canSeeEverything())
        GTEST_SKIP() << "locks are watched in the plain build only";

    struct Case
    {
        const char* name;
        bool workerTakesIt;
        bool messageThreadTakesIt;
        // Either 0 or all 3 of the audio thread's acquisitions: one taking by a worker marks the
        // lock as shared, while the message thread's taking doesn't.
        std::uint64_t expectedWorkerShared;
    };

    const Case cases[] = {
        { "audio thread only", false, false, 0 },
        { "message thread too", false, true, 0 },
        { "worker too", true, false, 3 },
        { "worker and message thread", true, true, 3 },
    };

    for (const auto& c : cases)
    {
        // A new lock for each case, so that no earlier case's threads count as its users.
        juce::CriticalSection lock;
        std::atomic<bool> othersDone { false };
        std::atomic<bool> audioStarted { false };

        std::unique_ptr<vltest::RealtimeWatch> watch;

        std::thread audio ([&]
        {
            watch = std::make_unique<vltest::RealtimeWatch>();
            audioStarted = true;

            // The audio thread takes the lock only after the others have let go of it, which is
            // why no waits are expected.
            while (! othersDone)
                std::this_thread::yield();

            for (int i = 0; i < 3; ++i)
                const juce::ScopedLock sl (lock);

            watch->stop();
        });

        while (! audioStarted)
            std::this_thread::yield();

        // Any extra thread serves as the worker, and the test's own thread plays the message
        // thread. Joining at once means the lock is free again before the next step.
        if (c.workerTakesIt)
            std::thread ([&] { const juce::ScopedLock sl (lock); }).join();

        if (c.messageThreadTakesIt)
            const juce::ScopedLock sl (lock);

        othersDone = true;
        audio.join();

        EXPECT_EQ (watch->getLockAcquisitions(), 3u) << c.name;
        EXPECT_EQ (watch->getWaits(), 0u) << c.name;
        EXPECT_EQ (watch->getWorkerSharedAcquisitions(), c.expectedWorkerShared) << c.name << "\n" << watch->getReport();
    }
}

TEST (VLRealtimeWatch, SeesTheWatchedThreadWaitForALockAWorkerHolds)
{
    if (! vltest::RealtimeWatch::canSeeEverything())
        GTEST_SKIP() << "locks are watched in the plain build only";

    std::mutex lock;
    std::atomic<bool> held { false }, release { false };

    std::thread worker ([&]
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set with the mutex already locked, so the watched thread starts only once it is sure to
        // find it taken.
        held = true;

        while (! release)
            std::this_thread::yield();
    });

    while (! held)
        std::this_thread::yield();

    const auto watch = watchOnAudioThread ([&]
    {
        // A third thread has to release the worker, as the watched one is blocked in lock(). The
        // 20 ms delay gives it time to get there; with an immediate release the mutex could be
        // free already and no wait would be counted.
        std::thread releaser ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (20)); release = true; });
        lock.lock();
        lock.unlock();
        releaser.join();
    });

    worker.join();

    EXPECT_EQ (watch->getWaits(), 1u) << watch->getReport();
    EXPECT_EQ (watch->getWorkerSharedAcquisitions(), 1u);
    EXPECT_TRUE (watch->getReport().contains ("worker")) << watch->getReport();
}
