/*
 * Checks how a wavetable is built: conversion to 16 bits, and a series of levels in which each
 * frame is halved in length and loses the partials it can no longer hold. Most tests make frames
 * from known sine partials, build the table, and then measure single partials or compare samples
 * with the ideal curve at each level. The remaining ones cover frame sizes that are no power of
 * two or too small to fill the upper levels.
 */
#include "engine/oscillators/VLWavetable.h"
#include "VLWavetableTestFiles.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace vlwavetabletest;

namespace
{
// Frames of a level lie back to back, so frame n starts at n x frameLength. The pointer looks into
// the table and is valid only while the table lives.
const int16_t* frameOf (const VLWavetable& table, int level, int frame)
{
    const auto& l = table.levels[(size_t) level];
    return l.samples.get() + (size_t) frame * (size_t) l.frameLength;
}

int peakOf (const VLWavetable& table, int level)
{
    const auto& l = table.levels[(size_t) level];
    int peak = 0;
    for (int k = 0; k < l.totalLength; ++k)
        peak = std::max (peak, std::abs ((int) l.samples[(size_t) k]));
    return peak;
}
} // namespace

TEST (VLWavetable, SamplesConvertToSixteenBitsByTruncation)
{
    // The scale is 32767 on both sides, so -32768 does not occur. Truncation goes towards zero:
    // -0.5 gives -16383.5 and then -16383. Infinity becomes 0 like NaN and is not clamped as 1.5
    // is.
    const struct { float in; int16_t out; } cases[] = {
        { 1.5f, 32767 }, { 1.0f, 32767 }, { -1.0f, -32767 }, { -3.0f, -32767 },
        { 0.00002f, 0 }, { -0.00002f, 0 }, { 0.5f, 16383 }, { -0.5f, -16383 },
        { std::nanf (""), 0 }, { INFINITY, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLWavetable::toInt16 (c.in), c.out) << c.in;
}

TEST (VLWavetable, EachLevelKeepsExactlyThePartialsBelowItsNyquist)
{
    constexpr int frameSize = 2048;

    for (int level = 1; level < VLWavetable::numLevels; ++level)
    {
        const int length = frameSize >> level;
        // For level 3 the length is 256 and the limit 128, so partial 127 must stay and 129 must
        // go. The limit itself is left to a later test.
        const int limit = length / 2;     // highest partial the level can hold
        const int kept = limit - 1;
        const int removed = limit + 1;

        const auto samples = makeFrames (frameSize, 1, { { kept, 0.4f }, { removed, 0.4f } });
        const auto table = VLWavetable::build (samples.data(), (int) samples.size(), frameSize);
        ASSERT_NE (table, nullptr);

        EXPECT_NEAR (partialAmplitude (frameOf (*table, 0, 0), frameSize, removed), 0.4, 1e-3) << "level 0 is the file itself";
        // At this length partial limit + 1 folds onto limit - 1 with the opposite sign. Without
        // filtering the two would cancel to 0 here instead of leaving 0.4.
        EXPECT_NEAR (partialAmplitude (frameOf (*table, level, 0), length, kept), 0.4, 2e-3) << "level " << level;

        // The level below holds twice as many partials, so the removed one must still be there.
        // For level 1 that is level 0, checked above.
        if (level > 1)
        {
            EXPECT_NEAR (partialAmplitude (frameOf (*table, level - 1, 0), length * 2, removed), 0.4, 2e-3) << "level " << level - 1;
        }

        // Above the limit nothing is left: the level holds the kept partial alone.
        auto residual = 0.0;
        const auto* frame = frameOf (*table, level, 0);
        for (int k = 0; k < length; ++k)
        {
            const double expected = 0.4 * std::sin (juce::MathConstants<double>::twoPi * kept * k / length);
            residual = std::max (residual, std::abs (frame[k] / 32767.0 - expected));
        }
        EXPECT_LT (residual, 2e-3) << "level " << level;
    }
}

TEST (VLWavetable, APartialAboveEveryUpperLevelIsSilentThere)
{
    // Level 1 has 1024 samples per frame and holds partials up to 512, so 700 is already too high
    // for it. The small allowance below is for rounding noise.
    const auto samples = makeFrames (2048, 2, { { 700, 1.0f } });
    const auto table = VLWavetable::build (samples.data(), (int) samples.size(), 2048);
    ASSERT_NE (table, nullptr);

    EXPECT_GT (peakOf (*table, 0), 32000);
    for (int level = 1; level < VLWavetable::numLevels; ++level)
        EXPECT_LE (peakOf (*table, level), 2) << "level " << level;
}

TEST (VLWavetable, LevelThreeCarriesPartialsUpTo128)
{
    // Partial 128 as a cosine: at 256 points a sine at that Nyquist frequency is all zeros.
    auto samples = makeFrames (2048, 1, { { 129, 0.3f } });
    for (int k = 0; k < 2048; ++k)
        samples[(size_t) k] += (float) (0.3 * std::cos (juce::MathConstants<double>::twoPi * 128 * k / 2048));

    const auto table = VLWavetable::build (samples.data(), (int) samples.size(), 2048);
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->levels[3].frameLength, 256);

    // At 256 points this cosine alternates between +0.3 and -0.3, so the partial exactly at the
    // limit is kept. Partial 129 is looked for one level down, where the limit is 256.
    EXPECT_NEAR (partialAmplitude (frameOf (*table, 3, 0), 256, 128), 0.3, 2e-3);
    EXPECT_NEAR (partialAmplitude (frameOf (*table, 2, 0), 512, 129), 0.3, 2e-3);
}

