#pragma once

#include <memory>
#include <mutex>

/** STK keeps one process-wide sample rate and a process-wide list of the
    objects it retunes when that rate changes; neither is thread-safe. Every
    construction and destruction of an STK object, and every change of the
    rate, happens under the one lock here. */
namespace VLStkGuard
{
/** Recursive, so a deleter may run while a rebuild already holds it. */
std::recursive_mutex& getLock() noexcept;

/** Sets STK's process-wide rate under the lock; a rate of 0 or less is ignored. */
void setSampleRate (double sampleRate);

/** Destroys an STK object under the lock. */
struct Deleter
{
    template <typename StkObject>
    void operator() (StkObject* object) const
    {
        const std::scoped_lock lock (getLock());
        delete object;
    }
};

template <typename StkObject>
using Ptr = std::unique_ptr<StkObject, Deleter>;
} // namespace VLStkGuard
