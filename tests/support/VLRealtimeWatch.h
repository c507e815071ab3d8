#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vltest
{
/** Watches the calling thread as an audio thread while the object lives: counts its
    heap allocations and its blocking lock acquisitions, and tells apart locks that a
    worker thread (any thread but the message thread and the watched one) also took or
    released during the watch, which the audio thread could end up waiting on.

    Locks are seen by interposing pthread_mutex_lock and the blocking rwlock calls in
    the test executable, so every JUCE CriticalSection, std::mutex and glibc user is
    covered; try-locks are never counted. The first sight of each lock and every
    allocation keep a backtrace; getReport() prints them with functions and lines.

    Under a sanitizer the lock interposition and the allocation traces are left out (the
    sanitizer keeps its own interceptors and allocator hooks): allocations are counted,
    but none is tolerated, and locks are not seen. canSeeEverything() tells.

    Only one watch may be alive at a time, on one thread. */
class RealtimeWatch
{
public:
    /** Allocations that one of the tolerated functions (demangled names it begins
        with, like "juce::MPEInstrument::") asks for itself are counted apart: for
        library code that cannot be kept from allocating. Allocations made by code it
        calls back are not tolerated. */
    explicit RealtimeWatch (juce::StringArray toleratedAllocatingFunctions = {});
    ~RealtimeWatch();

    /** Ends the watch on the watched thread; the counts stay readable from any thread. */
    void stop();

    /** Allocations that were not tolerated (while running: all of them). */
    std::uint64_t getAllocations() const noexcept;
    std::uint64_t getToleratedAllocations() const noexcept;

    /** Every blocking acquisition on the watched thread. */
    std::uint64_t getLockAcquisitions() const noexcept;

    /** Acquisitions that found the lock held by another thread and had to wait. */
    std::uint64_t getWaits() const noexcept;

    /** Acquisitions of locks that a worker thread also took while the watch ran. */
    std::uint64_t getWorkerSharedAcquisitions() const noexcept;

    /** read() and pread() calls of the watched thread (files, devices, pipes). */
    std::uint64_t getFileReads() const noexcept;

    /** Each lock the watched thread took (how often, who else took it, where it was
        first taken) and where the first allocations were made. */
    juce::String getReport() const;

    /** False in sanitizer builds, which count allocations only. */
    static bool canSeeEverything() noexcept;

private:
    juce::StringArray toleratedFunctions;
    bool running = true;
    std::uint64_t untoleratedAllocations = 0, toleratedAllocations = 0;
    std::vector<int> untoleratedTraces; // indices of the first traces to report
};
} // namespace vltest
