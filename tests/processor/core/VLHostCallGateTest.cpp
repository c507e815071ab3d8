/*
 * Exercises the gate that lets calls through until it is closed. A Call object enters on
 * construction, reports through open() whether it was let in, and leaves on destruction. Closing
 * blocks until the calls inside have left, which the threaded tests check from both sides.
 */
#include "processor/core/VLHostCallGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (HostCallGate, CallsPassUntilItClosesAndNoneAfterwards)
{
    VLHostCallGate gate;

    {
        // The inner scope ends this call before close() runs; a call still held by the same thread
        // would keep close() waiting forever.
        const VLHostCallGate::Call call (gate);
        EXPECT_TRUE (call.open());
    }

    gate.close();
    EXPECT_TRUE (gate.isClosed());

    const VLHostCallGate::Call late (gate);
    EXPECT_FALSE (late.open());
}

TEST (HostCallGate, ClosingWaitsForTheCallInside)
{
    VLHostCallGate gate;
    std::atomic<bool> inside { false }, release { false }, closed { false };

    std::thread audio ([&]
    {
        const VLHostCallGate::Call call (gate);
        inside = true;

        while (! release)
            std::this_thread::yield();
    });

    // Waits until the call is inside, so that the closer cannot get to the gate first.
    while (! inside)
        std::this_thread::yield();

    std::thread closer ([&] { gate.close(); closed = true; });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (closed.load());       // the block under way has not ended

    // Must come before the joins, since the audio thread spins until it is released and the closer
    // waits for that thread.
    release = true;
    audio.join();
    closer.join();
    EXPECT_TRUE (closed.load());
}

TEST (HostCallGate, ManyThreadsEnteringWhileItClosesNeverRunAfterItClosed)
{
    VLHostCallGate gate;
    std::atomic<bool> closed { false };
    std::atomic<int> callsAfterClose { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                const VLHostCallGate::Call call (gate);

                // The flag is raised after close() has returned, so an open call that sees it set
                // has outlived the closing.
                if (call.open() && closed)
                    ++callsAfterClose;
            }
        });

    std::this_thread::sleep_for (std::chrono::milliseconds (1));
    gate.close();
    closed = true;

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (callsAfterClose.load(), 0);
}
} // namespace
