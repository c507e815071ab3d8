/*
 * Checks the wave-file cache against audio files that the tests write into temporary folders, with
 * an independent decode or values computed in the test as the yardstick. The usual path is
 * findOrCreate for a path, openFile, then readSamples for streaming or loadPreloadBuffer for
 * memory mode; findOrCreate alone hands out a closed entry. Damaged files and odd loop markers are
 * made by patching header bytes of otherwise valid files. The last tests turn to the registry
 * itself: one entry per path, entries that outlive their release while someone holds them, and two
 * threads using it at once.
 */
#include "support/VLLogCapture.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"
#include "engine/samples/VLWaveCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
// Stands in for a client of the cache and records what openFile reports. The tests keep it on the
// stack and detach it with removeListener before it leaves scope, so the entry is not left with a
// pointer to a dead listener.
struct CountingListener : public VLWaveCacheFile::Listener
{
    void waveCacheFileChanged (VLWaveCacheFile* file) override
    {
        ++calls;
        lastFile = file;
        lastThread = std::this_thread::get_id();
    }

    // Atomic because TwoThreadsAskingForOneFileOpenItOnce lets two threads open the same entry.
    // The two fields below are plain, so read them only when no open can be running.
    std::atomic<int> calls { 0 };
    VLWaveCacheFile* lastFile = nullptr;
    std::thread::id lastThread;
};

// Reads a range into a new buffer and returns it. JUCE leaves new sample memory uninitialised, so
// the buffer is cleared first; frames that readSamples did not write would therefore look like
// zeros too. Tests that must tell written zeros from untouched frames fill their own buffer with
// another value instead.
juce::AudioBuffer<float> readAll (VLWaveCacheFile& file, int numChannels, int frames, juce::int64 fileStart = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, frames);
    buffer.clear();
    file.readSamples (&buffer, 0, frames, fileStart);
    return buffer;
}

struct FormatCase
{
    const char* name;
    const char* fileName;
    // Fields in order: libsndfile format, sample rate, channels, frames, and optionally the loop's
    // start and its exclusive end.
    vltest::AudioFileSpec spec;
    // Whether the opened entry must show the loop. The aiff16Stereo case gives loop frames in its
    // spec and still expects 0 and 0, so this can't be derived from the spec.
    bool publishesLoop;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// FormatCase. Without it a failing case would be printed as raw bytes, pointer values included.
void PrintTo (const FormatCase& formatCase, std::ostream* os)
{
    *os << formatCase.name;
}

// Holds no state; TEST_P and INSTANTIATE_TEST_SUITE_P need the type to tie the test body to its
// table of cases.
class WaveCacheFormats : public testing::TestWithParam<FormatCase>
{
};
} // namespace

// Format facts, loop points and sample data against libsndfile's own decoding.
TEST_P (WaveCacheFormats, OpensWithTheFactsAndDataAnIndependentDecoderSees)
{
    const auto& param = GetParam();
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile (param.fileName);
    ASSERT_TRUE (vltest::writeAudioFile (file, param.spec));
    const auto reference = vltest::decodeAudioFile (file);
    // Checks the yardstick before using it: a short decode would make the later comparisons index
    // past the reference's samples.
    ASSERT_EQ (reference.frames, param.spec.frames);

    VLWaveCache cache (nullptr);
    auto cached = cache.findOrCreate (file.getFullPathName());
    CountingListener listener;
    // Attached before openFile, because the notification comes from opening and a listener added
    // later would miss it.
    cached->addListener (&listener);

    ASSERT_TRUE (cached->openFile());
    EXPECT_TRUE (cached->isOpen);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.lastFile, cached.get());
    EXPECT_EQ (cached->resolvedPath, file.getFullPathName());
    EXPECT_EQ (cached->numChannels, reference.channels);
    EXPECT_EQ (cached->sampleRate, (double) reference.sampleRate);
    EXPECT_EQ (cached->lengthInSamples, (int) reference.frames);
    // FLAC is compressed and goes through a stream reader; the WAV and AIFF cases are expected to
    // be mapped. The distinction decides which lock a read takes, as the side-by-side test below
    // shows.
    EXPECT_EQ (cached->memoryMapped, ! file.hasFileExtension ("flac"));

    if (param.publishesLoop)
    {
        ASSERT_TRUE (reference.hasLoop);
        EXPECT_EQ (cached->loopStart, (int) reference.loopStart);
        // libsndfile reports the end one past the last looped frame; ours is inclusive.
        EXPECT_EQ (cached->loopEnd, (int) reference.loopEnd - 1);
    }
    else
    {
        EXPECT_EQ (cached->loopStart, 0);
        EXPECT_EQ (cached->loopEnd, 0);
    }

    // Read across the end: the file's frames, then zeros. A mono file fills both channels.
    const auto frames = param.spec.frames;
    const auto buffer = readAll (*cached, 2, frames + 10);

    for (int channel = 0; channel < 2; ++channel)
    {
        // For a mono file this gives 0 for both channels, so channel 1 is compared with the same
        // source. For stereo it gives 0 and then 1.
        const auto sourceChannel = juce::jmin (channel, reference.channels - 1);

        // A fatal assertion stops at the first wrong frame instead of printing thousands of
        // failures. The frames past the end are compared exactly, since they are written as zeros
        // rather than converted.
        for (int i = 0; i < frames; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), reference.samples.getSample (sourceChannel, i), 1.0e-6f)
                << "channel " << channel << " frame " << i;

        for (int i = frames; i < frames + 10; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), 0.0f);
    }

    // Opening again touches nothing and tells nobody.
    EXPECT_TRUE (cached->openFile());
    EXPECT_EQ (listener.calls, 1);
    cached->removeListener (&listener);
}

