#include "store/client/VLNamedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

TEST (NamedLock, aSecondTakerWaitsUntilTheFirstReleasesAndTheLastReleaseRemovesTheName)
{
    auto& registry = getNamedMutexRegistry();
    std::atomic<bool> secondHolds { false };
    std::promise<void> secondWaiting;
    std::thread second;

    {
        const VLScopedNamedLock first (registry, "api");
        EXPECT_TRUE (registry.hasEntry ("api"));

        second = std::thread ([&]
        {
            secondWaiting.set_value();
            const VLScopedNamedLock lock (registry, "api");
            secondHolds = true;
        });

        // The second thread is on its way to the name; wait until it is counted as
        // waiting, then check it has not got it while the first still holds it.
        secondWaiting.get_future().wait();

        for (;;)
        {
            std::lock_guard<std::mutex> guard (registry.mutex);
            const auto found = registry.entries.find ("api");
            ASSERT_NE (found, registry.entries.end());

            if (found->second.waiting == 1)
                break;
        }

        EXPECT_FALSE (secondHolds);
    }

    second.join();
    EXPECT_TRUE (secondHolds);
    EXPECT_FALSE (registry.hasEntry ("api"));
}

TEST (NamedLock, namesAreIndependentAndManyTakersEachHoldItAlone)
{
    auto& registry = getNamedMutexRegistry();
    int holders = 0, mostAtOnce = 0, turns = 0;
    std::vector<std::thread> threads;

    const VLScopedNamedLock other (registry, "refresh-catalog");

    for (int i = 0; i < 8; ++i)
        threads.emplace_back ([&]
        {
            for (int turn = 0; turn < 50; ++turn)
            {
                const VLScopedNamedLock lock (registry, "api");

                // Only the holder of "api" touches these, so no other guard is needed.
                mostAtOnce = std::max (mostAtOnce, ++holders);
                ++turns;
                --holders;
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mostAtOnce, 1);
    EXPECT_EQ (turns, 8 * 50);
    EXPECT_FALSE (registry.hasEntry ("api"));
    EXPECT_TRUE (registry.hasEntry ("refresh-catalog"));
}
