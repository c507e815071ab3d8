#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

/** Keeps shared objects that were replaced while the audio thread may still
    hold them (wavetables, oscillators), so that the audio thread's release is
    never the last one and never frees memory there. Objects are freed by
    purge() once the pool holds the only reference; purge runs on every retire
    and may be called from any thread except the audio thread. */
class VLReleasePool
{
public:
    static VLReleasePool& getInstance();

    /** Takes a reference to the object; purges what nobody uses any more. */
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
    };

    void add (Retired object);

    mutable std::mutex lock;
    std::vector<Retired> retired;
};