// In the first case the loop is written as 100 to 2500, so the entry must report 100 and 2499. The
// names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and wants each to be unique.
INSTANTIATE_TEST_SUITE_P (
    Formats, WaveCacheFormats,
    testing::Values (
        FormatCase { "wav16MonoLooped", "mono.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 3000, 100, 2500 }, true },
        FormatCase { "wav24StereoLooped", "stereo.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 4000, 0, 4000 }, true },
        FormatCase { "wavFloatNoLoop", "float.wav", { SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 2, 2000 }, false },
        FormatCase { "wavUpperCaseExtension", "shout.WAV", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 500, 10, 20 }, true },
        FormatCase { "aiff16Stereo", "stereo.aiff", { SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, 3000, 100, 2000 }, false },
        FormatCase { "aifShortExtension", "mono.aif", { SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 32000, 1, 1500 }, false },
        FormatCase { "flac16Stereo", "stereo.flac", { SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 5000 }, false },
        FormatCase { "flac24Mono", "mono.flac", { SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1, 4096 }, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (WaveCacheFile, ReadsOffsetRangesWithZerosOutsideTheFile)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("ramp.wav");
    ASSERT_TRUE (vltest::writeAudioFile (file, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1000 }));
    const auto reference = vltest::decodeAudioFile (file);

    VLWaveCache cache (nullptr);
    auto cached = cache.findOrCreate (file.getFullPathName());
    ASSERT_TRUE (cached->openFile());

    struct Range { juce::int64 fileStart; int frames; };

    // The ranges cover, in turn, a start before the file, a read across its end, one wholly past
    // it, one wholly before it and one inside. With start -5 and 20 frames, the first five are
    // zeros and file frame 0 lands at buffer index 3 + 5 = 8.
    for (auto range : { Range { -5, 20 }, Range { 990, 20 }, Range { 1200, 8 }, Range { -50, 10 }, Range { 300, 64 } })
    {
        // Three spare frames on each side of the destination show whether a read strays outside
        // the range it was given. They are filled with 7, which 16-bit samples scaled to -1..1
        // can't produce, so an untouched frame differs from both audio and silence.
        juce::AudioBuffer<float> buffer (2, range.frames + 6);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 7.0f, buffer.getNumSamples());

        // The 3 is the first frame to write in the buffer and is independent of the position in
        // the file, which may be negative.
        cached->readSamples (&buffer, 3, range.frames, range.fileStart);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (buffer.getSample (c, i), 7.0f) << "before the range";

            for (int i = 0; i < range.frames; ++i)
            {
                const auto filePos = range.fileStart + i;
                const auto expected = (filePos >= 0 && filePos < 1000) ? reference.samples.getSample (c, (int) filePos) : 0.0f;
                ASSERT_NEAR (buffer.getSample (c, 3 + i), expected, 1.0e-6f) << "start " << range.fileStart << " i " << i;
            }

            for (int i = 3 + range.frames; i < buffer.getNumSamples(); ++i)
                EXPECT_EQ (buffer.getSample (c, i), 7.0f) << "after the range";
        }
    }
}

