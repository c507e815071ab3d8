#include "signal/realtime/VLReleasePool.h"

#include "foundation/threads/VLMessageThread.h"

#include <algorithm>

VLReleasePool& VLReleasePool::getInstance()
{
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
        std::vector<Retired> remaining;

        {
            std::lock_guard<std::mutex> guard (lock);
            remaining.swap (retired);
        }

        if (remaining.empty())
            break;

        remaining.clear();
    }
}

void VLReleasePool::add (Retired object)
{
    bool purgeNow = false;

    {
        std::lock_guard<std::mutex> guard (lock);

        // An object nobody else holds goes when this returns, outside the lock.
        if (object.mustStay (VLMessageThread::isCurrentThread()))
            retired.push_back (std::move (object));

        purgeNow = isPurgeDue();
    }

    if (purgeNow)
        purge();
}

bool VLReleasePool::isPurgeDue() const noexcept
{
    return retired.size() <= fewKept || retired.size() >= keptByLastPurge + keptByLastPurge / 2;
}

void VLReleasePool::purgeIfDue()
{
    bool purgeNow = false;

    {
        std::lock_guard<std::mutex> guard (lock);
        purgeNow = ! retired.empty() && isPurgeDue();
    }

    if (purgeNow)
        purge();
}

void VLReleasePool::retire (std::shared_ptr<const void> object)
{
    if (object != nullptr)
        add ({ std::move (object), nullptr, false });
    else
        purgeIfDue();
}

void VLReleasePool::retireToMessageThread (std::shared_ptr<const void> object)
{
    if (object != nullptr)
        add ({ std::move (object), nullptr, true });
    else
        purgeIfDue();
}

void VLReleasePool::retire (juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> object)
{
    if (object != nullptr)
        add ({ nullptr, std::move (object), true });
    else
        purgeIfDue();
}

void VLReleasePool::purge()
{
    std::vector<Retired> unused;
    const auto onMessageThread = VLMessageThread::isCurrentThread();

    {
        std::lock_guard<std::mutex> guard (lock);

        const auto firstUnused = std::stable_partition (retired.begin(), retired.end(), [onMessageThread] (const Retired& object)
        {
            return object.mustStay (onMessageThread);
        });

        unused.assign (std::make_move_iterator (firstUnused), std::make_move_iterator (retired.end()));
        retired.erase (firstUnused, retired.end());
        keptByLastPurge = retired.size();
    }

    // Freed outside the lock: a destructor may be slow.
}

int VLReleasePool::getNumRetired() const
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) retired.size();
}
