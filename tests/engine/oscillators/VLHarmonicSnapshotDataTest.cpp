/*
 * Checks that harmonic snapshot files load with their header and frames in place, that bad files
 * are refused with an exact message, and that loaded frames are interpolated over time. Apart from
 * the FIFO, missing-file and empty-data tests, the tests describe a file in a contents structure,
 * have the support writer put it into a temporary folder and pass the result to loadFromFile. A
 * failed load must leave the data object as it was, whether that was empty or holding an earlier
 * snapshot.
 */
#include "engine/oscillators/VLHarmonicSnapshotData.h"
#include "support/VLSnapshotFileWriter.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>

namespace
{
// Packs the position into the value, so that a mixed-up index shows in the number: frame 2,
// partial 31 on the second channel gives 2 + 0.31 + 100 = 102.31. The partial adds at most 0.63,
// which keeps it from running into the next frame's whole number.
float stereoAmplitude (int frame, int channel, int partial)
{
    return (float) frame + 0.01f * (float) partial + (channel == 1 ? 100.0f : 0.0f);
}

struct RejectedFileCase
{
    // Becomes the last part of the generated test's name, so it must be unique and hold nothing
    // but letters, digits and underscores, as googletest requires.
    const char* name;
    // Changes an otherwise loadable description before it is written; fields it leaves alone keep
    // the writer's defaults.
    std::function<void (vltest::SnapshotFileContents&)> spoil;
    juce::String expectedError;
};

class HarmonicSnapshotFileRejection : public testing::TestWithParam<RejectedFileCase>
{
};
} // namespace

TEST (HarmonicSnapshotData, readsHeaderAndStereoFramesInFileOrder)
{
    vltest::ScopedTempFolder folder;
    vltest::SnapshotFileContents contents;
    contents.sampleRate = 48000.0f;
    contents.hopSize = 480;
    contents.frameCount = 3;
    contents.loopStart = 1;
    contents.loopEnd = 3;
    contents.releaseStart = 2;
    contents.baseFrequency = 261.5f;
    contents.channelCount = 2;
    contents.amplitude = stereoAmplitude;

    VLHarmonicSnapshotData data;
    juce::String error;
    // An assertion that ends the test, because the checks below index into frames that exist only
    // after a successful load. The streamed text shows the loader's reason on failure.
    ASSERT_TRUE (data.loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("a.hsshot"), contents), &error)) << error;

    EXPECT_EQ (data.sampleRate, 48000.0f);
    EXPECT_EQ (data.hopSize, 480);
    EXPECT_EQ (data.frameCount, 3);
    EXPECT_EQ (data.loopStart, 1);
    EXPECT_EQ (data.loopEnd, 3);
    EXPECT_EQ (data.releaseStart, 2);
    EXPECT_EQ (data.baseFrequency, 261.5f);
    EXPECT_EQ (data.numChannels, 2);
    // The duration is the hop size over the sample rate, in seconds: 480 / 48000 = 0.01.
    EXPECT_DOUBLE_EQ (data.getFrameDuration(), 0.01);

    for (int channel = 0; channel < 2; ++channel)
    {
        // The size must be right before the loop indexes the vector, since operator[] does no
        // bounds check.
        ASSERT_EQ (data.channels[(size_t) channel].size(), 3u);

        for (int frame = 0; frame < 3; ++frame)
            for (int partial : { 0, 31, 63 })
                EXPECT_EQ (data.channels[(size_t) channel][(size_t) frame][(size_t) partial], stereoAmplitude (frame, channel, partial))
                    << "channel " << channel << " frame " << frame << " partial " << partial;
    }
}

TEST (HarmonicSnapshotData, channelCountOfZeroOrBelowMeansMono)
{
    vltest::ScopedTempFolder folder;

    for (int channelCount : { 0, -3 })
    {
        vltest::SnapshotFileContents contents;
        contents.channelCount = channelCount;
        VLHarmonicSnapshotData data;
        ASSERT_TRUE (data.loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("m.hsshot"), contents)));
        EXPECT_EQ (data.numChannels, 1);
        // The frame count was left at the writer's default, which is 4.
        EXPECT_EQ (data.channels[0].size(), 4u);
        EXPECT_TRUE (data.channels[1].empty());
    }
}