// Reads of a memory-mapped file share its lock, so the fills of many notes on one sample
// run side by side, and a read that may not wait goes ahead while another is under way.
// A stream reader moves its stream: its reads take turns, and a read that may not wait
// gives up while another holds the file.
TEST (WaveCacheFile, MappedReadsRunSideBySideAndStreamReadsTakeTurns)
{
    vltest::ScopedTempFolder temp;

    struct Case { const char* fileName; int format; bool mapped; };

    for (const auto& c : { Case { "mapped.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true },
                           Case { "streamed.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false } })
    {
        SCOPED_TRACE (c.fileName);
        constexpr int frames = 48000;
        const auto file = temp.getChildFile (c.fileName);
        ASSERT_TRUE (vltest::writeAudioFile (file, { c.format, 48000, 2, frames }));
        const auto reference = vltest::decodeAudioFile (file);

        VLWaveCache cache (nullptr);
        auto cached = cache.findOrCreate (file.getFullPathName());
        ASSERT_TRUE (cached->openFile());
        ASSERT_EQ (cached->memoryMapped, c.mapped);

        // Threads reading the whole file at once, each from its own place, all get its frames.
        std::atomic<int> wrongFrames { 0 };
        std::vector<std::thread> readers;

        // The thread number is captured by value because the loop changes it while earlier threads
        // run. The rest is captured by reference, which holds because the threads are joined
        // before those locals go away.
        for (int t = 0; t < 8; ++t)
            readers.emplace_back ([&, t]
            {
                juce::AudioBuffer<float> buffer (2, 1000);

                for (int round = 0; round < 40; ++round)
                {
                    // Wraps at 47000 so that start + 999 stays inside the 48000 frames. Thread 7
                    // in round 39 gets (35000 + 42900) % 47000 = 30900. The threads start 5000
                    // frames apart, so a stream position mixed up between two of them would give
                    // the wrong frames.
                    const auto start = (t * 5000 + round * 1100) % (frames - 1000);
                    cached->readSamples (&buffer, 0, 1000, start);

                    // Compared exactly, without a tolerance. Mismatches are counted in an atomic
                    // and asserted once after the joins, which keeps the reading threads free of
                    // assertions.
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < 1000; ++i)
                            if (buffer.getSample (channel, i) != reference.samples.getSample (channel, start + i))
                                ++wrongFrames;
                }
            });

        for (auto& reader : readers)
            reader.join();

        EXPECT_EQ (wrongFrames.load(), 0);

        // While another read holds the file as reads of it do, a read that may not wait.
        juce::WaitableEvent holding, release;
        // The lock is held by another thread, as a competing read would hold it. It signals once
        // it has the lock and keeps it until told to let go, so the attempt below is certain to
        // meet a held lock and doesn't depend on timing.
        std::thread holder ([&]
        {
            // Mirrors how the reads lock: shared for a mapped file, so further shared holders fit
            // beside it, and exclusive for a stream, so nobody else gets in.
            if (c.mapped)
            {
                const std::shared_lock<VLSharedReadLock> reading (cached->lock);
                holding.signal();
                release.wait();
            }
            else
            {
                const std::unique_lock<VLSharedReadLock> reading (cached->lock);
                holding.signal();
                release.wait();
            }
        });

        holding.wait();
        juce::AudioBuffer<float> buffer (2, 500);
        buffer.clear();
        // The result is only stored here and checked after the join. A fatal assertion while the
        // holder still runs would return from the test with a joinable thread, and destroying that
        // ends the whole program.
        const auto read = cached->tryReadSamples (&buffer, 0, 500, 2000);
        release.signal();
        holder.join();

        EXPECT_EQ (read, c.mapped);

        // The buffer is worth comparing only after a successful read; for the stream the attempt
        // is expected to return false.
        if (read)
        {
            for (int i = 0; i < 500; ++i)
                ASSERT_EQ (buffer.getSample (0, i), reference.samples.getSample (0, 2000 + i)) << i;
        }
    }
}

TEST (WaveCacheFile, ReadFromAFileThatNeverOpenedClearsOnlyTheRequestedRange)
{
    VLWaveCache cache (nullptr);
    // The registry hands out an entry even for a path with no file behind it. The failure shows up
    // in openFile, so callers have to check that result.
    auto missing = cache.findOrCreate (vltest::getTestRoot().getChildFile ("nowhere.wav").getFullPathName());
    EXPECT_FALSE (missing->openFile());

    juce::AudioBuffer<float> buffer (2, 32);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 32);

    // Clears 16 frames from index 8, so 8 to 23 become zero and the ones around them stay 1. A
    // voice mixing into part of a buffer relies on the rest being left alone.
    missing->readSamples (&buffer, 8, 16, 0);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (buffer.getSample (c, i), (i >= 8 && i < 24) ? 0.0f : 1.0f) << i;
}

TEST (WaveCacheFile, WholeFileBufferHoldsAtMostTwoChannelsAndFourGuardFrames)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("five.wav");
    // Five channels, more than the buffer keeps, so that the kept and the counted channels differ:
    // the buffer holds 2 x 2004 floats, 16032 bytes, while the registry reports 2000 x 5 x 4 =
    // 40000.
    ASSERT_TRUE (vltest::writeAudioFile (file, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 5, 2000 }));
    const auto reference = vltest::decodeAudioFile (file);

    VLWaveCache cache (nullptr);
    auto cached = cache.findOrCreate (file.getFullPathName());
    ASSERT_TRUE (cached->openFile());
    // Opening alone adds nothing to the count. It rises when the whole-file buffer is loaded and
    // returns to zero when that is released.
    EXPECT_EQ (cache.getMemoryUsage(), 0u);

    cached->loadPreloadBuffer();
    ASSERT_TRUE (cached->preloadLoaded);
    ASSERT_NE (cached->preloadBuffer, nullptr);
    EXPECT_EQ (cached->preloadBuffer->getNumChannels(), 2);
    // 2000 frames plus 4 guard frames. loadedLength leaves the guard frames out, so it is the
    // number to use as the playable length. Here the file ends where the guards begin, so they are
    // zeros.
    EXPECT_EQ (cached->preloadBuffer->getNumSamples(), 2004);
    EXPECT_EQ (cached->loadedLength, 2000);
    // The registry counts every channel of the file, not the two it keeps.
    EXPECT_EQ (cache.getMemoryUsage(), (juce::uint64) 2000 * 5 * 4);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 2000; ++i)
            ASSERT_NEAR (cached->preloadBuffer->getSample (c, i), reference.samples.getSample (c, i), 1.0e-6f);

        for (int i = 2000; i < 2004; ++i)
            EXPECT_EQ (cached->preloadBuffer->getSample (c, i), 0.0f);
    }

    // The flag, the pointer and the registry's count have to change together; a count left behind
    // would add up over repeated loads.
    cached->releasePreloadBuffer();
    EXPECT_FALSE (cached->preloadLoaded);
    EXPECT_EQ (cached->preloadBuffer, nullptr);
    EXPECT_EQ (cache.getMemoryUsage(), 0u);
}

