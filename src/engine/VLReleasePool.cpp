/*
 * Holds objects that others have given up until the pool's own reference is the last one, then
 * destroys them. Each retire call stores its object under the lock and then purges, so the pool is
 * swept whenever something new arrives. Of the three lists, one is swept on whatever thread calls,
 * the other two only on the message thread. An object that is still used elsewhere stays listed
 * until a later purge.
 */
#include "engine/VLReleasePool.h"

#include "foundation/VLMessageThread.h"

#include <algorithm>

VLReleasePool& VLReleasePool::getInstance()
{
    // Built on the first call, which the language makes thread-safe, and destroyed at program
    // exit.
    static VLReleasePool pool;
    return pool;
}

VLReleasePool::~VLReleasePool()
{
    // Freeing an object may retire another (a sound or a source hands over what its
    // shared slot holds), so drain until nothing comes back instead of letting the
    // vector's destructor free objects that push into it.
    for (;;)
    {
        std::vector<std::shared_ptr<const void>> remaining;
        std::vector<std::shared_ptr<const void>> remainingForMessageThread;
        std::vector<juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>> remainingCounted;

        {
            // The lists are only swapped under the lock. A destructor that retires something locks
            // this same non-recursive mutex, so clearing here would deadlock.
            std::lock_guard<std::mutex> guard (lock);
            remaining.swap (retired);
            remainingForMessageThread.swap (retiredForMessageThread);
            remainingCounted.swap (retiredCounted);
        }

        if (remaining.empty() && remainingForMessageThread.empty() && remainingCounted.empty())
            break;

        // Use counts are not looked at here: an object somebody else still holds merely loses the
        // pool's reference and lives on.
        remaining.clear();
        remainingForMessageThread.clear();
        remainingCounted.clear();
    }
}

void VLReleasePool::retire (std::shared_ptr<const void> object)
{
    // Null is not stored, as a slot that never had a table passes it, but the purge below still
    // runs.
    if (object != nullptr)
    {
        std::lock_guard<std::mutex> guard (lock);
        retired.push_back (std::move (object));
    }

    purge();
}

void VLReleasePool::retireToMessageThread (std::shared_ptr<const void> object)
{
    if (object != nullptr)
    {
        // This scope must close before purge(), which takes the same lock. Called off the message
        // thread, the object waits here for a later purge on that thread.
        std::lock_guard<std::mutex> guard (lock);
        retiredForMessageThread.push_back (std::move (object));
    }

    purge();
}

void VLReleasePool::retire (juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> object)
{
    if (object != nullptr)
    {
        std::lock_guard<std::mutex> guard (lock);
        retiredCounted.push_back (std::move (object));
    }

    purge();
}

void VLReleasePool::purge()
{
    // Declared outside the locked scope, so they are destroyed on return, when a destructor may
    // call retire() again.
    std::vector<std::shared_ptr<const void>> unused;
    std::vector<std::shared_ptr<const void>> unusedForMessageThread;
    std::vector<juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>> unusedCounted;
    const auto onMessageThread = VLMessageThread::isCurrentThread();

    {
        std::lock_guard<std::mutex> guard (lock);

        // A count of 1 is the pool's own reference. With counts 2, 1, 3 the first and third stay,
        // in order, and the second moves to the end to be taken out.
        auto firstUnused = std::stable_partition (retired.begin(), retired.end(),
                                                  [] (const auto& object) { return object.use_count() > 1; });
        // Moving leaves empty pointers behind, so the erase below runs no destructor under the
        // lock.
        unused.assign (std::make_move_iterator (firstUnused), std::make_move_iterator (retired.end()));
        retired.erase (firstUnused, retired.end());

        if (onMessageThread)
        {
            auto firstUnusedShared = std::stable_partition (retiredForMessageThread.begin(), retiredForMessageThread.end(),
                                                            [] (const auto& object) { return object.use_count() > 1; });
            unusedForMessageThread.assign (std::make_move_iterator (firstUnusedShared),
                                           std::make_move_iterator (retiredForMessageThread.end()));
            retiredForMessageThread.erase (firstUnusedShared, retiredForMessageThread.end());

            auto firstUnusedCounted = std::stable_partition (retiredCounted.begin(), retiredCounted.end(),
                                                             [] (const auto& object) { return object->getReferenceCount() > 1; });
            unusedCounted.assign (std::make_move_iterator (firstUnusedCounted), std::make_move_iterator (retiredCounted.end()));
            retiredCounted.erase (firstUnusedCounted, retiredCounted.end());
        }
    }

    // Freed outside the lock: a destructor may be slow.
}

int VLReleasePool::getNumRetired() const
{
    // Counts objects still in use elsewhere too, and may be outdated once the lock is released.
    std::lock_guard<std::mutex> guard (lock);
    return (int) (retired.size() + retiredForMessageThread.size() + retiredCounted.size());
}
