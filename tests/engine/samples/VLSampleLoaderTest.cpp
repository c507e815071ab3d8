#include "VLZoneStreamFixtures.h"
#include "support/VLAllocationCounter.h"
#include "support/VLTestSupport.h"
#include "engine/samples/VLSampleLoader.h"
#include "foundation/parsing/VLValueParsers.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
struct StreamCase
{
    const char* name;
    VLZoneReadSettings::StoredValues stored;
    int preloadSize = 1000;
    int readSize = 700;
    int channels = 2;
    bool pcm16 = false;
};

VLZoneReadSettings::StoredValues looping (int start, int loopStart, int loopEnd, int crossfade = 0,
                                          int mode = VLZoneReadSettings::equalPowerCrossfade)
{
    return { start, -1, true, loopStart, loopEnd, crossfade, mode };
}

const std::vector<StreamCase>& streamCases()
{
    static const std::vector<StreamCase> cases {
        { "equal-power crossfade", looping (0, 3000, 8999, 1500) },
        { "linear crossfade", looping (0, 3000, 8999, 1500, VLZoneReadSettings::linearCrossfade) },
        { "crossfade shortened at the loop start", looping (0, 300, 9999, 1000, VLZoneReadSettings::linearCrossfade) },
        { "one-frame loop", looping (0, 4000, 4000) },
        { "one-frame loop inside the preload", looping (0, 500, 500, 100), 2000 },
        { "long loop, small buffers", looping (0, 1000, 9999, 2000), 500, 300 },
        { "loop inside the preload", looping (0, 1000, 1999, 250), 4000 },
        { "late start", looping (2500, 3000, 8999, 200) },
        { "no loop, end before the file's", { 0, 7000, false, 0, 0, 0, 1 } },
        { "no preload", looping (0, 3000, 8999, 1500), 0 },
        { "mono 16-bit", looping (0, 2000, 6000, 900), 1000, 700, 1, true },
    };

    return cases;
}

/** One zone's file, opened in a cache, with its independent decoding. */
struct ZoneFile
{
    ZoneFile (const vltest::ScopedTempFolder& temp, const juce::String& name, int channels = 2, bool pcm16 = false, int frames = 10000)
    {
        const auto file = temp.getChildFile (name);
        auto content = vltest::makeDistinctFrames (channels, frames);

        if (name.startsWith ("other"))
            content.applyGain (-0.5f);

        EXPECT_TRUE (vltest::writeWav (file, content, 44100, pcm16));
        decoded = vltest::decodeAsStereo (file);
        cached = vltest::openInCache (cache, file);
        EXPECT_NE (cached, nullptr);
    }

    VLZonePreload::Ptr buildPreload (const VLZoneReadSettings& settings, int size) const
    {
        auto result = VLZonePreload::build (cached, settings, size);
        EXPECT_EQ (result.outcome, VLZonePreload::Outcome::built);
        return result.preload;
    }

    VLWaveCache cache { nullptr };
    VLWaveCacheFile::Ptr cached;
    juce::AudioBuffer<float> decoded;
};

/** A gate that fills wait at, before they read anything, while it is closed. */
struct FillGate
{
    ~FillGate() { open(); }

    std::function<void()> hook()
    {
        return [this]
        {
            ++arrivals;

            if (closed)
            {
                ++parked;
                opened.wait();
                --parked;
            }
        };
    }

    void close()    { opened.reset(); closed = true; }
    void open()     { closed = false; opened.signal(); }

    /** No fill reads a file now: none is pending, or the pending one waits at the gate. */
    void waitUntilNoFillReads (const VLSampleLoader& loader) const
    {
        while (loader.isFillPending() && parked == 0)
            std::this_thread::yield();
    }

    juce::WaitableEvent opened { true };
    std::atomic<bool> closed { false };
    std::atomic<int> arrivals { 0 }, parked { 0 };
};

void waitForFills (const VLSampleLoader& loader)
{
    while (loader.isFillPending())
        std::this_thread::yield();
}

/** Plays total frames through the loader in blocks of the given sizes, as a player
    would, optionally letting every fill finish after each block. */
