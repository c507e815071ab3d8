#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vltest
{
/** Holds a lock on a thread of its own from construction until release() (or
    destruction), so a test can show that code which must never wait for that lock
    goes on without it. */
class LockHeldElsewhere
{
public:
    /** Any JUCE lock: a juce::CriticalSection, a juce::SpinLock... */
    template <typename Lock>
    explicit LockHeldElsewhere (const Lock& lock)
        : holder ([this, &lock]
          {
              const juce::GenericScopedLock<Lock> sl (lock);
              std::unique_lock<std::mutex> guard (m);
              held = true;
              cv.notify_all();
              cv.wait (guard, [this] { return released; });
          })
    {
        std::unique_lock<std::mutex> guard (m);
        cv.wait (guard, [this] { return held; });
    }

    ~LockHeldElsewhere()    { release(); }

    /** Lets go of the lock and waits until the holding thread has ended. */
    void release()
    {
        {
            const std::lock_guard<std::mutex> guard (m);
            released = true;
        }

        cv.notify_all();

        if (holder.joinable())
            holder.join();
    }

private:
    std::mutex m;
    std::condition_variable cv;
    bool held = false, released = false;
    std::thread holder;

    JUCE_DECLARE_NON_COPYABLE (LockHeldElsewhere)
};
} // namespace vltest
