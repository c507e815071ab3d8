#include "VLZoneStreamFixtures.h"
#include "support/VLTestSupport.h"
#include "engine/samples/VLZoneFrameReader.h"

#include <gtest/gtest.h>
#include <cmath>
#include <mutex>
#include <thread>

namespace
{
VLZoneReadSettings loopSettings (int loopStart, int loopEnd, int crossfade = 0, int mode = VLZoneReadSettings::equalPowerCrossfade)
{
    VLZoneReadSettings settings;
    settings.end = 9999;
    settings.loopEnabled = true;
    settings.loopStart = loopStart;
    settings.loopEnd = loopEnd;
    settings.loopCrossfade = crossfade;
    settings.crossfadeMode = mode;
    return settings;
}

struct TenThousandFrames
{
    TenThousandFrames()
    {
        const auto file = temp.getChildFile ("distinct.wav");
        EXPECT_TRUE (vltest::writeWav (file, vltest::makeDistinctFrames (2, 10000)));
        decoded = vltest::decodeAsStereo (file);
        cached = vltest::openInCache (cache, file);
        EXPECT_NE (cached, nullptr);
    }

    vltest::ScopedTempFolder temp;
    VLWaveCache cache { nullptr };
    VLWaveCacheFile::Ptr cached;
    juce::AudioBuffer<float> decoded;
};

/** A file whose channel 0 is 1 from the boundary on and 0 before it, and channel 1 the
    opposite: blended frames then show the loop tail's gain on channel 0 and the gain
    of the frames before the loop start on channel 1. */
VLWaveCacheFile::Ptr writeStepFile (VLWaveCache& cache, const vltest::ScopedTempFolder& temp, int boundary)
{
    juce::AudioBuffer<float> frames (2, 10000);

    for (int frame = 0; frame < frames.getNumSamples(); ++frame)
    {
        frames.setSample (0, frame, frame < boundary ? 0.0f : 1.0f);
        frames.setSample (1, frame, frame < boundary ? 1.0f : 0.0f);
    }

    const auto file = temp.getChildFile ("step" + juce::String (boundary) + ".wav");
    EXPECT_TRUE (vltest::writeWav (file, frames));
    return vltest::openInCache (cache, file);
}
} // namespace

// Reading around the loop: the run wraps at the loop end, and a position past the
// loop end first moves into the loop.
TEST (LoopedReading, WrapsAtTheLoopEndAndFoldsPositionsBeyondIt)
{
    TenThousandFrames fixture;
    const auto settings = loopSettings (1000, 1999);
    VLZoneFrameReader::Scratch scratch;
    VLZoneFrameReader reader (settings, fixture.cached.get(), scratch);

    struct Case { juce::int64 from; juce::int64 returned; juce::int64 firstFrame; };

    for (const auto& c : { Case { 1900, 1200, 1900 }, Case { 2500, 1800, 1500 }, Case { 0, 300, 0 } })
    {
        juce::AudioBuffer<float> out (2, 300);
        EXPECT_EQ (reader.readFramesLooped (out, 0, 300, c.from), c.returned) << "from " << c.from;

        for (int i = 0; i < 300; ++i)
        {
            auto frame = c.firstFrame + i;

            if (frame > 1999)
                frame -= 1000;

            ASSERT_EQ (out.getSample (0, i), fixture.decoded.getSample (0, (int) frame)) << "from " << c.from << " at " << i;
            ASSERT_EQ (out.getSample (1, i), fixture.decoded.getSample (1, (int) frame)) << "from " << c.from << " at " << i;
        }
    }

    // A run that ends exactly at the loop end continues at the loop start.
    juce::AudioBuffer<float> out (2, 100);
    EXPECT_EQ (reader.readFramesLooped (out, 0, 100, 1900), 1000);
}

