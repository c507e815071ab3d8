#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

/** Keeps shared objects that were replaced while the audio thread may still
    hold them (wavetables, oscillators), so that the audio thread's release is
    never the last one and never frees memory there. Objects are freed by
    purge() once the pool holds the only reference; purge may be called from any
    thread except the audio thread.

    A retire frees its own object at once when nobody else holds it, and keeps it
    otherwise. It then purges while the pool keeps only a few objects, or once the
    kept ones have grown by half since the last purge: a burst of retires (every
    zone of a preset being replaced, every preload of the next one) then walks the
    kept objects a few times in all, not once per retire. Owners that let go of many
    retired objects at once purge themselves. */
class VLReleasePool
{
public:
    static VLReleasePool& getInstance();

    /** Takes a reference to the object and frees it once nobody else uses it. */
    void retire (std::shared_ptr<const void> object);

    /** Like retire(), for objects whose destructor must run on the message thread
        (value-tree listeners): only a purge on the message thread frees them. */
    void retireToMessageThread (std::shared_ptr<const void> object);

    /** The same for JUCE's reference-counted objects that a player may still hold
        (zones, oscillator sounds). Their destructors touch value trees and async
        updaters, so they are only ever freed by a purge on the message thread. */
    void retire (juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> object);

    /** Frees every retired object that only the pool still holds (reference-counted
        ones only when called on the message thread). */
    void purge();

    int getNumRetired() const;

private:
    VLReleasePool() = default;
    ~VLReleasePool();

    /** One kept object: either kind of reference, and where it may be freed. */
    struct Retired
    {
        std::shared_ptr<const void> shared;
        juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> counted;
        bool onlyOnMessageThread = false;

        bool isHeldElsewhere() const noexcept
        {
            return shared != nullptr ? shared.use_count() > 1 : counted->getReferenceCount() > 1;
        }

        bool mustStay (bool onMessageThread) const noexcept
        {
            return isHeldElsewhere() || (onlyOnMessageThread && ! onMessageThread);
        }
    };

    /** Purging walks every kept object: on each retire only while they are few. */
    static constexpr size_t fewKept = 64;

    void add (Retired object);
    void purgeIfDue();
    bool isPurgeDue() const noexcept;    // under the lock

    mutable std::mutex lock;
    std::vector<Retired> retired;
    size_t keptByLastPurge = 0;     // under the lock
};
