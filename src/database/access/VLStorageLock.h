#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The database's storage lock: re-entrant like juce::CriticalSection, and able to hand
    itself over. A batch of writes holds it for a chunk at a time; between chunks it lets
    the threads that are waiting at that moment (the message thread above all) run their
    operation before it takes the lock again, instead of winning it back at once. */
class VLStorageLock
{
public:
    using ScopedLockType = juce::GenericScopedLock<VLStorageLock>;

    void enter() const noexcept
    {
        ++waiting;
        lock.enter();
        --waiting;
        ++depth;
    }

    bool tryEnter() const noexcept
    {
        if (! lock.tryEnter())
            return false;

        ++depth;
        return true;
    }

    void exit() const noexcept
    {
        --depth;
        lock.exit();
    }

    /** Whether another thread is waiting to take it. */
    bool hasWaiters() const noexcept { return waiting.load() > 0; }

    /** Called by the holder: releases the lock, waits (at most maxWaitMs) until every thread
        that was waiting has had its turn, and takes it again. A holder that holds it more
        than once (an operation that runs a batch inside it) keeps it. */
    void handOver (int maxWaitMs) const noexcept
    {
        if (depth != 1)
            return;

        depth = 0;
        lock.exit();

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) maxWaitMs;

        while (waiting.load() > 0 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::yield();

        lock.enter();
        depth = 1;
    }

private:
    juce::CriticalSection lock;
    mutable std::atomic<int> waiting { 0 };
    mutable int depth = 0; // how often the holder holds it; only the holder touches it
};
