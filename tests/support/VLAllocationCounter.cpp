/*
 * Counts heap allocations and deallocations per thread, so that a test can tell how many a stretch
 * of code made. A ScopedAllocationCounter remembers the thread's totals when it is built and
 * reports the difference since then. The totals are fed in one of two ways, chosen at compile
 * time: hooks when a sanitizer owns the heap, otherwise replacements for malloc, free, operator
 * new and their relatives that count and forward to glibc. An optional observer per thread is
 * called at each counted allocation.
 */
#include "VLAllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Plain thread-locals with constant initialisation: touching them never allocates.
constinit thread_local std::uint64_t threadAllocations = 0;
constinit thread_local std::uint64_t threadDeallocations = 0;

// Called on the allocating thread in the middle of the allocation; null means that nobody is
// watching.
constinit thread_local vltest::AllocationObserver threadObserver = nullptr;
constinit thread_local bool insideObserver = false;

inline void noteAllocation() noexcept
{
    ++threadAllocations;

    // The flag stops recursion: an allocation made by the observer itself is still counted but
    // does not call it again.
    if (threadObserver != nullptr && ! insideObserver)
    {
        insideObserver = true;
        threadObserver();
        insideObserver = false;
    }
}

inline void noteDeallocation() noexcept { ++threadDeallocations; }
} // namespace

namespace vltest
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : allocationsAtStart (threadAllocations),
      deallocationsAtStart (threadDeallocations)
{
}

// Must be read on the thread that built the counter, since both numbers are that thread's own.
// Counters can be nested because the totals are not reset: a start of 1000 and a total of 1003
// give 3.
std::uint64_t ScopedAllocationCounter::getAllocations() const noexcept
{
    return threadAllocations - allocationsAtStart;
}

// Memory freed on another thread counts there and not here, whichever thread allocated it.
std::uint64_t ScopedAllocationCounter::getDeallocations() const noexcept
{
    return threadDeallocations - deallocationsAtStart;
}

void setAllocationObserverForThisThread (AllocationObserver observer) noexcept
{
    threadObserver = observer;
}
} // namespace vltest

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VL_ALLOCATION_COUNTER_USES_SANITIZER_HOOKS 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define VL_ALLOCATION_COUNTER_USES_SANITIZER_HOOKS 1
 #endif
#endif

#if VL_ALLOCATION_COUNTER_USES_SANITIZER_HOOKS

// The sanitizers own malloc and operator new; they report every user allocation
// to these hooks, whichever route it took.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
void mallocHook (const volatile void*, std::size_t) { noteAllocation(); }
// Freeing null releases nothing, so it is left out, as in countedFree.
void freeHook (const volatile void* p)               { if (p != nullptr) noteDeallocation(); }

// A variable only so that its initialiser runs at start-up, before main; allocations made earlier
// are not counted.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook);
} // namespace

#else

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
// Calling these instead of malloc and free keeps the replacements from calling themselves.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Counts before it forwards, so a request that fails is counted as well.
void* countedMalloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* countedAlignedMalloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void countedFree (void* p) noexcept
{
    if (p != nullptr)
        noteDeallocation();

    __libc_free (p);
}

// A size of 0 becomes 1 because operator new must return a pointer that is not null even then. It
// uses countedMalloc directly and not the malloc below, so one new counts once.
void* newOrThrow (std::size_t size)
{
    if (auto* p = countedMalloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* alignedNewOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = countedAlignedMalloc (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* malloc (std::size_t size) noexcept { return countedMalloc (size); }
void free (void* p) noexcept { countedFree (p); }

// Counted as one allocation whatever the count; glibc does the multiplication and its overflow
// check.
void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    // Resizing to 0 frees the block in glibc. Any other call counts as one allocation, even when
    // the block grows in place, and the release of an old block is not counted.
    if (p != nullptr && size == 0)
        noteDeallocation();
    else
        noteAllocation();

    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept { return countedAlignedMalloc (alignment, size); }
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { return countedAlignedMalloc (alignment, size); }

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // Accepts powers of two no smaller than a pointer: 24 & 23 leaves 16 and is refused, 32 & 31
    // leaves 0. A refused request returns before it is counted.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* p = countedAlignedMalloc (alignment, size);

    // The error is the return value, and `*result` is written only on success.
    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}
}

void* operator new (std::size_t size) { return newOrThrow (size); }
void* operator new[] (std::size_t size) { return newOrThrow (size); }
// The nothrow forms pass null on to the caller instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return alignedNewOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return alignedNewOrThrow (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAlignedMalloc (static_cast<std::size_t> (a), size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAlignedMalloc (static_cast<std::size_t> (a), size == 0 ? 1 : size); }

// The delete forms ignore size and alignment, because glibc's free takes blocks from both malloc
// and memalign. They are replaced together with the new forms so that the two counts stay
// comparable.
void operator delete (void* p) noexcept { countedFree (p); }
void operator delete[] (void* p) noexcept { countedFree (p); }
void operator delete (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { countedFree (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { countedFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { countedFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { countedFree (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree (p); }

#endif
