/*
 * Drives a handover with objects that keep a global count of how many exist, so a test can tell
 * when one is destroyed. One test walks through the steps on a single thread and reads the count
 * between them; the other races a publishing thread against the reader. Both let the handover go
 * out of scope before expecting the count to be back at zero.
 */
#include "signal/realtime/VLRealtimeHandover.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
std::atomic<int> liveObjects { 0 };

struct Counted
{
    explicit Counted (int v) : value (v) { ++liveObjects; }
    // Published values start at 0, so a -1 read in the race falls below "last" and fails the test.
    ~Counted() { value = -1; --liveObjects; }
    int value;
};
} // namespace

TEST (VLRealtimeHandover, TheUserAdoptsTheNewestAndNothingIsFreedWhileInUse)
{
    {
        VLRealtimeHandover<Counted> handover;
        handover.setInitial (std::make_unique<Counted> (0));
        EXPECT_EQ (handover.current()->value, 0);

        handover.publish (std::make_unique<Counted> (1));
        handover.publish (std::make_unique<Counted> (2)); // 1 was never taken: freed at once
        EXPECT_EQ (liveObjects.load(), 2);
        EXPECT_EQ (handover.current()->value, 2);
        EXPECT_EQ (handover.getNumAdoptions(), 1u);
        EXPECT_EQ (liveObjects.load(), 2); // 0 is parked, not freed by the user side

        handover.publish (std::make_unique<Counted> (3)); // frees the parked 0
        EXPECT_EQ (liveObjects.load(), 2);
    }

    EXPECT_EQ (liveObjects.load(), 0);
}

TEST (VLRealtimeHandover, ConcurrentPublishingNeverHandsOutAFreedObject)
{
    {
        VLRealtimeHandover<Counted> handover;
        handover.setInitial (std::make_unique<Counted> (0));
        std::atomic<bool> stop { false };

        std::thread publisher ([&]
        {
            for (int i = 1; i <= 20000; ++i)
                handover.publish (std::make_unique<Counted> (i));
            stop = true;
        });

        int last = 0;
        while (! stop)
        {
            auto* object = handover.current();
            ASSERT_GE (object->value, last); // never freed (value -1), never older
            last = object->value;
        }

        publisher.join();
        // The loop can end before the final object was picked up, so it is read once more after
        // the join.
        EXPECT_EQ (handover.current()->value, 20000);
    }

    EXPECT_EQ (liveObjects.load(), 0);
}
