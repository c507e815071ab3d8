/*
 * Checks that a note keeps the wavetable it started with while the slot moves on to another, and
 * where the old table is finally freed. The slot hands out shared pointers, a replaced table is
 * kept by the release pool, and a purge frees it once no note holds it. The second test repeats
 * this with a loader thread replacing tables as notes start.
 */
#include "engine/oscillators/UserWavetableOscillator.h"
#include "signal/realtime/VLReleasePool.h"
#include "signal/realtime/VLSharedSlot.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// Four frames filled with one value, so a single sample is enough to tell which table a note
// reads.
std::shared_ptr<const VLWavetable> tableOf (int frameSize, float value)
{
    std::vector<float> samples ((size_t) frameSize * 4, value);
    return VLWavetable::build (samples.data(), (int) samples.size(), frameSize);
}
} // namespace

TEST (VLSharedSlot, AReplacedTableLivesUntilItsLastNoteEndsAndIsFreedOffThatThread)
{
    auto& pool = VLReleasePool::getInstance();
    pool.purge();
    // The pool is one instance shared by the whole process, so its count is compared with this
    // starting value.
    const int retiredBefore = pool.getNumRetired();

    VLSharedSlot<VLWavetable> slot;
    EXPECT_EQ (slot.get(), nullptr);

    auto first = tableOf (64, 0.5f);
    std::weak_ptr<const VLWavetable> watchFirst = first;
    slot.replace (std::move (first));

    auto note = std::make_unique<UserWavetableOscillator> (slot.get());
    note->setFrequency (100.0f, 44100.0f);

    slot.replace (tableOf (32, -0.25f));
    EXPECT_EQ (slot.get()->frameSize, 32);
    EXPECT_NEAR (note->getNextSample(), 0.5f, 1e-4f); // the note keeps its own, whole table
    EXPECT_EQ (note->getFrameLength(), 64);

    note.reset(); // the note ends on the audio thread: the pool still holds the table
    EXPECT_FALSE (watchFirst.expired());

    pool.purge(); // off the audio thread
    EXPECT_TRUE (watchFirst.expired());
    EXPECT_EQ (pool.getNumRetired(), retiredBefore);
}

TEST (VLSharedSlot, NotesStartingWhileTablesAreReplacedReadWholeTables)
{
    VLSharedSlot<VLWavetable> slot;
    slot.replace (tableOf (64, 0.5f));
    std::atomic<bool> stop { false };

    std::thread loader ([&]
    {
        // Size and level change as a pair (32 with -0.25, 128 with 0.75), so a mixture of two
        // tables would match none of the combinations accepted below.
        for (int i = 0; i < 300; ++i)
            slot.replace (tableOf (i % 2 == 0 ? 32 : 128, i % 2 == 0 ? -0.25f : 0.75f));
        stop = true;
    });

    while (! stop)
    {
        UserWavetableOscillator note (slot.get());
        note.setFrequency (50.0f, 44100.0f);
        const float x = note.getNextSample();
        const int length = note.getFrameLength();
        ASSERT_TRUE ((length == 64 && std::abs (x - 0.5f) < 1e-3f) || (length == 32 && std::abs (x + 0.25f) < 1e-3f)
                     || (length == 128 && std::abs (x - 0.75f) < 1e-3f))
            << length << " " << x;
    }

    loader.join();
    VLReleasePool::getInstance().purge();
}
