#pragma once

#include <cstdint>

namespace vltest
{
/** Counts heap allocations and frees made by the calling thread while the object lives.

    Every test executable links a replacement of operator new/delete (all variants) and of
    the C allocation functions (JUCE's containers allocate through malloc and realloc), so
    both routes are seen. Under ASan or TSan the sanitizer's allocation hooks are used
    instead, as the sanitizer must keep its own allocator.

    Typical use: prepare the object under test, then
        vltest::ScopedAllocationCounter counter;
        process (...);
        EXPECT_EQ (counter.getAllocations(), 0u);
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;

    /** Allocations (including reallocations) on this thread since construction. */
    std::uint64_t getAllocations() const noexcept;

    /** Frees of non-null pointers on this thread since construction. */
    std::uint64_t getDeallocations() const noexcept;

private:
    std::uint64_t allocationsAtStart, deallocationsAtStart;
};

/** Called on the allocating thread after each allocation it makes while set for that
    thread, so a watch can record where allocations come from. Allocations the observer
    makes itself are counted but not observed again. */
using AllocationObserver = void (*)();
void setAllocationObserverForThisThread (AllocationObserver observer) noexcept;
} // namespace vltest
