/*
 * Swaps the current preload under the lock; whatever leaves the slot, on replacement or
 * destruction, goes to the release pool.
 */
#include "engine/samples/VLPreloadSlot.h"
#include "signal/realtime/VLReleasePool.h"

VLPreloadSlot::~VLPreloadSlot()
{
    VLReleasePool::getInstance().retire (std::move (current));
}

void VLPreloadSlot::publish (VLZonePreload::Ptr preload)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (current, preload);
    }

    // After the swap this holds the replaced preload, retired once the lock is free.
    VLReleasePool::getInstance().retire (std::move (preload));
}

VLZonePreload::Ptr VLPreloadSlot::get() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return current;
}

bool VLPreloadSlot::tryGet (VLZonePreload::Ptr& result) const noexcept
{
    const juce::SpinLock::ScopedTryLockType tryLock (lock);

    if (! tryLock.isLocked())
        return false;

    // A failed try leaves the result untouched.
    result = current;
    return true;
}
