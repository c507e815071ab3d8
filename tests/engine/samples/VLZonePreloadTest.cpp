#include "VLZoneStreamFixtures.h"
#include "support/VLTestSupport.h"
#include "engine/samples/VLPreloadSlot.h"
#include "signal/realtime/VLReleasePool.h"
#include "support/VLAllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
struct PreloadFixture
{
    explicit PreloadFixture (int frames = 10000, int sampleRate = 44100)
    {
        const auto file = temp.getChildFile ("zone.wav");
        EXPECT_TRUE (vltest::writeWav (file, vltest::makeDistinctFrames (2, frames), sampleRate));
        decoded = vltest::decodeAsStereo (file);
        cached = vltest::openInCache (cache, file);
        EXPECT_NE (cached, nullptr);
    }

    VLZoneReadSettings settings (int start, bool loop = false, int loopStart = 0, int loopEnd = 0, int crossfade = 0) const
    {
        VLZoneReadSettings::StoredValues stored;
        stored.start = start;
        stored.loopEnabled = loop;
        stored.loopStart = loopStart;
        stored.loopEnd = loopEnd;
        stored.loopCrossfade = crossfade;
        return VLZoneReadSettings::limitToFile (stored, cached->lengthInSamples);
    }

    vltest::ScopedTempFolder temp;
    VLWaveCache cache { nullptr };
    VLWaveCacheFile::Ptr cached;
    juce::AudioBuffer<float> decoded;
};
} // namespace

// Sizes, resume positions and the choice of the looped buffer; whatever buffer the
// players read holds exactly the zone's stream from its start.
TEST (ZonePreload, HoldsTheStartOfTheStream)
{
    struct Case
    {
        const char* name;
        int fileFrames, start, size;
        bool loop;
        int loopStart, loopEnd, crossfade;
        int preloadLength, lengthInUse;
        juce::int64 resume;
        bool looped;
    };

    const Case cases[] = {
        { "size beyond the file", 10000, 0, 44000, false, 0, 0, 0, 10000, 10000, 10000, false },
        { "everything from the start", 10000, 5000, -1, false, 0, 0, 0, 5000, 5000, 10000, false },
        { "memory mode", 10000, 700, 0, true, 1000, 1999, 0, 0, 0, 700, false },
        { "loop inside the preload", 10000, 0, 44000, true, 1000, 1999, 0, 10000, 44000, 1000, true },
        { "loop end beyond the preload", 60000, 0, 44000, true, 1000, 50000, 0, 44000, 44000, 44000, false },
        // The plain frames would play the fade unblended, or run past the loop end.
        { "fade reaching into the preload", 60000, 0, 44000, true, 30000, 50000, 10000, 44000, 44000, 44000, true },
        { "loop end inside the span after a late start", 60000, 5000, 44000, true, 1000, 44000, 0, 44000, 44000, 5999, true },
        { "everything with a loop", 10000, 0, -1, true, 1000, 1999, 0, 10000, 10000, 1000, true },
    };

    for (const auto& c : cases)
    {
        PreloadFixture fixture (c.fileFrames);
        const auto settings = fixture.settings (c.start, c.loop, c.loopStart, c.loopEnd, c.crossfade);
        const auto result = VLZonePreload::build (fixture.cached, settings, c.size);

        ASSERT_EQ (result.outcome, VLZonePreload::Outcome::built) << c.name;
        const auto& preload = *result.preload;
        EXPECT_EQ (preload.getPreloadLength(), c.preloadLength) << c.name;
        EXPECT_EQ (preload.getLengthInUse(), c.lengthInUse) << c.name;
        EXPECT_EQ (preload.getResumePosition(), c.resume) << c.name;
        EXPECT_EQ (preload.usesLoopedPreload(), c.looped) << c.name;
        EXPECT_TRUE (result.notes.isEmpty()) << c.name;

        const auto expected = vltest::referenceStream (fixture.decoded, settings, c.lengthInUse, c.start);
        EXPECT_EQ (vltest::firstDifference (preload.getBufferInUse(), expected), -1) << c.name;

        // The resume position is where the stream continues in the file.
        EXPECT_EQ (settings.foldIntoLoop ((juce::int64) c.start + c.lengthInUse), c.loop ? c.resume : c.start + c.lengthInUse) << c.name;
    }
}