juce::AudioBuffer<float> stream (VLSampleLoader& loader, juce::int64 start, int total, const std::vector<int>& blocks,
                                 const std::function<bool (int blockIndex)>& waitAfterBlock)
{
    juce::AudioBuffer<float> out (2, total);
    out.clear();

    for (int done = 0, index = 0; done < total; ++index)
    {
        const auto count = juce::jmin (blocks[(size_t) index % blocks.size()], total - done);
        loader.readSamples (out, done, count, start + done);
        done += count;

        if (waitAfterBlock (index))
            waitForFills (loader);
    }

    return out;
}

const std::vector<int> blockSizes { 64, 1, 333, 700, 129, 1000, 2, 511 };

/** The frames the calling thread reads itself: whole blocks longer than a read buffer
    and, without a preload, the first block; when no fill is ever in time, also every
    other frame after the preload. Frames past the end of a zone that does not loop are
    silence, not read. */
int framesReadWhenFillsAreLate (int total, int readSize, int preloadFrames, int playableFrames, bool fillsInTime)
{
    int frames = 0;

    for (int done = 0, index = 0; done < total; ++index)
    {
        const auto count = juce::jmin (blockSizes[(size_t) index % blockSizes.size()], total - done);
        const auto playable = juce::jlimit (0, count, playableFrames - done);

        // Without a preload the first block comes before any fill.
        if ((readSize > 0 && count > readSize) || (index == 0 && preloadFrames == 0))
            frames += playable;
        else if (! fillsInTime)
            frames += juce::jlimit (0, playable, done + playable - preloadFrames);

        done += count;
    }

    return frames;
}
} // namespace

// With every fill in time, the stream through the preload and the alternating read
// buffers equals the reference unroller and the memory-mode reading, bit for bit, and
// the calling thread reads only the blocks longer than a read buffer.
TEST (SampleLoader, StreamsTheReferenceFramesAcrossPreloadAndBufferSwaps)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    constexpr int total = 30000;

    for (const auto& c : streamCases())
    {
        vltest::ScopedTempFolder temp;
        ZoneFile zone (temp, "zone.wav", c.channels, c.pcm16);
        const auto settings = VLZoneReadSettings::limitToFile (c.stored, zone.cached->lengthInSamples);
        const auto preload = zone.buildPreload (settings, c.preloadSize);
        ASSERT_NE (preload, nullptr) << c.name;

        VLSampleLoader loader (pool);
        loader.setReadBufferSize (c.readSize);
        loader.startStream (preload);
        waitForFills (loader);
        const auto streamed = stream (loader, settings.start, total, blockSizes, [] (int) { return true; });

        const auto reference = vltest::referenceStream (zone.decoded, settings, total, settings.start);
        EXPECT_EQ (vltest::firstDifference (streamed, reference), -1) << c.name;
        const auto playable = settings.loopEnabled ? total : settings.end - settings.start + 1;
        EXPECT_EQ (loader.getFramesReadOnCallingThread(),
                   framesReadWhenFillsAreLate (total, c.readSize, preload->getLengthInUse(), playable, true)) << c.name;
        EXPECT_GT (loader.getNumFills(), 0) << c.name;

        // Memory mode reads the same stream from the decoded whole file.
        zone.cached->loadPreloadBuffer();
        juce::AudioBuffer<float> fromMemory (2, total);
        VLZoneFrameReader::Scratch scratch;
        VLZoneFrameReader reader (settings, zone.cached.get(), scratch);
        reader.setWholeFileBuffer (zone.cached->preloadBuffer.get());
        reader.readStream (fromMemory, 0, total, settings.start);
        EXPECT_EQ (vltest::firstDifference (fromMemory, streamed), -1) << c.name;
    }
}