TEST (VLWavetable, ASineFrameStaysTheSameSineAtEveryLevel)
{
    const auto samples = makeFrames (2048, 3, { { 1, 1.0f } }, false);
    const auto table = VLWavetable::build (samples.data(), (int) samples.size(), 2048);
    ASSERT_NE (table, nullptr);

    for (int level = 1; level < VLWavetable::numLevels; ++level)
    {
        const int length = 2048 >> level;
        for (int frame = 0; frame < 3; ++frame)
            for (int k = 0; k < length; ++k)
                EXPECT_NEAR (frameOf (*table, level, frame)[k],
                             32767.0 * std::sin (juce::MathConstants<double>::twoPi * k / length), 3.0)
                    << "level " << level << " sample " << k;
    }
}

TEST (VLWavetable, FramesStayApartAtEveryLevel)
{
    // Frame m holds (m + 1) x 0.2 of the first partial: no level mixes frames.
    const auto samples = makeFrames (256, 4, { { 1, 0.2f } }, true);
    const auto table = VLWavetable::build (samples.data(), (int) samples.size(), 256);
    ASSERT_NE (table, nullptr);

    // The loop stops at level 6, with 4 samples per frame. At level 7 only 2 would be left, and a
    // sine of partial 1 is zero at both.
    for (int level = 0; level < 7; ++level)
        for (int frame = 0; frame < 4; ++frame)
            EXPECT_NEAR (partialAmplitude (frameOf (*table, level, frame), 256 >> level, 1), 0.2 * (frame + 1), 2e-3)
                << "level " << level << " frame " << frame;
}

TEST (VLWavetable, FrameSizesThatAreNoPowerOfTwoAreResampledWithBandLimiting)
{
    constexpr int frameSize = 2000;
    const auto samples = makeFrames (frameSize, 2, { { 1, 0.8f }, { 300, 0.1f } });
    const auto table = VLWavetable::build (samples.data(), (int) samples.size(), frameSize);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->frameCount, 2);

    for (int level = 1; level < VLWavetable::numLevels; ++level)
    {
        const int length = frameSize >> level;
        ASSERT_EQ (table->levels[(size_t) level].frameLength, length);

        for (int k = 0; k < length; ++k)
        {
            const double phase = juce::MathConstants<double>::twoPi * k / length;
            // Partial 300 survives at level 1 (1000 samples, limit 500) and is gone from level 2
            // on (500 samples, limit 250). Lengths round down, as in 2000 >> 5 = 62, yet one cycle
            // must still fill the frame exactly.
            const double expected = 0.8 * std::sin (phase) + (300 <= length / 2 ? 0.1 * std::sin (300 * phase) : 0.0);
            EXPECT_NEAR (frameOf (*table, level, 1)[k] / 32767.0, expected, 2e-3) << "level " << level << " sample " << k;
        }
    }
}

TEST (VLWavetable, TinyFrameSizesLeaveTheShortestLevelsEmpty)
{
    const std::vector<float> samples { 0.5f, -0.5f, 0.25f, 0.0f, 0.5f, -0.5f };

    // The highest usable level is the last one with at least one sample per frame: 6 halves to 3,
    // then 1, then 0, which gives level 2.
    const struct { int frameSize; int highestUsable; } cases[] = { { 1, 0 }, { 3, 1 }, { 6, 2 } };

    for (const auto& c : cases)
    {
        const auto table = VLWavetable::build (samples.data(), (int) samples.size(), c.frameSize);
        ASSERT_NE (table, nullptr);
        EXPECT_TRUE (table->isLoaded());
        EXPECT_EQ (table->getHighestUsableLevel(), c.highestUsable) << c.frameSize;
    }

    // A frame size of 0, or fewer samples than one frame, yields no table at all rather than an
    // empty one.
    EXPECT_EQ (VLWavetable::build (samples.data(), (int) samples.size(), 0), nullptr);
    EXPECT_EQ (VLWavetable::build (samples.data(), 5, 6), nullptr);
}
