#include "engine/oscillators/FM6DX7Envelope.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
using Stages = std::array<int, 4>;

/** Runs the envelope and returns the sample index at which it first reports a stage above the given one. */
int sampleLeavingStage (FM6DX7Envelope& envelope, int stage, int limit = 1000000)
{
    for (int n = 0; n < limit; ++n)
    {
        envelope.getNextValue();

        if (envelope.getStage() > stage)
            return n;
    }

    return -1;
}

/** Gain of a sustained level setting: every two steps of the scaled level are 2^0.25. */
float gainOfLevel (int level)
{
    const auto scaled = level >= 20 ? level + 28 : std::array<int, 20> { 0, 5, 9, 13, 17, 20, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 42, 43, 45, 46 }[(size_t) level];
    return (float) std::exp2 (std::max (16, ((scaled >> 1) - 17) * 64) / 256.0 - 11.5);
}
} // namespace

TEST (FM6DX7Envelope, fullRatesAndLevelsReachUnityOnTheFirstSample)
{
    FM6DX7Envelope envelope;
    envelope.start ({ 99, 99, 99, 99 }, { 99, 99, 99, 99 }, 44100.0);
    EXPECT_EQ (envelope.getNextValue(), 1.0f);

    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (envelope.getNextValue(), 1.0f);
}

TEST (FM6DX7Envelope, silentFirstLevelHoldsForATwentiethOfTheRatesHoldTime)
{
    struct Case
    {
        double sampleRate;
        int expectedExit;
    };

    // Rate 50 holds 6615 samples at 44.1 kHz, a twentieth of that (330) for a silent attack:
    // the stage ends at the update that finds 64 or fewer left. The hold is a time, so it
    // takes twice the samples at twice the rate.
    for (const auto& c : { Case { 44100.0, 320 }, Case { 0.0, 320 }, Case { -5.0, 320 }, Case { 88200.0, 640 } })
    {
        FM6DX7Envelope envelope;
        envelope.start ({ 50, 99, 99, 99 }, { 0, 99, 99, 99 }, c.sampleRate);
        EXPECT_EQ (envelope.getHoldCount(), c.expectedExit == 320 ? 330 : 660);
        EXPECT_EQ (sampleLeavingStage (envelope, 0), c.expectedExit) << c.sampleRate;
    }
}

TEST (FM6DX7Envelope, sustainsAtTheThirdLevelUntilReleasedThenFallsToTheFourth)
{
    FM6DX7Envelope envelope;
    envelope.start ({ 99, 99, 99, 60 }, { 99, 80, 60, 0 }, 44100.0);

    ASSERT_NE (sampleLeavingStage (envelope, 2), -1);
    EXPECT_EQ (envelope.getStage(), 3);

    const auto sustained = envelope.getNextValue();
    EXPECT_FLOAT_EQ (sustained, gainOfLevel (60));

    for (int n = 0; n < 44100; ++n)
        ASSERT_EQ (envelope.getNextValue(), sustained) << "stage 3 must not move while the key is held";

    envelope.release();
    float previous = sustained;
    int n = 0;

    for (; n < 441000 && envelope.getStage() != FM6DX7Envelope::finished; ++n)
    {
        const auto value = envelope.getNextValue();
        ASSERT_LE (value, previous);
        previous = value;
    }

    EXPECT_EQ (envelope.getStage(), FM6DX7Envelope::finished);
    EXPECT_GT (n, 64) << "rate 60 takes more than one update";
    EXPECT_FLOAT_EQ (envelope.getOutput(), gainOfLevel (0));
}

TEST (FM6DX7Envelope, levelsMapToGainsInQuarterOctaveSteps)
{
    for (int level : { 99, 97, 89, 50, 20, 19, 5, 0 })
    {
        FM6DX7Envelope envelope;
        envelope.start ({ 99, 99, 99, 99 }, { level, level, level, level }, 44100.0);
        float value = 0.0f;

        for (int n = 0; n < 64 * 200; ++n)
            value = envelope.getNextValue();

        EXPECT_FLOAT_EQ (value, gainOfLevel (level)) << level;
    }

    EXPECT_FLOAT_EQ (gainOfLevel (97) / gainOfLevel (99), std::exp2 (-0.25f));
}

TEST (FM6DX7Envelope, releaseBeforeTheSustainGoesStraightToTheFourthStage)
{
    FM6DX7Envelope envelope;
    envelope.start ({ 10, 10, 10, 99 }, { 99, 99, 99, 0 }, 44100.0);
    envelope.getNextValue();
    EXPECT_EQ (envelope.getStage(), 0);

    envelope.release();
    EXPECT_EQ (envelope.getStage(), 3);
    EXPECT_FALSE (envelope.isHeld());

    envelope.release(); // a second release changes nothing
    EXPECT_EQ (envelope.getStage(), 3);
}

TEST (FM6DX7Envelope, resetSilencesAndFinishes)
{
    FM6DX7Envelope envelope;
    envelope.start ({ 99, 99, 99, 99 }, { 99, 99, 99, 99 }, 44100.0);
    envelope.getNextValue();
    envelope.reset();
    EXPECT_EQ (envelope.getStage(), FM6DX7Envelope::finished);
    EXPECT_EQ (envelope.getOutput(), 0.0f);
    EXPECT_FALSE (envelope.isHeld());
}