// Read in place as a player reads, each block's frames a few beyond where the next block
// starts: with every fill in time the frames are always found where they lie, in one
// buffer or across the end of one and the start of the next, equal to the reference, and
// a buffer hands over only once the stream has left it. Where the loader notes a block's
// frames ahead of the read (for the cache), they are the frames the read then finds.
TEST (SampleLoader, FramesAreReadInPlaceAcrossPreloadAndBufferEnds)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    const std::vector<int> consumedPerBlock { 64, 1, 129, 250, 2, 37, 293 };
    constexpr int slack = 6;

    for (const auto& c : streamCases())
    {
        if (c.preloadSize == 0)
            continue;   // the first block comes before any fill

        vltest::ScopedTempFolder temp;
        ZoneFile zone (temp, "zone.wav", c.channels, c.pcm16);
        const auto settings = VLZoneReadSettings::limitToFile (c.stored, zone.cached->lengthInSamples);
        const auto preload = zone.buildPreload (settings, c.preloadSize);
        ASSERT_NE (preload, nullptr) << c.name;

        // A zone that does not loop is followed to a little before its end.
        const auto total = settings.loopEnabled ? 20000 : settings.end - settings.start - 400;
        auto reference = vltest::referenceStream (zone.decoded, settings, total + 400, settings.start);

        VLSampleLoader loader (pool);
        loader.setReadBufferSize (c.readSize);
        loader.startStream (preload);
        waitForFills (loader);

        juce::AudioBuffer<float> streamed (2, total + 400);
        streamed.clear();
        int blocksAcrossTwoBuffers = 0, blocksNotInPlace = 0, blocksNotedAhead = 0;
        VLFramesAhead notedByLastBlock;

        for (int done = 0, index = 0; done < total; ++index)
        {
            const auto consumed = consumedPerBlock[(size_t) index % consumedPerBlock.size()];
            const auto count = consumed + slack;
            const auto position = settings.start + done;
            const auto ahead = loader.framesAt (position, count, 2);

            // What the last block's end noted is where the frames are found now.
            if (index > 0)
            {
                EXPECT_EQ (notedByLastBlock.numFrames, ahead.numFrames) << c.name;
                EXPECT_EQ (notedByLastBlock.channels[0], ahead.channels[0]) << c.name;
                EXPECT_EQ (notedByLastBlock.channels[1], ahead.channels[1]) << c.name;
                EXPECT_EQ (notedByLastBlock.wholeBlockFrames, ahead.wholeBlockFrames) << c.name;
            }

            VLSampleLoader::HeldRun runs[2];
            const auto numRuns = loader.peekFrames (position, count, runs);

            if (numRuns == 0)
            {
                ++blocksNotInPlace;
                break;
            }

            if (ahead.numFrames > 0)
            {
                ++blocksNotedAhead;
                EXPECT_GE (ahead.numFrames, count) << c.name;
                EXPECT_EQ (ahead.channels[0], runs[0].channels[0]) << c.name;
                EXPECT_EQ (ahead.channels[1], runs[0].channels[1]) << c.name;
            }

            blocksAcrossTwoBuffers += numRuns == 2 ? 1 : 0;
            EXPECT_EQ (runs[0].numFrames + (numRuns == 2 ? runs[1].numFrames : 0), count) << c.name;

            for (int r = 0, frame = done; r < numRuns; frame += runs[r].numFrames, ++r)
                for (int channel = 0; channel < 2; ++channel)
                    streamed.copyFrom (channel, frame, runs[r].channels[channel], runs[r].numFrames);

            const auto nextCount = consumedPerBlock[(size_t) (index + 1) % consumedPerBlock.size()] + slack;
            notedByLastBlock = loader.finishPeek (position, consumed, consumed, nextCount, 2);
            done += consumed;
            waitForFills (loader);
        }

        EXPECT_EQ (blocksNotInPlace, 0) << c.name;
        EXPECT_GT (blocksAcrossTwoBuffers, 0) << c.name;
        EXPECT_GT (blocksNotedAhead, 0) << c.name;
        const juce::AudioBuffer<float> played (streamed.getArrayOfWritePointers(), 2, total);
        const juce::AudioBuffer<float> expected (reference.getArrayOfWritePointers(), 2, total);
        EXPECT_EQ (vltest::firstDifference (played, expected), -1) << c.name;
        EXPECT_EQ (loader.getFramesReadOnCallingThread(), 0) << c.name;
    }
}