TEST (WaveCacheFile, WholeFileBufferStopsAtOneHundredSecondsAndTheFileKeepsItsTrueLength)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("long.wav");
    // 101 seconds at 1000 Hz: the cap takes 100000 frames, and the guard frames are the file's next four.
    ASSERT_TRUE (vltest::writeAudioFile (file, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, 1, 101000 }));
    const auto reference = vltest::decodeAudioFile (file);

    VLWaveCache cache (nullptr);
    auto cached = cache.findOrCreate (file.getFullPathName());
    ASSERT_TRUE (cached->openFile());
    // Started before loadPreloadBuffer, since the message about the cut is logged during the load.
    vltest::LogCapture log;
    cached->loadPreloadBuffer();
    EXPECT_TRUE (log.getNewMessages().joinIntoString ("\n").contains ("memory mode plays only its first 100000 frames"));

    ASSERT_EQ (cached->preloadBuffer->getNumSamples(), 100004);
    EXPECT_EQ (cached->preloadBuffer->getNumChannels(), 1);
    EXPECT_EQ (cached->loadedLength, 100000);
    // Streaming after memory mode must still reach the end of the file.
    EXPECT_EQ (cached->lengthInSamples, 101000);
    // The count covers the capped length without the guard frames: 100000 x 4 = 400000 bytes,
    // although the buffer itself holds 100004 floats.
    EXPECT_EQ (cache.getMemoryUsage(), (juce::uint64) 100000 * 4);

    // Runs across the cap: 99990 to 99999 are the last loaded frames and 100000 to 100003 the
    // guards. All are compared with the file, so zeros in the guard frames would fail here.
    for (int i = 99990; i < 100004; ++i)
        ASSERT_NEAR (cached->preloadBuffer->getSample (0, i), reference.samples.getSample (0, i), 1.0e-6f) << i;

    // Releasing resets the loaded length only. The file's own length was not shortened by the cap
    // and so needs no restoring.
    cached->releasePreloadBuffer();
    EXPECT_EQ (cached->lengthInSamples, 101000);
    EXPECT_EQ (cached->loadedLength, 0);
}

// Every bad file stays closed, prints its reason and reads as silence.
// AIFF loops name two markers; the loop's last frame is the one before its end marker.
// Loops whose markers are missing, reversed or past the end are dropped or clamped.
TEST (WaveCacheFile, AiffSustainLoopsResolveTheirMarkers)
{
    using Marker = vltest::AiffSpec::Marker;
    struct Case
    {
        const char* name;
        int bits;
        std::vector<Marker> markers;
        bool instrument;
        int type, startId, endId;
        int expectedStart, expectedEnd;
        // Part of the message expected in the log, or null when the case makes no claim about
        // logging.
        const char* logged;
    };

    // Markers are written as id and position and are looked up by id, not by their order: start id
    // 3 and end id 7 give 40 and 1800, so the loop is 40 to 1799. An end past the file is pulled
    // back to the last frame, 1999, with the start kept; a loop with no frame in the file becomes
    // 0 and 0.
    const Case cases[] = {
        { "16-bit", 16, { { 1, 200 }, { 2, 1500 } }, true, 1, 1, 2, 200, 1499, nullptr },
        { "24-bit, markers in reverse order", 24, { { 7, 1800 }, { 3, 40 } }, true, 1, 3, 7, 40, 1799, nullptr },
        { "markers without a loop", 16, { { 1, 200 }, { 2, 1500 } }, false, 1, 1, 2, 0, 0, nullptr },
        { "loop type none", 16, { { 1, 200 }, { 2, 1500 } }, true, 0, 1, 2, 0, 0, nullptr },
        { "an id without a marker", 16, { { 1, 200 } }, true, 1, 1, 9, 0, 0, "names marker 9, which the file does not have" },
        { "end before start", 16, { { 1, 1500 }, { 2, 200 } }, true, 1, 1, 2, 0, 0, "holds no frames of the file" },
        { "end past the file", 24, { { 1, 100 }, { 2, 90000 } }, true, 1, 1, 2, 100, 1999, "lies past the file's 2000 frames" },
        { "both past the file", 16, { { 1, 5000 }, { 2, 6000 } }, true, 1, 1, 2, 0, 0, "holds no frames of the file" },
    };

    vltest::ScopedTempFolder temp;
    VLWaveCache cache (nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made anew for each case and before openFile, because loops are resolved, and complaints
        // about them logged, while the file opens.
        vltest::LogCapture log;
        vltest::AiffSpec spec;
        spec.bitsPerSample = c.bits;
        spec.channels = 2;
        spec.frames = 2000;
        spec.markers = c.markers;
        spec.writeInstrument = c.instrument;
        spec.loopType = c.type;
        spec.loopStartId = c.startId;
        spec.loopEndId = c.endId;

        // Turns the case name into a file name, so "16-bit" becomes 16_bit.aiff. The names must
        // differ: the cache is shared by all cases, and a repeated path would return the earlier
        // entry, already open with the earlier loop.
        const auto file = temp.getChildFile (juce::String (c.name).replaceCharacters (" ,-", "___") + ".aiff");
        const auto bytes = vltest::makeAiff (spec);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        auto cached = cache.findOrCreate (file.getFullPathName());
        ASSERT_TRUE (cached->openFile());
        EXPECT_EQ (cached->lengthInSamples, 2000);
        EXPECT_EQ (cached->loopStart, c.expectedStart);
        EXPECT_EQ (cached->loopEnd, c.expectedEnd);

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (log.getNewMessages().joinIntoString ("\n").contains (c.logged)) << c.logged;
        }

        // A sample from the second channel shows that dropping or clamping a loop leaves the audio
        // readable, with channels and sample width decoded correctly.
        const auto frames = readAll (*cached, 2, 2000);
        EXPECT_FLOAT_EQ (frames.getSample (1, 1234), vltest::aiffFrameValue (spec, 1, 1234));
    }
}

