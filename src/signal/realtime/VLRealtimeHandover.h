#pragma once

#include <array>
#include <atomic>
#include <juce_core/juce_core.h>
#include <memory>

/** Hands objects built on one thread (the message thread, reading a preset
    attribute) to the one thread that uses them (the audio thread), without locks
    on the using side and without freeing anything there.

    publish() may run on any thread; it frees objects the user side has given up
    (and a pending one the user side never took). The user side calls current(),
    which adopts the newest published object and parks the one it replaces for
    the next publish() or the destructor to free. */
template <typename Object>
class VLRealtimeHandover
{
public:
    VLRealtimeHandover() = default;

    ~VLRealtimeHandover()
    {
        delete pending.exchange (nullptr);
        freeRetired();
    }

    /** Makes the object the next current one. Never call on the using thread's
        real-time path: it frees memory. */
    void publish (std::unique_ptr<Object> object)
    {
        freeRetired();
        delete pending.exchange (object.release());
    }

    /** Sets the current object directly; only before the using side starts. */
    void setInitial (std::unique_ptr<Object> object) noexcept
    {
        active = std::move (object);
    }

    /** The object to use now; adopts a newly published one. Using side only. */
    Object* current() noexcept
    {
        if (pending.load (std::memory_order_relaxed) != nullptr)
        {
            if (auto* newest = pending.exchange (nullptr))
            {
                retire (active.release());
                active.reset (newest);
                ++adoptions;
            }
        }

        return active.get();
    }

    /** Counts adoptions, so the using side can tell that its object changed. */
    unsigned int getNumAdoptions() const noexcept { return adoptions; }

private:
    static constexpr int retiredCapacity = 8;

    void retire (Object* object) noexcept
    {
        if (object == nullptr)
            return;

        int start1, size1, start2, size2;
        retiredFifo.prepareToWrite (1, start1, size1, start2, size2);

        if (size1 > 0)
        {
            retiredSlots[(size_t) start1] = object;
            retiredFifo.finishedWrite (1);
        }
        else
        {
            // Every adoption follows a publish that emptied the queue, so it
            // never fills; should it, leaking the object beats freeing it here.
            jassertfalse;
        }
    }

    void freeRetired()
    {
        // Two threads may publish at once (a voice rebuild and an attribute
        // change); only one drains, and nobody waits.
        const juce::SpinLock::ScopedTryLockType tryLock (drainLock);

        if (! tryLock.isLocked())
            return;

        int start1, size1, start2, size2;
        retiredFifo.prepareToRead (retiredFifo.getNumReady(), start1, size1, start2, size2);

        for (int i = 0; i < size1; ++i)
            delete retiredSlots[(size_t) (start1 + i)];
        for (int i = 0; i < size2; ++i)
            delete retiredSlots[(size_t) (start2 + i)];

        retiredFifo.finishedRead (size1 + size2);
    }

    std::unique_ptr<Object> active;
    std::atomic<Object*> pending { nullptr };
    juce::AbstractFifo retiredFifo { retiredCapacity };
    std::array<Object*, retiredCapacity> retiredSlots {};
    juce::SpinLock drainLock;
    unsigned int adoptions = 0;

    JUCE_DECLARE_NON_COPYABLE (VLRealtimeHandover)
};
