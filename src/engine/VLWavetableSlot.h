#pragma once

#include "engine/VLWavetable.h"

#include <atomic>
#include <memory>

/** Where a sound keeps its current wavetable. A note takes a reference when it
    starts and plays that table to its end, however often the sound loads
    another meanwhile. Replaced and dropped tables go to the release pool, so the
    audio thread's last reference never frees one. */
class VLWavetableSlot
{
public:
    VLWavetableSlot() = default;
    ~VLWavetableSlot();

    /** The current table, or null while none has loaded. Lock-free for readers
        in all but name: the writer holds the slot only to swap two pointers. */
    std::shared_ptr<const VLWavetable> get() const noexcept;

    /** Makes the table current; the previous one is retired. Not on the audio thread. */
    void replace (std::shared_ptr<const VLWavetable> table);

private:
    std::atomic<std::shared_ptr<const VLWavetable>> current;

    VLWavetableSlot (const VLWavetableSlot&) = delete;
    VLWavetableSlot& operator= (const VLWavetableSlot&) = delete;
};