// A MARK chunk whose count claims all 65 535 markers: JUCE's reader reads that many from
// whatever follows. The loop is still found among them, and a loop naming a marker none
// of them has is dropped after one pass, not one lookup per marker.
TEST (WaveCacheFile, AnAiffClaimingEveryMarkerStillResolvesItsLoop)
{
    struct Case
    {
        int endId;
        int expectedStart, expectedEnd;
    };

    const Case cases[] = { { 2, 200, 1499 }, { 0x7123, 0, 0 } };
    vltest::ScopedTempFolder temp;
    VLWaveCache cache (nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.endId);
        vltest::AiffSpec spec;
        spec.frames = 2000;
        spec.markers = { { 1, 200 }, { 2, 1500 } };
        spec.writeInstrument = true;
        spec.loopStartId = 1;
        spec.loopEndId = c.endId;

        auto bytes = vltest::makeAiff (spec);
        const auto* begin = static_cast<const char*> (bytes.getData());
        // The view carries the block's size because the data holds zero bytes, at which a plain C
        // string search would stop.
        const auto marks = std::string_view (begin, bytes.getSize()).find ("MARK");
        ASSERT_NE (marks, std::string_view::npos);
        // The marker count follows the chunk's four-byte id and four-byte size as a big-endian
        // 16-bit value, so 0xff in both bytes makes 65535. The chunk's size and the two real
        // markers stay as they were.
        static_cast<juce::uint8*> (bytes.getData())[marks + 8] = 0xff;
        static_cast<juce::uint8*> (bytes.getData())[marks + 9] = 0xff;

        const auto file = temp.getChildFile ("markers-" + juce::String (c.endId) + ".aiff");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        auto cached = cache.findOrCreate (file.getFullPathName());
        ASSERT_TRUE (cached->openFile());
        EXPECT_EQ (cached->loopStart, c.expectedStart);
        EXPECT_EQ (cached->loopEnd, c.expectedEnd);
    }
}

// A WAV sampler chunk's loop frames are unsigned 32-bit values, its end inclusive: a loop
// beyond the range of int, reversed or past the file is dropped or clamped like an AIFF
// loop, never handed on as a negative or foreign frame.
TEST (WaveCacheFile, WavSamplerLoopsStayWithinTheFile)
{
    struct Case
    {
        const char* name;
        juce::uint32 start, end;
        int expectedStart, expectedEnd;
        const char* logged;
    };

    // The end is inclusive here, so 40 stays 40, while an AIFF end marker at 40 would give 39.
    // Read as a signed int, 0xfe000008 would be -33554424 and 0xffffffff would be -1; the first
    // must drop the loop, and the second must clamp to frame 999 as any other end past the file
    // does.
    const Case cases[] = {
        { "as written", 8, 40, 8, 40, nullptr },
        { "start beyond the range of int", 0xfe000008, 40, 0, 0, "holds no frames of the file" },
        { "end past the file", 8, 5000, 8, 999, "lies past the file's 1000 frames" },
        { "end at the largest frame", 8, 0xffffffff, 8, 999, "lies past the file's 1000 frames" },
        { "end before start", 40, 8, 0, 0, "holds no frames of the file" },
    };

    vltest::ScopedTempFolder temp;
    const auto written = temp.getChildFile ("written.wav");
    // Written with a loop so that the file has a sampler chunk to patch. The end passed in is
    // exclusive: 41 is stored as 40, which the first case expects.
    ASSERT_TRUE (vltest::writeAudioFile (written, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000, 8, 41 }));
    juce::MemoryBlock original;
    ASSERT_TRUE (written.loadFileAsData (original));
    const auto* begin = static_cast<const char*> (original.getData());
    const auto sampler = std::string_view (begin, original.getSize()).find ("smpl");
    ASSERT_NE (sampler, std::string_view::npos);

    VLWaveCache cache (nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        vltest::LogCapture log;

        // The first loop's start and end follow the chunk's header (8 bytes) and 36 bytes of
        // sampler fields, after the loop's id and type.
        auto bytes = original;
        // Works on a copy of the original bytes, so one case's values don't carry over into the
        // next.
        auto* loop = static_cast<juce::uint8*> (bytes.getData()) + sampler + 8 + 36 + 8;
        // Shifts the bytes out one by one, which gives the file's byte order on any host: 5000, or
        // 0x1388, is stored as 88 13 00 00.
        const auto writeLittleEndian = [] (juce::uint8* at, juce::uint32 value)
        {
            for (int i = 0; i < 4; ++i)
                at[i] = (juce::uint8) (value >> (8 * i));
        };
        writeLittleEndian (loop, c.start);
        writeLittleEndian (loop + 4, c.end);

        const auto file = temp.getChildFile (juce::String (c.name).replaceCharacters (" ", "_") + ".wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        auto cached = cache.findOrCreate (file.getFullPathName());
        ASSERT_TRUE (cached->openFile());
        EXPECT_EQ (cached->loopStart, c.expectedStart);
        EXPECT_EQ (cached->loopEnd, c.expectedEnd);

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (log.getNewMessages().joinIntoString ("\n").contains (c.logged)) << c.logged;
        }
    }
}