// The frame positions are bounds, not indices, so a value equal to the frame count is legal. With
// 4 frames, 4 passes here, while the rejection table has 5 refused as a loop end.
TEST (HarmonicSnapshotData, loopAndReleaseMayPointAtTheEndOfTheLastFrame)
{
    vltest::ScopedTempFolder folder;
    vltest::SnapshotFileContents contents;
    contents.frameCount = 4;
    contents.loopStart = 0;
    contents.loopEnd = 4;
    contents.releaseStart = 4;

    VLHarmonicSnapshotData data;
    juce::String error;
    EXPECT_TRUE (data.loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("e.hsshot"), contents), &error)) << error;
}

TEST_P (HarmonicSnapshotFileRejection, givesTheErrorAndNoSnapshot)
{
    vltest::ScopedTempFolder folder;
    vltest::SnapshotFileContents contents;
    GetParam().spoil (contents);
    const auto file = vltest::writeSnapshotFile (folder.getChildFile ("bad.hsshot"), contents);

    VLHarmonicSnapshotData data;
    juce::String error;
    EXPECT_FALSE (data.loadFromFile (file, &error));
    EXPECT_EQ (error, GetParam().expectedError);
    // The object was new, so a frame count of 0 and an empty first channel show that nothing from
    // the bad file was kept.
    EXPECT_EQ (data.frameCount, 0);
    EXPECT_TRUE (data.channels[0].empty());

    // The error pointer is optional; without it the load must still fail cleanly instead of
    // writing through null.
    VLHarmonicSnapshotData withoutErrorText;
    EXPECT_FALSE (withoutErrorText.loadFromFile (file));
}