TEST (ZonePreload, UnrollsTheLoopAsTheFileRepeatsIt)
{
    PreloadFixture fixture;
    const auto result = VLZonePreload::build (fixture.cached, fixture.settings (0, true, 1000, 1999), 44000);
    ASSERT_NE (result.preload, nullptr);

    // Frames 0 to 1999, then 42 repetitions of frames 1000 to 1999.
    const auto& looped = result.preload->getLoopedPreloadBuffer();
    ASSERT_EQ (looped.getNumSamples(), 44000);

    for (int i = 0; i < 44000; ++i)
    {
        const auto frame = i < 2000 ? i : 1000 + (i - 2000) % 1000;
        ASSERT_EQ (looped.getSample (0, i), fixture.decoded.getSample (0, frame)) << i;
    }
}

// Files that never opened, memory that cannot be had and sizes nobody should ask for
// give no preload or a limited one, with the reason for the log; nothing throws.
TEST (ZonePreload, RefusesOrLimitsWhatItCannotHold)
{
    PreloadFixture fixture;
    const auto settings = fixture.settings (0, true, 1000, 1999);

    VLWaveCache cache (nullptr);
    auto missing = cache.findOrCreate (fixture.temp.getChildFile ("missing.wav").getFullPathName());
    EXPECT_FALSE (missing->openFile());
    EXPECT_EQ (VLZonePreload::build (missing, settings, 1000).outcome, VLZonePreload::Outcome::badFile);
    EXPECT_EQ (VLZonePreload::build (nullptr, settings, 1000).outcome, VLZonePreload::Outcome::badFile);

    // The first allocation (the plain preload) or the second (the looped one) fails.
    for (int failingAllocation : { 1, 2 })
    {
        int allocations = 0;
        const auto result = VLZonePreload::build (fixture.cached, settings, 44000,
                                                  [&] (juce::AudioBuffer<float>& buffer, int frames)
                                                  {
                                                      return ++allocations != failingAllocation
                                                          && VLZonePreload::allocateBuffer (buffer, frames);
                                                  });
        EXPECT_EQ (result.outcome, VLZonePreload::Outcome::outOfMemory) << failingAllocation;
        EXPECT_EQ (result.preload, nullptr);
    }

    // A size below -1 is taken as 0.
    const auto negative = VLZonePreload::build (fixture.cached, settings, -7);
    ASSERT_NE (negative.preload, nullptr);
    EXPECT_EQ (negative.preload->getLengthInUse(), 0);
    EXPECT_EQ (negative.notes.size(), 1);
}

// Everything of a file longer than 100 seconds is limited to 100 seconds (here a
// 200-second file at 100 Hz), in the plain and in the looped buffer.
TEST (ZonePreload, LimitsAWholeFilePreloadToOneHundredSeconds)
{
    PreloadFixture fixture (20000, 100);

    const auto everything = VLZonePreload::build (fixture.cached, fixture.settings (0), -1);
    ASSERT_NE (everything.preload, nullptr);
    EXPECT_EQ (everything.preload->getPreloadLength(), 10000);
    ASSERT_EQ (everything.notes.size(), 1);
    EXPECT_TRUE (everything.notes[0].contains ("20000")) << everything.notes[0];

    const auto looped = VLZonePreload::build (fixture.cached, fixture.settings (0, true, 100, 199), 1 << 30);
    ASSERT_NE (looped.preload, nullptr);
    EXPECT_EQ (looped.preload->getPreloadLength(), 10000);
    EXPECT_EQ (looped.preload->getLengthInUse(), 10000);
    EXPECT_EQ (looped.notes.size(), 2);
}