// The gains of the fade, read off a file in which the loop tail is 1 on channel 0 and
// the frames before the loop start are 1 on channel 1.
TEST (LoopedReading, CrossfadeGainsFollowTheFadePosition)
{
    vltest::ScopedTempFolder temp;
    VLWaveCache cache (nullptr);

    struct Case
    {
        const char* name;
        VLZoneReadSettings settings;
        int boundary;           // first frame of the loop (or of the frames that fade out)
        juce::int64 frame;
        float tailGain, headGain;
    };

    const auto root = std::sqrt (0.5f);
    const Case cases[] = {
        { "equal power, first faded frame", loopSettings (1000, 1999, 100), 1000, 1900, 1.0f, 0.0f },
        { "equal power, middle", loopSettings (1000, 1999, 100), 1000, 1950, root, root },
        { "equal power, loop end", loopSettings (1000, 1999, 100), 1000, 1999, std::sqrt (0.01f), std::sqrt (0.99f) },
        { "linear, middle", loopSettings (1000, 1999, 100, VLZoneReadSettings::linearCrossfade), 1000, 1950, 0.5f, 0.5f },
        { "linear, first faded frame", loopSettings (1000, 1999, 100, VLZoneReadSettings::linearCrossfade), 1000, 1900, 1.0f, 0.0f },
        { "before the fade", loopSettings (1000, 1999, 100), 1000, 1899, 1.0f, 0.0f },
        // Longer than the loop start: the fade is shortened to 200 frames, 1800 to 1999 over 0 to 199.
        { "shortened at the loop start, first frame", loopSettings (200, 1999, 300, VLZoneReadSettings::linearCrossfade), 200, 1800, 1.0f, 0.0f },
        { "shortened at the loop start, middle", loopSettings (200, 1999, 300, VLZoneReadSettings::linearCrossfade), 200, 1900, 0.5f, 0.5f },
        { "shortened at the loop start, before", loopSettings (200, 1999, 300, VLZoneReadSettings::linearCrossfade), 200, 1799, 1.0f, 0.0f },
        // Longer than the loop: the fade covers the loop alone and leaves the frames before it alone.
        { "longer than the loop, first frame", loopSettings (1000, 1099, 300, VLZoneReadSettings::linearCrossfade), 1000, 1000, 1.0f, 0.0f },
        { "longer than the loop, middle", loopSettings (1000, 1099, 300, VLZoneReadSettings::linearCrossfade), 1000, 1050, 0.5f, 0.5f },
        { "longer than the loop, before the loop", loopSettings (1000, 1099, 300, VLZoneReadSettings::linearCrossfade), 1000, 950, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto file = writeStepFile (cache, temp, c.boundary);
        ASSERT_NE (file, nullptr);
        VLZoneFrameReader::Scratch scratch;
        VLZoneFrameReader reader (c.settings, file.get(), scratch);

        juce::AudioBuffer<float> out (2, 1);
        reader.readFrames (out, 1, c.frame, 0, true);
        EXPECT_NEAR (out.getSample (0, 0), c.tailGain, 1.0e-6f) << c.name;
        EXPECT_NEAR (out.getSample (1, 0), c.headGain, 1.0e-6f) << c.name;

        // Without the crossfade flag the same frame is the file's own.
        reader.readFrames (out, 1, c.frame, 0, false);
        EXPECT_EQ (out.getSample (0, 0), c.frame < c.boundary ? 0.0f : 1.0f) << c.name;
    }
}

// Whole runs, split every way the reader splits them (fade pieces through the scratch,
// file reads in lock-sized pieces), against the reference unroller.
TEST (LoopedReading, LongRunsMatchTheReferenceUnroller)
{
    TenThousandFrames fixture;

    struct Case { const char* name; VLZoneReadSettings settings; int count; int scratchFrames; };
    auto noLoop = loopSettings (0, 0);
    noLoop.loopEnabled = false;
    noLoop.end = 7000;

    const Case cases[] = {
        { "equal power, fade longer than the scratch", loopSettings (3000, 8999, 1500), 20000, 512 },
        { "linear, tiny scratch", loopSettings (3000, 8999, 1500, VLZoneReadSettings::linearCrossfade), 20000, 7 },
        { "one-frame loop", loopSettings (4000, 4000), 9000, 512 },
        { "one-frame loop with a crossfade", loopSettings (4000, 4000, 50), 9000, 512 },
        { "fade shortened at the loop start", loopSettings (100, 9999, 700, VLZoneReadSettings::linearCrossfade), 25000, 64 },
        { "no loop, silence after the end", noLoop, 9000, 512 },
    };

    for (const auto& c : cases)
    {
        VLZoneFrameReader::Scratch scratch (c.scratchFrames);
        VLZoneFrameReader reader (c.settings, fixture.cached.get(), scratch);
        juce::AudioBuffer<float> out (2, c.count);
        reader.readStream (out, 0, c.count, 0);

        EXPECT_EQ (vltest::firstDifference (out, vltest::referenceStream (fixture.decoded, c.settings, c.count, 0)), -1) << c.name;
    }
}

// Only a range strictly inside the preload is copied from it: one that starts at the
// zone's start or ends at the preload's last frame comes from the file.
TEST (LoopedReading, ServesOnlyRangesStrictlyInsideThePreloadFromIt)
{
    TenThousandFrames fixture;
    VLZoneReadSettings settings;
    settings.start = 100;
    settings.end = 9999;

    juce::AudioBuffer<float> marker (2, 1000);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (marker.getWritePointer (channel), 7.0f, marker.getNumSamples());

    VLZoneFrameReader::Scratch scratch;
    VLZoneFrameReader reader (settings, fixture.cached.get(), scratch);
    reader.setPreload (&marker, 1000);

    struct Case { juce::int64 position; int count; bool fromPreload; };

    for (const auto& c : { Case { 100, 10, false }, Case { 101, 10, true }, Case { 1090, 10, false }, Case { 1089, 10, true }, Case { 1500, 10, false } })
    {
        juce::AudioBuffer<float> out (2, c.count);
        reader.readFrames (out, c.count, c.position, 0, false);
        EXPECT_EQ (out.getSample (0, 0), c.fromPreload ? 7.0f : fixture.decoded.getSample (0, (int) c.position)) << "at " << c.position;
    }
}

// A reader that may not wait leaves the frames silent while another thread holds the
// file's lock, counts them, and reads normally once the lock is free.
TEST (LoopedReading, TryOnlyAccessNeverWaitsForTheFileLock)
{
    TenThousandFrames fixture;
    const auto settings = loopSettings (1000, 1999);
    VLZoneFrameReader::Scratch scratch;
    VLZoneFrameReader reader (settings, fixture.cached.get(), scratch);
    reader.setFileAccess (VLZoneFrameReader::FileAccess::tryOnly);

    juce::WaitableEvent locked, release;
    std::thread holder ([&]
    {
        const std::unique_lock<VLSharedReadLock> held (fixture.cached->lock);
        locked.signal();
        release.wait();
    });

    locked.wait();
    juce::AudioBuffer<float> out (2, 500);
    out.clear();
    out.setSample (0, 0, 3.0f);
    reader.readFramesLooped (out, 0, 500, 1800);
    release.signal();
    holder.join();

    EXPECT_EQ (reader.getFramesMissed(), 500);
    EXPECT_EQ (out.getMagnitude (0, 500), 0.0f);

    reader.readFramesLooped (out, 0, 500, 1800);
    EXPECT_EQ (reader.getFramesMissed(), 500);
    EXPECT_EQ (vltest::firstDifference (out, vltest::referenceStream (fixture.decoded, settings, 500, 1800)), -1);
}
