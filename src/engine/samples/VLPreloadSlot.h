#pragma once

#include "engine/samples/VLZonePreload.h"

/** Where a zone publishes its current preload.

    Publishing swaps a pointer under a spin lock that is held for nothing else, and
    hands the replaced preload to the release pool, so a player that still reads it
    keeps it and never frees it on the audio thread. The audio thread only tries the
    lock: while a publish holds it, the player streams without a preload. */
class VLPreloadSlot
{
public:
    VLPreloadSlot() = default;
    ~VLPreloadSlot();

    /** Makes the preload current (null: none). Not on the audio thread. */
    void publish (VLZonePreload::Ptr preload);

    /** The current preload. Not on the audio thread. */
    VLZonePreload::Ptr get() const;

    /** The current preload without waiting; false when a publish holds the slot right now. */
    bool tryGet (VLZonePreload::Ptr& result) const noexcept;

private:
    mutable juce::SpinLock lock;
    VLZonePreload::Ptr current;

    JUCE_DECLARE_NON_COPYABLE (VLPreloadSlot)
};
