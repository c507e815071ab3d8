/*
 * Checks the buffer that takes audio blocks and offers peak levels, clip counts and the most
 * recent samples. Levels and clip counts come from updateLevels, while pushSamples fills a ring
 * for each side that copyRecentSamples reads back, oldest sample first. Both take the number of
 * main output channels, so that channels of other buses are left out. A push gives way to a reader
 * that holds the lock.
 */
#include "engine/voices/VLScopeBuffer.h"
#include "support/VLLockHeldElsewhere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// The first list sets the length for all channels, so there must be at least one list and none may
// be longer than the first.
juce::AudioBuffer<float> bufferOf (std::initializer_list<std::vector<float>> channels)
{
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.begin()->size());
    int index = 0;
    for (const auto& samples : channels)
        buffer.copyFrom (index++, 0, samples.data(), (int) samples.size());
    return buffer;
}

TEST (ScopeBuffer, LevelsArePeaksOfTheMainOutputAndClipsCountOncePerBlockAndSide)
{
    struct Case
    {
        const char* name;
        int mainChannels;
        bool countClips;
        float left, right;
        int clipsLeft, clipsRight;
    };

    // Channel 2 stands for an auxiliary output: never metered.
    const auto buffer = bufferOf ({ { 0.1f, -1.5f, 1.2f }, { 0.5f, -1.0f, 0.0f }, { 9.0f, 9.0f, 9.0f } });

    // The left side has two samples beyond full scale, -1.5 and 1.2, but counts one clip for the
    // block. The right side peaks at exactly 1.0, which is not a clip.
    const Case cases[] = {
        { "stereo, counting", 2, true, 1.5f, 1.0f, 1, 0 },
        { "stereo, after the limiter", 2, false, 1.5f, 1.0f, 0, 0 },
        { "mono main: the next channel is another bus", 1, true, 1.5f, 0.0f, 1, 0 },
        { "no output", 0, true, 0.0f, 0.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VLScopeBuffer scope;
        scope.updateLevels (buffer, c.mainChannels, c.countClips);

        EXPECT_EQ (scope.levelLeft.load(), c.left);
        EXPECT_EQ (scope.levelRight.load(), c.right);
        EXPECT_EQ (scope.clipCountLeft.load(), c.clipsLeft);
        EXPECT_EQ (scope.clipCountRight.load(), c.clipsRight);
    }

    // Blocks of any length: the peak may lie anywhere in them, and a NaN is never the peak.
    for (const auto length : { 7, 8, 9, 64, 67, 1024 })
        for (const auto where : { 0, length / 2, length - 1 })
        {
            SCOPED_TRACE ("length " + std::to_string (length) + ", peak at " + std::to_string (where));
            juce::AudioBuffer<float> block (2, length);

            // The left side stays within 0.25 apart from one sample, so the peak is right only if
            // that sample is read and its sign dropped. On the right a NaN sits one place after
            // the peak, wrapping to index 0 when the peak is last.
            for (int i = 0; i < length; ++i)
            {
                block.setSample (0, i, 0.25f * std::sin (0.1f * (float) i));
                block.setSample (1, i, i == (where + 1) % length ? std::numeric_limits<float>::quiet_NaN() : 0.5f);
            }

            // Set after the loop, which would otherwise overwrite it with the sine.
            block.setSample (0, where, -0.75f);
            VLScopeBuffer scope;
            scope.updateLevels (block, 2, true);
            EXPECT_EQ (scope.levelLeft.load(), 0.75f);
            EXPECT_EQ (scope.levelRight.load(), 0.5f);
        }

    VLScopeBuffer scope;
    // Levels belong to a block but clip counts add up: two blocks give 2 on each side, although
    // the left has two samples over in each block.
    const auto hot = bufferOf ({ { 2.0f, 3.0f }, { 1.01f, 0.0f } });
    scope.updateLevels (hot, 2, true);
    scope.updateLevels (hot, 2, true);
    EXPECT_EQ (scope.clipCountLeft.load(), 2);
    EXPECT_EQ (scope.clipCountRight.load(), 2);
}

TEST (ScopeBuffer, RingsKeepTheLastSamplesAndAMonoOutputFeedsBoth)
{
    VLScopeBuffer scope;
    EXPECT_EQ (scope.sampleRate.load(), 44100);

    // Each sample's value is its index, negated on the right, so a value read back tells where it
    // came from. A 99 would mean that the third channel had been recorded.
    juce::AudioBuffer<float> stereo (3, 1500);
    for (int i = 0; i < 1500; ++i)
    {
        stereo.setSample (0, i, (float) i);
        stereo.setSample (1, i, (float) -i);
        stereo.setSample (2, i, 99.0f);
    }

    scope.pushSamples (stereo, 2);
    scope.pushSamples (stereo, 2); // 3000 samples: the ring wrapped
    EXPECT_EQ (scope.writePosition, 3000 % VLScopeBuffer::ringSize);

    std::vector<float> left (VLScopeBuffer::ringSize), right (VLScopeBuffer::ringSize);
    // A request for 5000 is cut to the ring's size, so vectors of that size are large enough.
    ASSERT_EQ (scope.copyRecentSamples (left.data(), right.data(), 5000), VLScopeBuffer::ringSize);
    // Of 3000 samples the oldest kept is number 3000 - ringSize. The remainder by 1500 turns that
    // into the ramp's value, as the same block was pushed twice.
    EXPECT_EQ (left.front(), (float) ((3000 - VLScopeBuffer::ringSize) % 1500)); // oldest kept
    EXPECT_EQ (left.back(), 1499.0f);
    EXPECT_EQ (right.back(), -1499.0f);

    // The right side may be null when only the left is wanted. The three samples come oldest
    // first: 1497, 1498, 1499.
    ASSERT_EQ (scope.copyRecentSamples (left.data(), nullptr, 3), 3);
    EXPECT_EQ (left[0], 1497.0f);
    EXPECT_EQ (left[2], 1499.0f);

    scope.pushSamples (stereo, 1);
    ASSERT_EQ (scope.copyRecentSamples (left.data(), right.data(), 2), 2);
    // Positive values on the right: with one main channel the left samples go to both rings, not
    // the negated ones of channel 1.
    EXPECT_EQ (right[0], 1498.0f);
    EXPECT_EQ (right[1], 1499.0f);

    // A block longer than the rings leaves its last samples, and the next block follows them.
    juce::AudioBuffer<float> longBlock (2, 2 * VLScopeBuffer::ringSize + 300);
    for (int i = 0; i < longBlock.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            longBlock.setSample (channel, i, (float) (channel == 0 ? i : -i));

    scope.pushSamples (longBlock, 2);
    scope.pushSamples (bufferOf ({ { 0.5f }, { -0.5f } }), 2);
    ASSERT_EQ (scope.copyRecentSamples (left.data(), right.data(), VLScopeBuffer::ringSize), VLScopeBuffer::ringSize);
    // The single sample pushed last displaces one more of the long block, hence the + 1. The long
    // block's last sample then stands just before it.
    EXPECT_EQ (left[0], (float) (longBlock.getNumSamples() - VLScopeBuffer::ringSize + 1));
    EXPECT_EQ (left[VLScopeBuffer::ringSize - 2], (float) (longBlock.getNumSamples() - 1));
    EXPECT_EQ (right[VLScopeBuffer::ringSize - 2], (float) -(longBlock.getNumSamples() - 1));
    EXPECT_EQ (left.back(), 0.5f);
    EXPECT_EQ (right.back(), -0.5f);

    // Every step of the ramp must be 1, so a gap or a repeat at the point where the ring wraps
    // would show. The loop ends before the last sample, the 0.5 that does not belong to the ramp.
    for (int i = 1; i < VLScopeBuffer::ringSize - 1; ++i)
        ASSERT_EQ (left[(size_t) i], left[(size_t) i - 1] + 1.0f) << i;
}

TEST (ScopeBuffer, ABlockIsLeftOutWhileAReaderHoldsTheLock)
{
    VLScopeBuffer scope;
    const auto ones = bufferOf ({ { 1.0f, 1.0f }, { 1.0f, 1.0f } });

    vltest::LockHeldElsewhere reader (scope.lock);

    scope.pushSamples (ones, 2);
    EXPECT_EQ (scope.writePosition, 0);

    reader.release();

    // The position is now 2 and not 4: the block refused above was dropped, not kept for later.
    scope.pushSamples (ones, 2);
    EXPECT_EQ (scope.writePosition, 2);
}
} // namespace