// Fills held back at a gate: everything after the preload is read by the calling
// thread, and the frames are the same.
TEST (SampleLoader, LateFillsAreReadByTheCallingThreadWithIdenticalFrames)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    constexpr int total = 20000;

    for (const auto& c : streamCases())
    {
        vltest::ScopedTempFolder temp;
        ZoneFile zone (temp, "zone.wav", c.channels, c.pcm16);
        const auto settings = VLZoneReadSettings::limitToFile (c.stored, zone.cached->lengthInSamples);
        const auto preload = zone.buildPreload (settings, c.preloadSize);
        const auto reference = vltest::referenceStream (zone.decoded, settings, total, settings.start);

        {
            FillGate gate;
            VLSampleLoader loader (pool);
            loader.setReadBufferSize (c.readSize);
            loader.setFillHook (gate.hook());
            gate.close();

            loader.startStream (preload);
            const auto streamed = stream (loader, settings.start, total, blockSizes, [] (int) { return false; });
            gate.open();

            EXPECT_EQ (vltest::firstDifference (streamed, reference), -1) << c.name;
            const auto playable = settings.loopEnabled ? total : settings.end - settings.start + 1;
            EXPECT_EQ (loader.getFramesReadOnCallingThread(),
                       framesReadWhenFillsAreLate (total, c.readSize, preload->getLengthInUse(), playable, false)) << c.name;
            EXPECT_EQ (loader.getFramesMissed(), 0) << c.name;
        }

        {
            // Fills late for a while, then in time, then late again.
            FillGate gate;
            VLSampleLoader loader (pool);
            loader.setReadBufferSize (c.readSize);
            loader.setFillHook (gate.hook());

            const auto streamed = [&]
            {
                gate.close();
                loader.startStream (preload);
                return stream (loader, settings.start, total, blockSizes, [&] (int index)
                {
                    if ((index / 12) % 2 == 0)
                    {
                        gate.close();
                        gate.waitUntilNoFillReads (loader);
                        return false;
                    }

                    gate.open();
                    return true;
                });
            }();
            gate.open();

            EXPECT_EQ (vltest::firstDifference (streamed, reference), -1) << c.name << " (alternating)";
            const auto playable = settings.loopEnabled ? total : settings.end - settings.start + 1;
            EXPECT_GT (loader.getFramesReadOnCallingThread(),
                       framesReadWhenFillsAreLate (total, c.readSize, preload->getLengthInUse(), playable, true)) << c.name;
            EXPECT_LT (loader.getFramesReadOnCallingThread(), total) << c.name;
            EXPECT_EQ (loader.getFramesMissed(), 0) << c.name;
        }
    }
}

// A fill that finishes for an earlier binding is never served for the next one, and a
// read that jumps away from the buffered frames gets the frames it asked for.
TEST (SampleLoader, NeverServesFramesItDoesNotHold)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    vltest::ScopedTempFolder temp;
    ZoneFile first (temp, "zone.wav"), second (temp, "other.wav");
    const auto settings = VLZoneReadSettings::limitToFile (looping (0, 3000, 8999, 400), 10000);
    const auto firstPreload = first.buildPreload (settings, 1000);
    const auto secondPreload = second.buildPreload (settings, 1000);

    FillGate gate;
    VLSampleLoader loader (pool);
    loader.setReadBufferSize (700);
    loader.setFillHook (gate.hook());

    // The first zone's first fill is held at the gate while the second zone is bound.
    gate.close();
    loader.startStream (firstPreload);
    while (gate.arrivals == 0)
        std::this_thread::yield();

    loader.startStream (secondPreload);
    gate.open();
    waitForFills (loader);

    const auto streamed = stream (loader, 0, 12000, blockSizes, [] (int) { return true; });
    EXPECT_EQ (vltest::firstDifference (streamed, vltest::referenceStream (second.decoded, settings, 12000, 0)), -1);

    // Backwards and forwards jumps.
    for (juce::int64 position : { (juce::int64) 500, (juce::int64) 9000, (juce::int64) 25000, (juce::int64) 1700 })
    {
        juce::AudioBuffer<float> out (2, 3000);

        for (int done = 0; done < 3000; done += 300)
        {
            loader.readSamples (out, done, 300, position + done);
            waitForFills (loader);
        }

        EXPECT_EQ (vltest::firstDifference (out, vltest::referenceStream (second.decoded, settings, 3000, position)), -1) << position;
    }
}

