/*
 * Checks the counter that other tests rely on to show that code does not allocate. One test goes
 * through the ways memory is taken, from operator new to malloc and realloc, and the other shows
 * that a counter sees only its own thread.
 */
#include <support/VLAllocationCounter.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps the optimiser from dropping an allocation whose result is unused.
template <typename T>
void escape (T* p) { asm volatile ("" : : "g"(p) : "memory"); }
} // namespace

TEST (VLAllocationCounter, SeesEveryAllocationRouteOnThisThread)
{
    vltest::ScopedAllocationCounter counter;

    {
        auto owned = std::make_unique<int> (1);
        escape (owned.get());

        std::vector<double> v;
        v.reserve (100);
        escape (v.data());

        juce::HeapBlock<float> block (256);        // malloc
        block.realloc (1024);                      // realloc
        escape (block.get());

        juce::Array<int> array;
        array.add (1);
        escape (array.data());

        auto* aligned = ::operator new (64, std::align_val_t (64));
        escape (aligned);
        ::operator delete (aligned, std::align_val_t (64));
    }

    // One allocation each comes from the unique_ptr, the vector, the block, its realloc, the array
    // and the aligned new. The objects were destroyed at the end of the inner scope, which gives
    // at least five releases. Lower bounds are used because a route may count more than once.
    EXPECT_GE (counter.getAllocations(), 6u);
    EXPECT_GE (counter.getDeallocations(), 5u);
}

TEST (VLAllocationCounter, CountsNothingForOtherThreadsOrWithoutAllocation)
{
    vltest::ScopedAllocationCounter counter;

    std::vector<int> preallocated;
    // Reserving first guarantees that the 16 push_backs below do not reallocate.
    preallocated.reserve (16);
    const auto afterReserve = counter.getAllocations();

    for (int i = 0; i < 16; ++i)
        preallocated.push_back (i);

    EXPECT_EQ (counter.getAllocations(), afterReserve);

    // Allocations of another thread stay with that thread.
    std::atomic<bool> go { false }, done { false };
    std::uint64_t otherThreadCount = 0;
    // Started before whileOtherRuns exists, because starting a thread may itself allocate on this
    // one. It then waits for go, so that its allocations fall within that counter's life.
    std::thread other ([&]
    {
        while (! go.load())
            std::this_thread::yield();

        vltest::ScopedAllocationCounter inner;

        for (int i = 0; i < 100; ++i)
        {
            auto p = std::make_unique<char[]> (1000);
            escape (p.get());
        }

        otherThreadCount = inner.getAllocations();
        done = true;
    });

    {
        vltest::ScopedAllocationCounter whileOtherRuns;
        go = true;

        while (! done.load())
            std::this_thread::yield();

        EXPECT_EQ (whileOtherRuns.getAllocations(), 0u);
    }

    other.join();
    // Read only after the join, so the plain integer needs no atomic.
    EXPECT_EQ (otherThreadCount, 100u);
}