// The byte counts follow from 64 partials of 4 bytes, 256 bytes per frame and channel: 4 mono
// frames need 1024 and 3 hold 768. A claim of 2^30 frames needs 274877906944 bytes, which does not
// fit in 32 bits, so the size must be worked out in a wider type. The case with zero frames and
// three channels has two faults and expects the message about frames, which fixes the order of
// those checks. Message texts are compared whole, so rewording one in the loader means changing it
// here.
INSTANTIATE_TEST_SUITE_P (
    BadFiles, HarmonicSnapshotFileRejection,
    testing::Values (
        RejectedFileCase { "badMagic", [] (auto& c) { c.magic = "SSHOT002"; }, "Not a valid .hsshot file (bad magic bytes)" },
        RejectedFileCase { "shortMagic", [] (auto& c) { c.magic = "SSH"; c.framesToWrite = 0; c.bytesToCut = 56; }, "Not a valid .hsshot file (bad magic bytes)" },
        RejectedFileCase { "binCount32", [] (auto& c) { c.binCount = 32; }, "Unsupported bin count: 32 (expected 64)" },
        RejectedFileCase { "zeroFramesThreeChannels", [] (auto& c) { c.frameCount = 0; c.channelCount = 3; }, "Snapshot file contains zero frames" },
        RejectedFileCase { "negativeFrames", [] (auto& c) { c.frameCount = -2; }, "Snapshot file contains zero frames" },
        RejectedFileCase { "threeChannels", [] (auto& c) { c.channelCount = 3; }, "Unsupported channel count: 3 (expected 1 or 2)" },
        RejectedFileCase { "hopZero", [] (auto& c) { c.hopSize = 0; }, "Unsupported hop size: 0 (expected above 0)" },
        RejectedFileCase { "hopNegative", [] (auto& c) { c.hopSize = -441; }, "Unsupported hop size: -441 (expected above 0)" },
        RejectedFileCase { "rateZero", [] (auto& c) { c.sampleRate = 0.0f; }, "Unsupported sample rate: 0 (expected above 0)" },
        RejectedFileCase { "rateNegative", [] (auto& c) { c.sampleRate = -44100.0f; }, "Unsupported sample rate: -44100 (expected above 0)" },
        RejectedFileCase { "rateNaN", [] (auto& c) { c.sampleRate = std::nanf (""); }, "Unsupported sample rate: nan (expected above 0)" },
        RejectedFileCase { "loopStartNegative", [] (auto& c) { c.loopStart = -1; }, "Loop start -1 is outside the frames (0 to 4)" },
        RejectedFileCase { "loopEndPastEnd", [] (auto& c) { c.loopEnd = 5; }, "Loop end 5 is outside the frames (0 to 4)" },
        RejectedFileCase { "releasePastEnd", [] (auto& c) { c.releaseStart = 99; }, "Release start 99 is outside the frames (0 to 4)" },
        RejectedFileCase { "fewerFramesThanClaimed", [] (auto& c) { c.framesToWrite = 3; },
                           "Snapshot file is truncated: 4 frames need 1024 bytes after the header, but it holds 768" },
        RejectedFileCase { "lastFrameCut", [] (auto& c) { c.channelCount = 2; c.bytesToCut = 4; },
                           "Snapshot file is truncated: 4 frames need 2048 bytes after the header, but it holds 2044" },
        RejectedFileCase { "hugeClaimedFrameCount", [] (auto& c) { c.frameCount = 1 << 30; c.framesToWrite = 1; c.loopEnd = 0; },
                           "Snapshot file is truncated: 1073741824 frames need 274877906944 bytes after the header, but it holds 256" },
        RejectedFileCase { "headerCutShort", [] (auto& c) { c.framesToWrite = 0; c.bytesToCut = 50; }, "Unsupported bin count: 0 (expected 64)" },
        RejectedFileCase { "rateTiny", [] (auto& c) { c.sampleRate = 1.0e-30f; }, "Unsupported sample rate: 1e-30 (expected 1000 to 1000000)" },
        RejectedFileCase { "hopHuge", [] (auto& c) { c.hopSize = 1 << 30; }, "Unsupported hop size: 1073741824 (expected at most 1048576)" },
        RejectedFileCase { "baseNaN", [] (auto& c) { c.baseFrequency = std::nanf (""); }, "Unsupported base frequency: nan (expected above 0 and at most 100000)" },
        RejectedFileCase { "baseZero", [] (auto& c) { c.baseFrequency = 0.0f; }, "Unsupported base frequency: 0 (expected above 0 and at most 100000)" },
        RejectedFileCase { "baseNegative", [] (auto& c) { c.baseFrequency = -440.0f; }, "Unsupported base frequency: -440 (expected above 0 and at most 100000)" },
        RejectedFileCase { "amplitudeHuge", [] (auto& c) { c.amplitude = [] (int frame, int, int partial) { return frame == 2 && partial == 5 ? 1.0e30f : 0.5f; }; },
                           "Partial amplitude 1e+30 in frame 2 is outside -1000 to 1000" }),
    [] (const testing::TestParamInfo<RejectedFileCase>& param) { return std::string (param.param.name); });

// Lost values (NaN, infinity) are silence; the rest of the frame keeps its values.
TEST (HarmonicSnapshotData, nonFiniteAmplitudesLoadAsSilence)
{
    vltest::ScopedTempFolder folder;
    vltest::SnapshotFileContents contents;
    // A value that is not finite costs one partial, whereas a finite value out of range, such as
    // the 1e30 in the rejection table, costs the whole file.
    contents.amplitude = [] (int frame, int, int partial)
    {
        if (frame == 1 && partial == 3) return std::numeric_limits<float>::quiet_NaN();
        if (frame == 2 && partial == 4) return -std::numeric_limits<float>::infinity();
        return 0.25f;
    };

    VLHarmonicSnapshotData data;
    juce::String error;
    ASSERT_TRUE (data.loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("lost.hsshot"), contents), &error)) << error;
    EXPECT_EQ (data.channels[0][1][3], 0.0f);
    EXPECT_EQ (data.channels[0][2][4], 0.0f);
    EXPECT_EQ (data.channels[0][1][4], 0.25f);
}