// While a fill of the same file holds the file's lock, a late read does not wait: its
// frames stay silent and are counted.
TEST (SampleLoader, ALateReadNeverWaitsForTheFileLock)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    vltest::ScopedTempFolder temp;
    ZoneFile zone (temp, "zone.wav");
    const auto settings = VLZoneReadSettings::limitToFile (looping (0, 3000, 8999), 10000);
    const auto preload = zone.buildPreload (settings, 1000);

    FillGate gate;
    VLSampleLoader loader (pool);
    loader.setReadBufferSize (700);
    loader.setFillHook (gate.hook());
    gate.close();
    loader.startStream (preload);

    juce::WaitableEvent locked, release;
    std::thread holder ([&]
    {
        const std::unique_lock<VLSharedReadLock> held (zone.cached->lock);
        locked.signal();
        release.wait();
    });

    locked.wait();
    juce::AudioBuffer<float> out (2, 1500);
    out.clear();
    loader.readSamples (out, 0, 500, 0);
    loader.readSamples (out, 500, 500, 500);
    loader.readSamples (out, 1000, 500, 1000);
    release.signal();
    holder.join();
    gate.open();

    EXPECT_EQ (loader.getFramesMissed(), 500);
    EXPECT_EQ (out.getMagnitude (1000, 500), 0.0f);
    juce::AudioBuffer<float> served (2, 1000);
    served.makeCopyOf (out);
    served.setSize (2, 1000, true);
    EXPECT_EQ (vltest::firstDifference (served, vltest::referenceStream (zone.decoded, settings, 1000, 0)), -1);
}

// Binding and reading on the audio thread allocate nothing: not the preload and buffer
// copies, not the queueing of fills, not the late reads with their crossfades.
TEST (SampleLoader, AudioSideAllocatesNothing)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    vltest::ScopedTempFolder temp;
    ZoneFile zone (temp, "zone.wav");
    const auto settings = VLZoneReadSettings::limitToFile (looping (0, 3000, 8999, 1500), 10000);
    const auto preload = zone.buildPreload (settings, 1000);

    FillGate gate;
    VLSampleLoader loader (pool);
    loader.setReadBufferSize (700);
    loader.setFillHook (gate.hook());
    juce::AudioBuffer<float> out (2, 30000);
    equalPowerFadeGain (0.5f, true); // its table is built on first use

    vltest::ScopedAllocationCounter counter;
    loader.startStream (preload);
    for (int done = 0; done < 10000; done += 256)
    {
        loader.readSamples (out, done, 256, done);
        waitForFills (loader);
    }
    gate.close();
    loader.startStream (preload);
    loader.readSamples (out, 0, 30000, 0);
    for (int done = 0; done < 20000; done += 256)
        loader.readSamples (out, done, 256, done);
    gate.open();
    loader.unbind();

    EXPECT_EQ (counter.getAllocations(), 0u);
    EXPECT_EQ (counter.getDeallocations(), 0u);
    EXPECT_GT (loader.getFramesReadOnCallingThread(), 0);
}

// A new read buffer size waits for a fill in progress, then leaves the loader unbound
// (silent) until the next zone starts.
TEST (SampleLoader, NewReadBufferSizeWaitsForTheFillAndUnbinds)
{
    const auto pool = VLSampleLoader::createWavePlayerPool();
    vltest::ScopedTempFolder temp;
    ZoneFile zone (temp, "zone.wav");
    const auto settings = VLZoneReadSettings::limitToFile (looping (0, 3000, 8999), 10000);
    const auto preload = zone.buildPreload (settings, 1000);

    FillGate gate;
    VLSampleLoader loader (pool);
    loader.setReadBufferSize (700);
    loader.setFillHook (gate.hook());
    gate.close();
    loader.startStream (preload);

    while (gate.arrivals == 0)
        std::this_thread::yield();

    std::atomic<bool> resized { false };
    std::thread resizer ([&] { loader.setReadBufferSize (900); resized = true; });
    EXPECT_FALSE (resized.load());
    gate.open();
    resizer.join();

    EXPECT_EQ (loader.getReadBufferSize(), 900);
    EXPECT_FALSE (loader.isBound());

    juce::AudioBuffer<float> out (2, 100);
    out.applyGain (0.0f);
    out.setSample (0, 0, 1.0f);
    loader.readSamples (out, 0, 100, 0);
    EXPECT_EQ (out.getMagnitude (0, 100), 0.0f);

    loader.startStream (preload);
    const auto streamed = stream (loader, 0, 5000, blockSizes, [] (int) { return true; });
    EXPECT_EQ (vltest::firstDifference (streamed, vltest::referenceStream (zone.decoded, settings, 5000, 0)), -1);
}
