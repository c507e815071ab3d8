#pragma once

#include "signal/realtime/VLReleasePool.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

/** Where a sound keeps an immutable object that notes share (its wavetable, its
    harmonic snapshot). A note takes a reference when it starts and keeps using that
    object to its end, however often the sound loads another meanwhile.

    Readers (the audio thread) never lock, wait or allocate: they announce
    themselves, read the current holder and copy its reference. A writer swaps in a
    new holder, waits until no reader is between those two steps, and frees the old
    holder. The replaced object itself goes to the release pool, so the last
    reference a note drops on the audio thread never frees it there. */
template <typename Object>
class VLSharedSlot
{
public:
    /** With freeOnMessageThread, replaced objects are only freed on the message thread
        (for objects that listen to value trees). */
    explicit VLSharedSlot (bool freeOnMessageThread = false) : freeOnlyOnMessageThread (freeOnMessageThread) {}

    ~VLSharedSlot()
    {
        // A sound may die on the audio thread when its last note lets go of it.
        if (auto* holder = current.exchange (nullptr))
        {
            retire (std::move (holder->object));
            delete holder;
        }
    }

    /** The current object, or null. Any thread, allocation-free. */
    std::shared_ptr<const Object> get() const noexcept
    {
        readers.fetch_add (1);
        const auto* holder = current.load();
        auto object = holder != nullptr ? holder->object : nullptr;
        readers.fetch_sub (1);
        return object;
    }

    /** Makes the object (null: none) current. Not on the audio thread. */
    void replace (std::shared_ptr<const Object> object)
    {
        const std::lock_guard<std::mutex> writing (writerLock);
        auto* previous = current.exchange (object != nullptr ? new Holder { std::move (object) } : nullptr);

        if (previous == nullptr)
            return;

        // A reader that read the previous holder has copied its reference once it leaves.
        while (readers.load() != 0)
            std::this_thread::yield();

        retire (std::move (previous->object));
        delete previous;
    }

private:
    void retire (std::shared_ptr<const Object> object)
    {
        if (freeOnlyOnMessageThread)
            VLReleasePool::getInstance().retireToMessageThread (std::move (object));
        else
            VLReleasePool::getInstance().retire (std::move (object));
    }

    struct Holder
    {
        std::shared_ptr<const Object> object;
    };

    std::atomic<Holder*> current { nullptr };
    mutable std::atomic<int> readers { 0 };
    std::mutex writerLock;
    const bool freeOnlyOnMessageThread;

    VLSharedSlot (const VLSharedSlot&) = delete;
    VLSharedSlot& operator= (const VLSharedSlot&) = delete;
};