// Stored values that contradict the file or each other are limited the way the zone's
// getters limit them, and each bad one is described.
TEST (ZoneReadSettings, LimitsBadValuesAndSaysWhich)
{
    struct Case
    {
        const char* name;
        VLZoneReadSettings::StoredValues stored;
        int start, end, loopStart, loopEnd, crossfade;
        const char* noteMentions;   // nullptr: no note
    };

    using Stored = VLZoneReadSettings::StoredValues;
    const Case cases[] = {
        { "all fine", Stored { 10, -1, true, 100, 900, 50, 1 }, 10, 999, 100, 900, 50, nullptr },
        { "loop end beyond the file", Stored { 0, -1, true, 100, 5000, 0, 1 }, 0, 999, 100, 999, 0, "loopEnd 5000" },
        { "loop start above the loop end", Stored { 0, -1, true, 800, 700, 0, 1 }, 0, 999, 700, 700, 0, "loopStart 800" },
        { "crossfade longer than the loop start", Stored { 0, -1, true, 100, 900, 300, 1 }, 0, 999, 100, 900, 100, "loopCrossfade 300" },
        { "start past the end", Stored { 5000, 500, false, 0, 0, 0, 1 }, 500, 500, 0, 0, 0, "start 5000" },
        { "end beyond the file is the last frame", Stored { 0, 5000, false, 0, 0, 0, 1 }, 0, 999, 0, 0, 0, nullptr },
        { "negative start", Stored { -20, -1, false, 0, 0, 0, 1 }, 0, 999, 0, 0, 0, "start -20" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray notes;
        const auto limited = VLZoneReadSettings::limitToFile (c.stored, 1000, &notes);
        EXPECT_EQ (limited.start, c.start) << c.name;
        EXPECT_EQ (limited.end, c.end) << c.name;
        EXPECT_EQ (limited.loopStart, c.loopStart) << c.name;
        EXPECT_EQ (limited.loopEnd, c.loopEnd) << c.name;
        EXPECT_EQ (limited.loopCrossfade, c.crossfade) << c.name;

        if (c.noteMentions == nullptr)
            EXPECT_TRUE (notes.isEmpty()) << c.name << ": " << notes.joinIntoString ("; ");
        else
            EXPECT_TRUE (notes.joinIntoString ("; ").contains (c.noteMentions)) << c.name << ": " << notes.joinIntoString ("; ");
    }
}

// A preload replaced while a player reads it stays whole for that player; the player's
// release never frees it (the release pool does, on another thread, afterwards).
TEST (PreloadSlot, KeepsAReplacedPreloadForItsReaders)
{
    PreloadFixture fixture;
    const auto settings = fixture.settings (0, true, 1000, 1999);
    std::weak_ptr<const VLZonePreload> first;
    VLZonePreload::Ptr held;

    {
        VLPreloadSlot slot;
        slot.publish (VLZonePreload::build (fixture.cached, settings, 4000).preload);
        first = slot.get();

        ASSERT_TRUE (slot.tryGet (held));
        EXPECT_EQ (held, first.lock());

        slot.publish (VLZonePreload::build (fixture.cached, fixture.settings (0, true, 1000, 2999), 4000).preload);
        EXPECT_NE (slot.get(), held);
    }

    // The reader still has its frames, unchanged.
    ASSERT_FALSE (first.expired());
    EXPECT_EQ (vltest::firstDifference (held->getBufferInUse(), vltest::referenceStream (fixture.decoded, settings, 4000, 0)), -1);

    vltest::ScopedAllocationCounter counter;
    held.reset();
    EXPECT_EQ (counter.getDeallocations(), 0u);
    EXPECT_FALSE (first.expired());

    VLReleasePool::getInstance().purge();
    EXPECT_TRUE (first.expired());
}
