/*
 * Counts what one thread does that could hold it up: heap allocations, blocking lock acquisitions
 * and file reads, from the construction of a RealtimeWatch to its stop(). The pthread lock
 * functions and read calls are defined here under their own names, note the call and forward to
 * glibc. Locks of the watched thread and of other threads go into two tables, which the getters
 * join by address. Tables and counters are global, so one watch can run at a time, and it must be
 * made and stopped on the thread it watches. Traces stay raw addresses until stop() or getReport()
 * looks up names.
 */
#include "VLRealtimeWatch.h"
#include "VLAllocationCounter.h"

#include <juce_events/juce_events.h>

#include <link.h>

#include <atomic>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <optional>
#include <vector>
#include <pthread.h>
#include <unistd.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 // Leaves out the interposed functions below, as the sanitizers intercept the same calls
 // themselves.
 #define VL_REALTIME_WATCH_UNDER_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  // A nested condition, since a compiler without __has_feature could not parse the call next to
  // the defined() test.
  #define VL_REALTIME_WATCH_UNDER_SANITIZER 1
 #endif
#endif

namespace
{
constexpr int maxFrames = 28;

struct Trace
{
    void* frames[maxFrames] {};
    int depth = 0;
};

// A lock the watched thread took. Written by the watched thread only.
struct WatchedLock
{
    std::uintptr_t address = 0;
    std::uint64_t acquisitions = 0;
    std::uint64_t waits = 0;
    Trace firstTrace;
};

constexpr int maxWatchedLocks = 256;
WatchedLock watchedLocks[maxWatchedLocks];
// Raised after the new entry is filled, so a reader that loads it with acquire sees whole entries.
std::atomic<int> numWatchedLocks { 0 };
std::atomic<std::uint64_t> untrackedAcquisitions { 0 }; // beyond maxWatchedLocks

// Locks other threads took while the watch ran: open addressing over the lock's address,
// with the kinds of thread that took it.
constexpr int otherTableSize = 1 << 15;
// Bits, not values: a lock taken by both kinds of thread holds 3.
constexpr std::uint8_t takenByWorker = 1, takenByMessageThread = 2;
// Address 0 marks a free slot. During a watch slots are filled but never freed, which lets a
// search stop at the first free one.
std::atomic<std::uintptr_t> otherAddresses[otherTableSize];
std::atomic<std::uint8_t> otherKinds[otherTableSize];
std::atomic<bool> otherTableOverflowed { false };

// Every allocation keeps its trace (up to this many), so tolerated ones can be told apart.
constexpr int maxAllocationTraces = 2048;
Trace allocationTraces[maxAllocationTraces];
int numAllocationTraces = 0;
std::uint64_t instrumentationAllocations = 0; // made by the watch itself, not by the code watched

std::atomic<std::uint64_t> fileReads { 0 };

std::atomic<int> watching { 0 };
// Constant initialisation matters here: the lock and allocation hooks read these, and no
// initialiser may have to run inside them.
constinit thread_local bool isWatchedThread = false;
// Set while the watch does its own work, so that locks taken by that work are neither recorded nor
// lead back into it.
constinit thread_local bool insideInstrumentation = false;

// backtrace() may allocate, so what it allocates is counted apart and taken off the total later.
void capture (Trace& trace)
{
    const vltest::ScopedAllocationCounter ownAllocations;
    trace.depth = backtrace (trace.frames, maxFrames);
    instrumentationAllocations += ownAllocations.getAllocations();
}

void recordAllocation()
{
    if (isWatchedThread && numAllocationTraces < maxAllocationTraces)
        capture (allocationTraces[numAllocationTraces++]);
}

std::size_t slotFor (std::uintptr_t address) noexcept
{
    // The first shift drops bits that alignment usually leaves at zero. The product's top 64 - 49
    // = 15 bits give 0 to 32767, just the table's range, so a new otherTableSize needs a new shift
    // as well.
    return (std::size_t) ((address >> 3) * 0x9E3779B97F4A7C15ull >> 49) & (otherTableSize - 1);
}

void recordOtherThread (std::uintptr_t address)
{
    // Not isThisTheMessageThread(): JUCE 7 guards that with a mutex, whose waits would be the watch's own.
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    const auto kind = manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId()
                        ? takenByMessageThread : takenByWorker;

    for (std::size_t probe = 0, slot = slotFor (address); probe < otherTableSize; ++probe, slot = (slot + 1) & (otherTableSize - 1))
    {
        auto current = otherAddresses[slot].load (std::memory_order_acquire);

        // When the exchange fails, current receives the address that another thread has just put
        // there. If that is the same lock, the next test still accepts the slot; if not, the probe
        // moves on.
        if (current == 0 && otherAddresses[slot].compare_exchange_strong (current, address, std::memory_order_acq_rel))
            current = address;

        if (current == address)
        {
            otherKinds[slot].fetch_or (kind, std::memory_order_release);
            return;
        }
    }

    otherTableOverflowed = true;
}

std::uint8_t otherKindsOf (std::uintptr_t address)
{
    for (std::size_t probe = 0, slot = slotFor (address); probe < otherTableSize; ++probe, slot = (slot + 1) & (otherTableSize - 1))
    {
        const auto current = otherAddresses[slot].load (std::memory_order_acquire);

        if (current == address)
            return otherKinds[slot].load (std::memory_order_acquire);

        // recordOtherThread() would have used this free slot, so the address was not recorded.
        if (current == 0)
            return 0;
    }

    return 0;
}

WatchedLock* findOrAddWatchedLock (std::uintptr_t address)
{
    const auto count = numWatchedLocks.load (std::memory_order_relaxed);

    for (int i = 0; i < count; ++i)
        if (watchedLocks[i].address == address)
            return &watchedLocks[i];

    if (count == maxWatchedLocks)
        return nullptr;

    auto& added = watchedLocks[count];
    added = {};
    added.address = address;
    capture (added.firstTrace);
    numWatchedLocks.store (count + 1, std::memory_order_release);
    return &added;
}

/** Another thread's unlock during the watch: it held the lock, maybe since before. */
void noteRelease (void* lock)
{
    if (insideInstrumentation || isWatchedThread || watching.load (std::memory_order_relaxed) == 0)
        return;

    insideInstrumentation = true;
    // Catches locks that noteBlockingAcquisition() did not see taken: those held since before the
    // watch, and those got by a trylock, which is not interposed.
    recordOtherThread (reinterpret_cast<std::uintptr_t> (lock));
    insideInstrumentation = false;
}

/** Records the acquisition; returns true when the lock was already taken (by a try). */
template <typename TryLock>
bool noteBlockingAcquisition (void* lock, TryLock&& tryLock)
{
    if (insideInstrumentation || watching.load (std::memory_order_relaxed) == 0)
        return false;

    insideInstrumentation = true;
    const auto address = reinterpret_cast<std::uintptr_t> (lock);
    bool acquired = false;

    if (isWatchedThread)
    {
        // The record, and with it the stack trace, comes before the try, so that the lock is not
        // held during that work.
        auto* record = findOrAddWatchedLock (address);
        // The try tells a free lock from a held one. Success counts an acquisition; failure counts
        // a wait as well, and the caller then blocks for the lock. Five acquisitions, one of which
        // met a held lock, give 5 and 1.
        acquired = tryLock();

        if (record != nullptr)
        {
            ++record->acquisitions;
            record->waits += acquired ? 0 : 1;
        }
        else
        {
            // With all 256 records in use the lock gets none of its own, so the acquisition goes
            // into a common count.
            ++untrackedAcquisitions;
        }
    }
    else
    {
        recordOtherThread (address);
    }

    insideInstrumentation = false;
    return acquired;
}

// "function at file:line" for each frame of each trace (and the functions inlined there,
// each on a line of its own), from one addr2line run per binary for all the traces.
// Runs only when a report is asked for, never on the watched thread.
std::vector<juce::StringArray> symbolise (const std::vector<const Trace*>& traces)
{
    struct Frame
    {
        juce::String binary, offset, fallback;
        juce::StringArray lines;
    };

    std::vector<std::vector<Frame>> frames (traces.size());
    juce::StringArray binaries;

    for (size_t t = 0; t < traces.size(); ++t)
    {
        frames[t].resize ((size_t) traces[t]->depth);

        for (int i = 0; i < traces[t]->depth; ++i)
        {
            auto& frame = frames[t][(size_t) i];
            Dl_info info {};
            const auto address = reinterpret_cast<std::uintptr_t> (traces[t]->frames[i]) - 1; // the call, not the return
            frame.fallback = "0x" + juce::String::toHexString ((juce::pointer_sized_int) address);

            if (dladdr (traces[t]->frames[i], &info) != 0 && info.dli_fname != nullptr)
            {
                frame.binary = info.dli_fname;
                // addr2line is given an offset into the binary, not an address in this process:
                // with the binary loaded at 0x7f0000000000, the return address 0x7f0000001235
                // gives 0x1234.
                frame.offset = "0x" + juce::String::toHexString ((juce::pointer_sized_int) (address - reinterpret_cast<std::uintptr_t> (info.dli_fbase)));
                binaries.addIfNotAlreadyThere (frame.binary);

                if (info.dli_sname != nullptr)
                {
                    int status = 0;
                    char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
                    // Plain C names do not demangle and stay as they are. The buffer comes from
                    // malloc, hence std::free(), which accepts null.
                    frame.fallback = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
                    std::free (demangled);
                }
            }
        }
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory().getFullPathName() + "/";

    for (const auto& binary : binaries)
    {
        juce::StringArray command { "addr2line", "-f", "-C", "-i", "-p", "-e", binary };
        // Keeps the frames in the order of the offsets on the command line, since the output is
        // matched by position. The pointers stay valid because frames no longer grows.
        std::vector<Frame*> asked;

        for (auto& trace : frames)
            for (auto& frame : trace)
                if (frame.binary == binary)
                {
                    command.add (frame.offset);
                    asked.push_back (&frame);
                }

        juce::ChildProcess addr2line;

        if (! addr2line.start (command, juce::ChildProcess::wantStdOut))
            continue;

        int index = -1;

        for (const auto& line : juce::StringArray::fromLines (addr2line.readAllProcessOutput()))
        {
            if (line.trim().isEmpty())
                continue;

            // One offset can give several lines, as the functions it was inlined into follow the
            // first. The lines "a", " (inlined by) b" and "c" belong to frames 0, 0 and 1.
            if (! line.startsWith (" (inlined by)"))
                ++index;

            if (index >= 0 && index < (int) asked.size())
                asked[(size_t) index]->lines.add (line.trim().replace (cwd, ""));
        }
    }

    std::vector<juce::StringArray> result (traces.size());

    for (size_t t = 0; t < traces.size(); ++t)
    {
        for (const auto& frame : frames[t])
        {
            const auto tag = frame.binary.isNotEmpty() ? "  [" + juce::File (frame.binary).getFileName() + "]" : juce::String();

            if (frame.lines.isEmpty() || frame.lines[0].startsWith ("??"))
                result[t].add (frame.fallback + tag);
            else
                for (const auto& line : frame.lines)
                    result[t].add ((line.length() > 240 ? line.substring (0, 240) + "..." : line) + tag);
        }
    }

    return result;
}

// The demangled name of the function whose code holds the address, or empty when the
// address lies in no symbol the dynamic linker knows (internal functions).
juce::String functionAt (void* returnAddress)
{
    // A call at the very end of a function returns to the byte after it, so one byte back keeps
    // the lookup inside the caller.
    const auto address = reinterpret_cast<std::uintptr_t> (returnAddress) - 1;
    Dl_info info {};
    void* symbolEntry = nullptr;

    if (dladdr1 (reinterpret_cast<void*> (address), &info, &symbolEntry, RTLD_DL_SYMENT) == 0
        || info.dli_sname == nullptr || symbolEntry == nullptr)
        return {};

    const auto* symbol = static_cast<const ElfW (Sym)*> (symbolEntry);

    const auto start = reinterpret_cast<std::uintptr_t> (info.dli_saddr);

    // With a start of 0x1000 and a size of 0x40, 0x103f belongs to the function and 0x1040 does
    // not.
    if (address < start || address >= start + symbol->st_size)
        return {};

    int status = 0;
    char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
    juce::String name (status == 0 && demangled != nullptr ? demangled : info.dli_sname);
    std::free (demangled);
    return name;
}

bool isAllocatorEntry (const juce::String& function)
{
    for (const auto* name : { "malloc", "calloc", "realloc", "memalign", "aligned_alloc", "posix_memalign" })
        if (function == name)
            return true;

    // Plain C symbols carry no parameter list, so the names above must match whole. Demangled
    // operators do, as in "operator new(unsigned long)", so a prefix finds them, the array form
    // too.
    return function.startsWith ("operator new");
}

// Storage that JUCE containers allocate is charged to the code using the container, so
// isTolerated() passes over these frames.
bool isContainerStorage (const juce::String& function)
{
    return function.startsWith ("juce::HeapBlock") || function.startsWith ("juce::ArrayBase")
        || function.startsWith ("juce::Array<");
}

/** Whether the allocation was asked for by a tolerated function itself: the first frame
    past the allocator and any container storage code lies in it. Allocations made by
    our code called back from inside such a function are not tolerated. */
bool isTolerated (const Trace& trace, const juce::StringArray& toleratedFunctions)
{
    if (toleratedFunctions.isEmpty())
        return false;

    int frame = 0;

    // The innermost frames belong to the watch. If no allocator entry turns up, frame reaches the
    // depth, the loop below does not run and the allocation is not tolerated.
    while (frame < trace.depth && ! isAllocatorEntry (functionAt (trace.frames[frame])))
        ++frame;

    for (++frame; frame < trace.depth; ++frame)
    {
        const auto function = functionAt (trace.frames[frame]);

        if (isContainerStorage (function))
            continue;

        // A prefix match lets a tolerated name leave out its parameter list. This frame alone
        // decides: for malloc, juce::HeapBlock, f, g the answer depends on f, even when g is
        // tolerated.
        for (const auto& tolerated : toleratedFunctions)
            if (function.startsWith (tolerated))
                return true;

        return false;
    }

    return false;
}

// Frames of the watch and of the interposed calls, left out of reports.
bool isInstrumentationFrame (const juce::String& frame)
{
    for (const auto* name : { "capture", "recordAllocation", "findOrAddWatchedLock", "noteBlockingAcquisition",
                              "noteAllocation", "countedMalloc", "countedAlignedMalloc", "newOrThrow", "operator new",
                              "malloc", "calloc", "realloc", "memalign", "pthread_mutex_lock", "pthread_rwlock_" })
        if (frame.startsWith (name) || frame.contains ("::" + juce::String (name)) || frame.contains (" " + juce::String (name))
             || frame.contains ("VLRealtimeWatch.cpp") || frame.contains ("VLAllocationCounter.cpp"))
            return true;

    return false;
}

// Each trace as indented lines, the watch's own frames left out.
std::vector<juce::String> describe (const std::vector<const Trace*>& traces)
{
    std::vector<juce::String> texts;

    for (const auto& frames : symbolise (traces))
    {
        juce::String text;
        bool leading = true;

        for (const auto& frame : frames)
        {
            // Only the run of such frames at the top is dropped; a matching name further down
            // stays in the text.
            if (leading && isInstrumentationFrame (frame))
                continue;

            leading = false;
            text << "      " << frame << "\n";
        }

        texts.push_back (text);
    }

    return texts;
}
} // namespace

#if ! VL_REALTIME_WATCH_UNDER_SANITIZER

// glibc's own entry points, which the interposed calls forward to. glibc 2.34 and
// later keep them only as versioned compatibility symbols, bound here by version.
__asm__ (".symver glibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
// GLIBC_2.2.5 is the base symbol version of glibc on x86-64, so these bindings are tied to that
// platform.
__asm__ (".symver glibcMutexUnlock, __pthread_mutex_unlock@GLIBC_2.2.5");
__asm__ (".symver glibcRwlockRdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver glibcRwlockWrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");
__asm__ (".symver glibcRwlockUnlock, __pthread_rwlock_unlock@GLIBC_2.2.5");

extern "C"
{
int glibcMutexLock (pthread_mutex_t*);
int glibcMutexUnlock (pthread_mutex_t*);
int glibcRwlockRdlock (pthread_rwlock_t*);
int glibcRwlockWrlock (pthread_rwlock_t*);
int glibcRwlockUnlock (pthread_rwlock_t*);

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // A successful try already holds the mutex, so the function must return here: locking again
    // would deadlock on an ordinary mutex.
    if (noteBlockingAcquisition (mutex, [mutex] { return pthread_mutex_trylock (mutex) == 0; }))
        return 0;

    return glibcMutexLock (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    // A try for reading succeeds while other readers hold the lock, so sharing it with them does
    // not count as a wait.
    if (noteBlockingAcquisition (lock, [lock] { return pthread_rwlock_tryrdlock (lock) == 0; }))
        return 0;

    return glibcRwlockRdlock (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    if (noteBlockingAcquisition (lock, [lock] { return pthread_rwlock_trywrlock (lock) == 0; }))
        return 0;

    return glibcRwlockWrlock (lock);
}

// Reads on the watched thread: the disk can keep it waiting as long as any lock.
ssize_t __read (int, void*, size_t);
// glibc's internal names for the same calls; going through read() itself would lead back to the
// versions below.
ssize_t __pread64 (int, void*, size_t, off_t);

ssize_t read (int descriptor, void* buffer, size_t count)
{
    // Counts calls, not bytes, on whatever kind of descriptor, and before the result is known.
    if (isWatchedThread && watching.load (std::memory_order_relaxed) != 0)
        ++fileReads;

    return __read (descriptor, buffer, count);
}

ssize_t pread64 (int descriptor, void* buffer, size_t count, off_t offset)
{
    if (isWatchedThread && watching.load (std::memory_order_relaxed) != 0)
        ++fileReads;

    return __pread64 (descriptor, buffer, count, offset);
}

ssize_t pread (int descriptor, void* buffer, size_t count, off_t offset)
{
    return pread64 (descriptor, buffer, count, offset);
}

int pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    // Noted before the lock is let go, so the entry is in place by the time another thread can
    // take it.
    noteRelease (mutex);
    return glibcMutexUnlock (mutex);
}

int pthread_rwlock_unlock (pthread_rwlock_t* lock)
{
    noteRelease (lock);
    return glibcRwlockUnlock (lock);
}
}

#endif

namespace vltest
{
namespace
{
std::optional<ScopedAllocationCounter> watchedAllocations;
}

bool RealtimeWatch::canSeeEverything() noexcept
{
   #if VL_REALTIME_WATCH_UNDER_SANITIZER
    return false;
   #else
    return true;
   #endif
}

RealtimeWatch::RealtimeWatch (juce::StringArray toleratedAllocatingFunctions)
    : toleratedFunctions (std::move (toleratedAllocatingFunctions))
{
    jassert (watching.load() == 0);

    // The first backtrace loads the unwinder, which allocates and locks: do it now.
    Trace warmUp;
    warmUp.depth = backtrace (warmUp.frames, maxFrames);

    numWatchedLocks = 0;
    untrackedAcquisitions = 0;
    fileReads = 0;
    otherTableOverflowed = false;
    numAllocationTraces = 0;
    instrumentationAllocations = 0;

    for (int i = 0; i < otherTableSize; ++i)
    {
        otherAddresses[i].store (0, std::memory_order_relaxed);
        otherKinds[i].store (0, std::memory_order_relaxed);
    }

    isWatchedThread = true;
    watchedAllocations.emplace();

   #if ! VL_REALTIME_WATCH_UNDER_SANITIZER
    setAllocationObserverForThisThread (&recordAllocation);
   #endif

    // Switched on last: until now the interposed lock calls have passed straight through, so no
    // lock taken by this setup is recorded.
    watching.store (1, std::memory_order_release);
}

RealtimeWatch::~RealtimeWatch()
{
    stop();
}

void RealtimeWatch::stop()
{
    // May be called more than once: the destructor calls it again after an explicit stop().
    if (! running)
        return;

    watching.store (0, std::memory_order_release);
    // Read before anything below allocates, since the name lookups in isTolerated() build strings
    // on this thread.
    const auto allocations = watchedAllocations->getAllocations() - instrumentationAllocations;
    setAllocationObserverForThisThread (nullptr);
    watchedAllocations.reset();
    isWatchedThread = false;
    running = false;

    // Allocations beyond the kept traces cannot be told apart and count against the code.
    for (int i = 0; i < numAllocationTraces; ++i)
    {
        if (isTolerated (allocationTraces[i], toleratedFunctions))
            ++toleratedAllocations;
        else if (untoleratedTraces.size() < 4)
            untoleratedTraces.push_back (i);
    }

    // The lesser of the two is taken off so that the unsigned result cannot wrap. With 2100
    // allocations, 2048 traces and 2000 of them tolerated, 100 remain, among them the 52 without a
    // trace.
    untoleratedAllocations = allocations - juce::jmin (allocations, toleratedAllocations);
}

std::uint64_t RealtimeWatch::getAllocations() const noexcept
{
    // While the watch runs, tolerated allocations are still in this figure, as stop() is what
    // tells them apart.
    return running ? watchedAllocations->getAllocations() - instrumentationAllocations : untoleratedAllocations;
}

std::uint64_t RealtimeWatch::getToleratedAllocations() const noexcept
{
    return toleratedAllocations;
}

std::uint64_t RealtimeWatch::getLockAcquisitions() const noexcept
{
    std::uint64_t total = untrackedAcquisitions.load();

    for (int i = 0; i < numWatchedLocks.load (std::memory_order_acquire); ++i)
        total += watchedLocks[i].acquisitions;

    return total;
}

std::uint64_t RealtimeWatch::getWaits() const noexcept
{
    std::uint64_t total = 0;

    for (int i = 0; i < numWatchedLocks.load (std::memory_order_acquire); ++i)
        total += watchedLocks[i].waits;

    return total;
}

std::uint64_t RealtimeWatch::getFileReads() const noexcept
{
    return fileReads.load();
}

std::uint64_t RealtimeWatch::getWorkerSharedAcquisitions() const noexcept
{
    std::uint64_t total = 0;

    // Joins the two tables by address. If the watched thread took lock A 10 times and B 4 times, a
    // worker also took A and only the message thread took B, the result is 10.
    for (int i = 0; i < numWatchedLocks.load (std::memory_order_acquire); ++i)
        if ((otherKindsOf (watchedLocks[i].address) & takenByWorker) != 0)
            total += watchedLocks[i].acquisitions;

    return total;
}

// Meant for use after stop(), which picks the allocation traces shown here; before that no
// allocation sites are listed.
juce::String RealtimeWatch::getReport() const
{
    juce::String text;
    text << "Allocations on the watched thread: " << (juce::int64) getAllocations();

    if (! toleratedFunctions.isEmpty())
        text << ", and " << (juce::int64) toleratedAllocations << " tolerated (made by "
             << toleratedFunctions.joinIntoString (", ") << ")";

    text << "\n";

    // All traces are symbolised together: one addr2line run per binary.
    std::vector<const Trace*> traces;

    for (auto index : untoleratedTraces)
        traces.push_back (&allocationTraces[index]);

    const auto numLocks = canSeeEverything() ? numWatchedLocks.load (std::memory_order_acquire) : 0;

    for (int i = 0; i < numLocks; ++i)
        traces.push_back (&watchedLocks[i].firstTrace);

    const auto texts = describe (traces);

    for (size_t i = 0; i < untoleratedTraces.size(); ++i)
        text << "    allocation " << (int) (i + 1) << " made at:\n" << texts[i];

    if (! canSeeEverything())
        return text << "Locks are not watched in sanitizer builds.\n";

    text << "Blocking lock acquisitions on the watched thread: " << (juce::int64) getLockAcquisitions()
         << ", of which waited: " << (juce::int64) getWaits()
         << ", of locks a worker also took: " << (juce::int64) getWorkerSharedAcquisitions() << "\n";

    text << "Reads from files or devices on the watched thread: " << (juce::int64) getFileReads() << "\n";

    if (otherTableOverflowed)
        text << "    (too many locks on other threads to follow them all)\n";

    for (int i = 0; i < numLocks; ++i)
    {
        const auto& lock = watchedLocks[i];
        const auto kinds = otherKindsOf (lock.address);
        const auto sharers = juce::String ((kinds & takenByWorker) != 0 ? "a worker thread" : "")
                           + ((kinds & takenByWorker) != 0 && (kinds & takenByMessageThread) != 0 ? " and " : "")
                           + ((kinds & takenByMessageThread) != 0 ? "the message thread" : "");

        // Lock texts follow those of the allocations: with 2 allocation traces, lock 0 has
        // texts[2].
        text << "    lock 0x" << juce::String::toHexString ((juce::pointer_sized_int) lock.address) << ": "
             << (juce::int64) lock.acquisitions << " acquisitions, " << (juce::int64) lock.waits << " waited, also taken by "
             << (sharers.isEmpty() ? juce::String ("no other thread") : sharers) << "; first taken at:\n"
             << texts[untoleratedTraces.size() + (size_t) i];
    }

    return text;
}
} // namespace vltest