// Lost values in a float file (NaN, infinity) read as silence, in memory and streamed alike.
TEST (WaveCacheFile, NonFiniteFloatSamplesReadAsZero)
{
    vltest::ScopedTempFolder temp;
    juce::AudioBuffer<float> frames (2, 100);
    // A quarter is exact in binary floating point, so the untouched neighbours can be compared for
    // equality after the trip through the file.
    for (int i = 0; i < 100; ++i)
    {
        frames.setSample (0, i, 0.25f);
        frames.setSample (1, i, -0.25f);
    }

    // One NaN and both infinities, spread over both channels and including the last frame, so a
    // check that covers one channel or stops short of the end would be noticed.
    frames.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    frames.setSample (1, 20, std::numeric_limits<float>::infinity());
    frames.setSample (0, 99, -std::numeric_limits<float>::infinity());

    const auto file = temp.getChildFile ("lost.wav");
    {
        // The inner scope destroys the writer before the file is opened again, which completes the
        // header and flushes the data. The writer takes over the released stream. At 32 bits JUCE
        // writes floats, which can hold NaN and infinity where integer samples can't.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (frames, 0, 100);
    }

    VLWaveCache cache (nullptr);
    auto cached = cache.findOrCreate (file.getFullPathName());
    ASSERT_TRUE (cached->openFile());

    // Read before the whole-file buffer exists, so these samples come from the file, and the loop
    // below can hold the streamed and the in-memory path to the same result.
    const auto streamed = readAll (*cached, 2, 100);
    cached->loadPreloadBuffer();
    ASSERT_TRUE (cached->preloadLoaded);

    for (const juce::AudioBuffer<float>* buffer : { &streamed, static_cast<const juce::AudioBuffer<float>*> (cached->preloadBuffer.get()) })
    {
        EXPECT_EQ (buffer->getSample (0, 10), 0.0f);
        EXPECT_EQ (buffer->getSample (1, 20), 0.0f);
        EXPECT_EQ (buffer->getSample (0, 99), 0.0f);
        EXPECT_EQ (buffer->getSample (0, 11), 0.25f);
        EXPECT_EQ (buffer->getSample (1, 10), -0.25f);
    }
}

TEST (WaveCacheFile, BytesAfterTheDeclaredRiffSizeAreNoChunksAndTheFileOpens)
{
    vltest::ScopedTempFolder temp;

    // Padding and tags that writers leave after the RIFF size, as players read them;
    // the 20 bytes would read as a chunk header claiming far more than the file.
    for (const auto trailing : { 1, 7, 20 })
    {
        SCOPED_TRACE (trailing);
        const auto file = temp.getChildFile ("trailing-" + juce::String (trailing) + ".wav");
        ASSERT_TRUE (vltest::writeAudioFile (file, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000 }));
        {
            // JUCE opens an existing file for output at its end, so the bytes are appended and the
            // RIFF size in the header stays as it was. The scope closes the stream, so the bytes
            // are on disk before openFile looks.
            juce::FileOutputStream out (file);
            out.writeRepeatedByte ((juce::uint8) 0xee, (size_t) trailing);
        }

        VLWaveCache cache (nullptr);
        auto cached = cache.findOrCreate (file.getFullPathName());
        testing::internal::CaptureStdout();
        EXPECT_TRUE (cached->openFile());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ (cached->lengthInSamples.load(), 1000);
    }
}

