#include "engine/voices/VLScopeBuffer.h"
#include "support/VLLockHeldElsewhere.h"

#include <gtest/gtest.h>

namespace
{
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

    VLScopeBuffer scope;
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
    ASSERT_EQ (scope.copyRecentSamples (left.data(), right.data(), 5000), VLScopeBuffer::ringSize);
    EXPECT_EQ (left.front(), (float) ((3000 - VLScopeBuffer::ringSize) % 1500)); // oldest kept
    EXPECT_EQ (left.back(), 1499.0f);
    EXPECT_EQ (right.back(), -1499.0f);

    ASSERT_EQ (scope.copyRecentSamples (left.data(), nullptr, 3), 3);
    EXPECT_EQ (left[0], 1497.0f);
    EXPECT_EQ (left[2], 1499.0f);

    scope.pushSamples (stereo, 1);
    ASSERT_EQ (scope.copyRecentSamples (left.data(), right.data(), 2), 2);
    EXPECT_EQ (right[0], 1498.0f);
    EXPECT_EQ (right[1], 1499.0f);
}

TEST (ScopeBuffer, ABlockIsLeftOutWhileAReaderHoldsTheLock)
{
    VLScopeBuffer scope;
    const auto ones = bufferOf ({ { 1.0f, 1.0f }, { 1.0f, 1.0f } });

    vltest::LockHeldElsewhere reader (scope.lock);

    scope.pushSamples (ones, 2);
    EXPECT_EQ (scope.writePosition, 0);

    reader.release();

    scope.pushSamples (ones, 2);
    EXPECT_EQ (scope.writePosition, 2);
}
} // namespace
