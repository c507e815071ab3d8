/*
 * Provides the shared STK lock, created on first use, and changes STK's rate while holding it.
 */
#include "effects/timebased/VLStkGuard.h"

#include <stk/Stk.h>

namespace VLStkGuard
{
std::recursive_mutex& getLock() noexcept
{
    static std::recursive_mutex lock;
    return lock;
}

void setSampleRate (double sampleRate)
{
    if (! (sampleRate > 0.0))
        return;

    const std::scoped_lock lock (getLock());
    stk::Stk::setSampleRate (sampleRate);
}
} // namespace VLStkGuard
