#include "signal/realtime/VLReleasePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Retirements
{
    std::vector<std::shared_ptr<const int>> holders;    // what "players" still hold
    std::vector<std::weak_ptr<const int>> watched;

    void retire (int count, bool held)
    {
        for (int i = 0; i < count; ++i)
        {
            auto object = std::make_shared<const int> (i);
            watched.push_back (object);

            if (held)
                holders.push_back (object);

            VLReleasePool::getInstance().retire (std::move (object));
        }
    }

    int countAlive() const
    {
        int alive = 0;

        for (const auto& w : watched)
            alive += w.expired() ? 0 : 1;

        return alive;
    }
};
} // namespace

// An object nobody else holds goes at its retire; one still held stays until it is let go
// of and a later purge finds it unused. While the pool keeps few objects, every retire is
// such a purge.
TEST (VLReleasePool, KeepsWhatIsStillHeldAndFreesItOnceLetGo)
{
    auto& pool = VLReleasePool::getInstance();
    pool.purge();
    const auto retiredBefore = pool.getNumRetired();

    Retirements few;
    few.retire (3, false);
    EXPECT_EQ (few.countAlive(), 0);

    few.retire (2, true);
    EXPECT_EQ (pool.getNumRetired(), retiredBefore + 2);

    few.holders.clear();
    EXPECT_EQ (few.countAlive(), 2) << "nothing purged since";
    few.retire (1, false);
    EXPECT_EQ (few.countAlive(), 0) << "the next retire purges";
    EXPECT_EQ (pool.getNumRetired(), retiredBefore);
}

// A burst of retires of held objects (a large preset being replaced) keeps them all; once
// their holders let go, the owner's purge frees every one, and retires in between free
// their own unused objects at once.
TEST (VLReleasePool, ABurstOfHeldObjectsIsKeptWholeAndFreedByOnePurge)
{
    auto& pool = VLReleasePool::getInstance();
    pool.purge();
    const auto retiredBefore = pool.getNumRetired();

    Retirements burst;
    burst.retire (5000, true);
    EXPECT_EQ (pool.getNumRetired(), retiredBefore + 5000);

    burst.holders.clear();
    Retirements next;
    next.retire (1000, false);
    EXPECT_EQ (next.countAlive(), 0);

    pool.purge();
    EXPECT_EQ (burst.countAlive(), 0);
    EXPECT_EQ (pool.getNumRetired(), retiredBefore);
}