// Builds the broken files first and then runs them through one table. Several start as valid files
// with a single fact spoiled, so a refusal can be put down to that fact.
TEST (WaveCacheFile, BadFilesStayClosed)
{
    vltest::ScopedTempFolder temp;
    const auto makeValidWav = [&] (const juce::String& name)
    {
        auto file = temp.getChildFile (name);
        vltest::writeAudioFile (file, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4000 });
        return file;
    };

    // The header still promises 4000 stereo frames of 16 bits, 16000 bytes, but half of the file
    // is gone.
    auto truncated = makeValidWav ("truncated.wav");
    {
        juce::MemoryBlock data;
        truncated.loadFileAsData (data);
        truncated.replaceWithData (data.getData(), data.getSize() / 2);
    }

    auto zeroRate = makeValidWav ("zero-rate.wav");
    vltest::patchWavHeader (zeroRate, 2, 0);

    auto zeroChannels = makeValidWav ("zero-channels.wav");
    vltest::patchWavHeader (zeroChannels, 0, 44100);

    // Begins with the right four letters and the right extension, so recognising the file by
    // either alone would accept it. The FLAC text further down does the same for its format.
    auto corrupt = temp.getChildFile ("corrupt.wav");
    corrupt.replaceWithText ("RIFF this is not audio at all, just some text posing as a wave file");

    auto empty = temp.getChildFile ("empty.aiff");
    empty.create();

    auto corruptFlac = temp.getChildFile ("corrupt.flac");
    corruptFlac.replaceWithText ("fLaC but nothing else");

    auto ogg = temp.getChildFile ("sample.ogg");
    ogg.replaceWithText ("OggS");

    // A folder may carry an audio extension, so the existence check has to ask for a regular file.
    auto folder = temp.getChildFile ("folder.wav");
    folder.createDirectory();

    // Opening a pipe for reading blocks until someone opens it for writing. The entry has to turn
    // it away before opening it, or this test would hang.
    auto fifo = temp.getChildFile ("pipe.wav");
    ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);

    // A valid AIFF whose COMM chunk claims to run far past the end of the file.
    auto badChunk = temp.getChildFile ("bad-chunk.aiff");
    {
        auto bytes = vltest::makeAiff ({});
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        // The patches below use fixed offsets: the FORM header takes 12 bytes, so the first
        // chunk's id is at 12, its size at 16 and its fields from 20. The assertion guards that
        // layout.
        jassert (std::memcmp (data + 12, "COMM", 4) == 0);
        // The top byte of the big-endian chunk size, which makes the chunk claim about 2 GB.
        data[16] = 0x7f;
        badChunk.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // A valid WAV followed by a "smpl" chunk that claims 2 GB, counted in the RIFF size.
    auto hugeLoops = makeValidWav ("huge-loops.wav");
    {
        juce::FileOutputStream out (hugeLoops);
        out.write ("smpl", 4);
        out.writeInt (0x7ffffff0);
        out.writeInt (0);
        // File::getSize asks the file system, so the twelve appended bytes must be written out
        // first. The new RIFF size then includes the chunk, which makes its false length count;
        // bytes beyond the RIFF size are ignored, as the test before this one shows.
        out.flush();
        out.setPosition (4);
        out.writeInt ((int) hugeLoops.getSize() - 8);
    }

    auto noCommon = temp.getChildFile ("no-comm.aif");
    {
        auto bytes = vltest::makeAiff ({});
        // Renaming the chunk keeps every size and offset valid, so the missing COMM chunk is the
        // only thing wrong.
        std::memcpy (static_cast<char*> (bytes.getData()) + 12, "COMX", 4);
        noCommon.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // A COMM chunk whose sample rate JUCE cannot decode: its reader would stop before
    // setting the byte order and still hand the file on.
    auto undecodableRate = temp.getChildFile ("undecodable-rate.aiff");
    {
        auto bytes = vltest::makeAiff ({});
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        jassert (std::memcmp (data + 12, "COMM", 4) == 0);
        data[28] = 0x3f;   // the rate's exponent, after channels, frames and bits
        undecodableRate.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // COMM chunks whose frames are under a byte (no channels, or fewer than 8 bits): JUCE's
    // AIFF readers divide by the frame's size in bytes.
    const auto withCommonFields = [&] (const char* name, int channels, int bits)
    {
        auto bytes = vltest::makeAiff ({});
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        jassert (std::memcmp (data + 12, "COMM", 4) == 0);
        // Channels and bits are big-endian 16-bit fields at 20 and 26, with the four-byte frame
        // count between them left untouched.
        data[20] = (juce::uint8) (channels >> 8);
        data[21] = (juce::uint8) channels;
        data[26] = (juce::uint8) (bits >> 8);
        data[27] = (juce::uint8) bits;
        const auto file = temp.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };
    const auto noChannelsAiff = withCommonFields ("no-channels.aiff", 0, 16);
    const auto fourBitAiff = withCommonFields ("four-bit.aiff", 1, 4);
    const auto wrappingFrameAiff = withCommonFields ("wrapping-frame.aiff", 0x8000, 0x2000);

    // A second COMM chunk whose header starts just before the FORM's declared end.
    const auto commonPastTheForm = temp.getChildFile ("common-past-the-form.aiff");
    {
        auto bytes = vltest::makeAiff ({});
        // The FORM's content begins after 8 bytes, so this puts its declared end two bytes into
        // the chunk appended below: the id starts inside the form and the rest lies outside.
        const auto formSize = (juce::uint32) bytes.getSize() - 8 + 2;
        // Eight bytes of chunk header and 18 of content. The elements not listed are zero, so a
        // reader that took this chunk as the real one would see no channels and no frames.
        const char trailing[26] = { 'C', 'O', 'M', 'M', 0, 0, 0, 18 };
        bytes.append (trailing, sizeof (trailing));
        // Fetched after the append, which may move the block's memory and leave an earlier pointer
        // dangling.
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        for (int b = 0; b < 4; ++b)
            data[4 + b] = (juce::uint8) (formSize >> (8 * (3 - b)));
        commonPastTheForm.replaceWithData (bytes.getData(), bytes.getSize());
    }

    struct Case { juce::File file; const char* printed; };
    // Paths that are not regular files print one text and unusable contents the other. The
    // zero-rate file is expected to print the first, although it exists, while the zero-channel
    // one prints the second.
    const Case cases[] = {
        { noChannelsAiff, "is an unrecognizable format." },
        { fourBitAiff, "is an unrecognizable format." },
        { wrappingFrameAiff, "is an unrecognizable format." },
        { commonPastTheForm, "is an unrecognizable format." },
        { temp.getChildFile ("missing.wav"), "does not exist!" },
        { folder, "does not exist!" },
        { fifo, "does not exist!" },
        { badChunk, "is an unrecognizable format." },
        { noCommon, "is an unrecognizable format." },
        { undecodableRate, "is an unrecognizable format." },
        { hugeLoops, "is an unrecognizable format." },
        { ogg, "is an unrecognizable format." },
        { truncated, "is an unrecognizable format." },
        { corrupt, "is an unrecognizable format." },
        { empty, "is an unrecognizable format." },
        { corruptFlac, "is an unrecognizable format." },
        { zeroRate, "does not exist!" },
        { zeroChannels, "is an unrecognizable format." },
    };

    VLWaveCache cache (nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        auto cached = cache.findOrCreate (c.file.getFullPathName());
        CountingListener listener;
        cached->addListener (&listener);

        // GoogleTest allows one capture of standard output at a time, so it has to be collected
        // before the next case starts its own.
        testing::internal::CaptureStdout();
        EXPECT_FALSE (cached->openFile());
        const auto printed = testing::internal::GetCapturedStdout();

        EXPECT_NE (printed.find (c.printed), std::string::npos) << printed;
        EXPECT_FALSE (cached->isOpen);
        // Listeners hear of successful opens only; a client waiting for this call learns of a
        // failure from openFile's result.
        EXPECT_EQ (listener.calls, 0);

        const auto buffer = readAll (*cached, 2, 64);
        EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

        // Loading a closed entry has to leave it unloaded rather than produce a buffer of silence
        // that looks like a sample.
        cached->loadPreloadBuffer();
        EXPECT_FALSE (cached->preloadLoaded);
        cached->removeListener (&listener);
    }
}

// Paths are compared as written, with case and backslashes kept. Two spellings of one file
// therefore get two entries, each with its own open state.
TEST (WaveCache, HandsOutOneObjectPerExactPath)
{
    VLWaveCache cache (nullptr);
    auto a = cache.findOrCreate ("Samples\\piano.wav");
    auto b = cache.findOrCreate ("Samples\\piano.wav");
    auto c = cache.findOrCreate ("samples\\Piano.wav");

    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
    EXPECT_EQ (cache.getNumFiles(), 2);
    EXPECT_EQ (a->path, "Samples\\piano.wav");
    EXPECT_FALSE (a->isOpen);
}

TEST (WaveCache, ReleasedFileLivesUntilItsLastHolderLetsGoThenTheRegistryDestroysIt)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("held.wav");
    ASSERT_TRUE (vltest::writeAudioFile (file, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 500 }));

    VLWaveCache cache (nullptr);
    auto held = cache.findOrCreate (file.getFullPathName());
    ASSERT_TRUE (held->openFile());

    // Takes the entry out of the registry but doesn't destroy it, since the test still holds a
    // reference. It moves to the retired ones, which are counted apart.
    cache.release (held.get());
    EXPECT_FALSE (cache.contains (held.get()));
    EXPECT_EQ (cache.getNumRetiredFiles(), 1);

    // Still readable by whoever holds it, and the path now gets a fresh object.
    EXPECT_GT (readAll (*held, 1, 500).getMagnitude (0, 500), 0.0f);
    auto fresh = cache.findOrCreate (file.getFullPathName());
    EXPECT_NE (fresh, held);
    EXPECT_FALSE (fresh->isOpen);

    // Dropping the last outside reference does not destroy it on this (any) thread;
    // the registry's next call does.
    const auto* raw = held.get();
    held = nullptr;
    EXPECT_EQ (cache.getNumRetiredFiles(), 1);
    EXPECT_FALSE (cache.contains (raw));
    cache.release (fresh.get());
    // Dropped before clear, so that no outside holder is left and clear can destroy both retired
    // entries; a reference still held here would keep the count above zero.
    fresh = nullptr;
    cache.clear();
    EXPECT_EQ (cache.getNumRetiredFiles(), 0);
    EXPECT_EQ (cache.getNumFiles(), 0);

    // Releasing something that is not registered is ignored.
    auto other = cache.findOrCreate ("x.wav");
    cache.release (other.get());
    // The second call finds nothing registered and must change nothing. The local reference keeps
    // the pointer valid for it.
    cache.release (other.get());
    EXPECT_EQ (cache.getNumFiles(), 0);
}

