#include "engine/VLWavetableSlot.h"

#include "engine/VLReleasePool.h"

VLWavetableSlot::~VLWavetableSlot()
{
    // A sound may die on the audio thread when its last note lets go of it.
    VLReleasePool::getInstance().retire (current.exchange (nullptr));
}

std::shared_ptr<const VLWavetable> VLWavetableSlot::get() const noexcept
{
    return current.load (std::memory_order_acquire);
}

void VLWavetableSlot::replace (std::shared_ptr<const VLWavetable> table)
{
    VLReleasePool::getInstance().retire (current.exchange (std::move (table), std::memory_order_acq_rel));
}