// Only regular files are read: a FIFO without a writer would block forever.
TEST (HarmonicSnapshotData, aFifoIsRefusedAtOnce)
{
    vltest::ScopedTempFolder folder;
    const auto fifo = folder.getChildFile ("pipe.hsshot");
    // Creating the pipe must succeed first; otherwise the load would fail for a missing file and
    // the message check would mislead.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    VLHarmonicSnapshotData data;
    juce::String error;
    EXPECT_FALSE (data.loadFromFile (fifo, &error));
    EXPECT_EQ (error, "cannot read " + fifo.getFullPathName() + ": not a regular file");
}

TEST (HarmonicSnapshotData, missingFileNamesItsPath)
{
    vltest::ScopedTempFolder folder;
    const auto missing = folder.getChildFile ("nowhere.hsshot");

    VLHarmonicSnapshotData data;
    juce::String error;
    EXPECT_FALSE (data.loadFromFile (missing, &error));
    // The wording differs from that for a FIFO, so a path that does not exist can be told from one
    // that exists but is not a regular file.
    EXPECT_EQ (error, "Cannot open: " + missing.getFullPathName());
}

TEST (HarmonicSnapshotData, rejectedFileKeepsThePreviousSnapshot)
{
    vltest::ScopedTempFolder folder;
    vltest::SnapshotFileContents good;
    good.frameCount = 2;
    vltest::SnapshotFileContents bad;
    // Only the bin count is spoilt; the frame count stays at the default of 4. Had the loader
    // stored header fields before checking them, the count below would read 4 instead of 2.
    bad.binCount = 16;

    VLHarmonicSnapshotData data;
    ASSERT_TRUE (data.loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("g.hsshot"), good)));
    EXPECT_FALSE (data.loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("b.hsshot"), bad)));
    EXPECT_EQ (data.frameCount, 2);
    EXPECT_EQ (data.channels[0].size(), 2u);
}

TEST (HarmonicSnapshotData, interpolatesBetweenFramesAndHoldsTheLastOne)
{
    vltest::ScopedTempFolder folder;
    vltest::SnapshotFileContents contents;
    contents.frameCount = 3;
    contents.channelCount = 2;
    contents.amplitude = stereoAmplitude;

    VLHarmonicSnapshotData data;
    ASSERT_TRUE (data.loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("i.hsshot"), contents)));

    // The time divided by the frame duration gives a position between frames: 0.0125 s is position
    // 1.25, a quarter of the way from frame 1 to frame 2, hence 1.25. A time past the end, such as
    // 0.5 s, stays on frame 2. Channel numbers out of range go to the nearest channel: 7 reads the
    // second and -1 the first.
    struct Case
    {
        double time;
        int channel;
        float expectedPartial0;
    };

    // Frames are 10 ms apart; frame f holds f (+100 on the second channel) for partial 1.
    for (const auto& c : { Case { 0.0, 0, 0.0f }, Case { 0.005, 0, 0.5f }, Case { 0.0125, 0, 1.25f },
                           Case { 0.02, 0, 2.0f }, Case { 0.5, 0, 2.0f }, Case { 0.005, 1, 100.5f },
                           Case { 0.005, 7, 100.5f }, Case { 0.005, -1, 0.5f } })
    {
        float frame[64];
        data.getInterpolatedFrame (c.time, c.channel, frame);
        EXPECT_NEAR (frame[0], c.expectedPartial0, 1.0e-5f) << "time " << c.time << " channel " << c.channel;
        // The first and last partials differ by 0.63 in all frames, so blending must keep that
        // gap. The tolerance is wider here because subtracting floats near 100 loses digits.
        EXPECT_NEAR (frame[63] - frame[0], 0.63f, 1.0e-4f);
    }
}

TEST (HarmonicSnapshotData, emptyDataGivesSilentFrames)
{
    VLHarmonicSnapshotData data;
    float frame[64];
    // The buffer starts with a value other than zero, so a call that returned without writing
    // would be noticed.
    std::fill (std::begin (frame), std::end (frame), 7.0f);
    data.getInterpolatedFrame (0.1, 0, frame);

    for (auto value : frame)
        EXPECT_EQ (value, 0.0f);
}