TEST (WaveCache, TwoThreadsAskingForOneFileOpenItOnce)
{
    vltest::ScopedTempFolder temp;
    const auto file = temp.getChildFile ("shared.wav");
    ASSERT_TRUE (vltest::writeAudioFile (file, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 20000 }));
    const auto path = file.getFullPathName();

    // A race may not show in a single run, so it is repeated, each round with a new cache in which
    // the entry starts closed.
    for (int round = 0; round < 20; ++round)
    {
        VLWaveCache cache (nullptr);
        CountingListener listener;
        // Created before the threads start so that the listener is in place before either of them
        // can open the file. It also gives the object that both lookups must return.
        auto registered = cache.findOrCreate (path);
        registered->addListener (&listener);

        std::atomic<int> ready { 0 };
        VLWaveCacheFile::Ptr seen[2];
        bool opened[2] {};

        auto work = [&] (int i)
        {
            // Each thread announces itself and spins until both have arrived, which brings their
            // lookups and opens as close together as possible.
            ++ready;
            while (ready < 2) {}
            // Each thread writes only its own element of the two arrays, and they are read after
            // the joins, so they need no lock.
            seen[i] = cache.findOrCreate (path);
            opened[i] = seen[i]->openFile();

            juce::AudioBuffer<float> buffer (2, 256);
            seen[i]->readSamples (&buffer, 0, 256, 1000 * i);
        };

        std::thread first (work, 0), second (work, 1);
        first.join();
        second.join();

        ASSERT_EQ (seen[0], registered);
        ASSERT_EQ (seen[1], registered);
        EXPECT_TRUE (opened[0]);
        EXPECT_TRUE (opened[1]);
        EXPECT_EQ (cache.getNumFiles(), 1);
        // Both openFile calls return true, but only the one that did the opening notifies; the
        // other finds the file open.
        EXPECT_EQ (listener.calls, 1);
        registered->removeListener (&listener);
    }
}

TEST (WaveCache, FindingFilesWhileAnotherThreadReleasesThem)
{
    VLWaveCache cache (nullptr);
    std::atomic<bool> stop { false };

    std::thread releaser ([&]
    {
        while (! stop)
        {
            // No such file is needed, as nothing is opened: the test concerns the registry's own
            // bookkeeping. The entry released here may be the one the main thread has just been
            // given, and its reference must keep that usable.
            auto file = cache.findOrCreate ("a.wav");
            cache.release (file.get());
            juce::ignoreUnused (cache.getMemoryUsage());
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // Even rounds compete with the releaser for one path, while odd rounds ask for a path that
        // stays registered, so lookups of both kinds run against a changing registry.
        auto file = cache.findOrCreate (i % 2 == 0 ? "a.wav" : "b.wav");
        EXPECT_TRUE (file->path == "a.wav" || file->path == "b.wav");
        juce::ignoreUnused (cache.getMemoryUsage());
    }

    stop = true;
    // Joined before clear, so the releaser's last reference is gone and no thread can register the
    // path again. With the loop's own references gone too, clear can empty both the registered and
    // the retired entries.
    releaser.join();
    cache.clear();
    EXPECT_EQ (cache.getNumFiles(), 0);
    EXPECT_EQ (cache.getNumRetiredFiles(), 0);
}
