/*
 * Checks the oscillators that read tables, and the noise source, against values worked out by
 * hand. The built-in shapes come from one shared VLWaveformTables instance, while user tables are
 * built on the spot from constant or ramp frames, so that the expected output follows directly
 * from the input. Most tests set a frequency first, since that picks the table or level, then read
 * samples and compare output or phase. The last test drives the oscillators through their common
 * base class with extreme frequencies and sample rates.
 */
#include "signal/oscillators/SteppedWavetableOscillator.h"
#include "engine/oscillators/UserWavetableOscillator.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "signal/oscillators/WavetableOscillator.h"
#include "engine/oscillators/WhiteNoiseOscillator.h"
#include "VLWavetableTestFiles.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace vlwavetabletest;

namespace
{
const auto& tables = VLWaveformTables::getInstance();

/** A table of the given frames, frame m filled with the constant values[m]. */
std::shared_ptr<const VLWavetable> constantFrames (int frameSize, const std::vector<float>& values)
{
    std::vector<float> samples;
    for (float v : values)
        samples.insert (samples.end(), (size_t) frameSize, v);
    // The vector ends with this function, so the returned table has to hold samples of its own.
    return VLWavetable::build (samples.data(), (int) samples.size(), frameSize);
}
} // namespace

TEST (VLWaveformTables, ShapesAndGuardSamples)
{
    // 1024 samples make one cycle; the extra one repeats the first, so interpolating past sample
    // 1023 needs no wrap. A quarter cycle is sample 256, where the sine peaks at 1.
    EXPECT_EQ (tables.sineTable.getNumSamples(), 1025);
    EXPECT_NEAR (tables.sineTable.getSample (0, 256), 1.0f, 1e-6f);
    EXPECT_EQ (tables.sineTable.getSample (0, 1024), tables.sineTable.getSample (0, 0));

    // Level k halves the length k times, for example 1024 >> 3 = 128, and the shape's landmarks
    // must sit at the same fraction of the cycle in each level.
    for (int k = 0; k < SteppedWavetableOscillator::numLevels; ++k)
    {
        const int length = 1024 >> k;
        for (const auto* bank : { &tables.sawBank, &tables.squareBank, &tables.triangleBank })
        {
            const auto& t = (*bank)[(size_t) k];
            ASSERT_EQ (t.getNumSamples(), length + 1);
            EXPECT_EQ (t.getSample (0, length), t.getSample (0, 0));
        }

        EXPECT_NEAR (tables.sawBank[(size_t) k].getSample (0, 0), juce::MathConstants<float>::halfPi, 1e-6f);
        // The samples checked lie on either side of the middle, which leaves the value at the jump
        // itself open.
        EXPECT_EQ (tables.squareBank[(size_t) k].getSample (0, length / 2 - 1), 1.0f);
        EXPECT_EQ (tables.squareBank[(size_t) k].getSample (0, length / 2 + 1), -1.0f);
        EXPECT_NEAR (tables.triangleBank[(size_t) k].getSample (0, 0), -1.0f, 1e-6f);
        EXPECT_NEAR (tables.triangleBank[(size_t) k].getSample (0, length / 2), 1.0f, 1e-5f);
    }
}

TEST (WavetableOscillator, PlaysTheSineAtItsFrequency)
{
    WavetableOscillator osc (tables.sineTable);
    osc.setFrequency (1000.0f, 48000.0f);
    osc.reset();

    // 480 samples at 48 samples per cycle cover ten full cycles, so errors from wrapping the phase
    // would show up here too.
    for (int n = 0; n < 480; ++n)
        EXPECT_NEAR (osc.getNextSample(), std::sin (juce::MathConstants<double>::twoPi * 1000.0 * n / 48000.0), 2e-3) << n;

    // advance moves the phase exactly as reading does
    WavetableOscillator skipped (tables.sineTable), read (tables.sineTable);
    skipped.setFrequency (330.0f, 44100.0f);
    read.setFrequency (330.0f, 44100.0f);
    // 37 samples at 330 Hz are about 0.28 of a cycle, so neither phase wraps and the two can be
    // compared directly. The tolerance leaves room for rounding, as one adds up 37 steps and the
    // other may take a single one.
    skipped.advance (37);
    for (int n = 0; n < 37; ++n)
        read.getNextSample();
    EXPECT_NEAR (skipped.getPhase(), read.getPhase(), 1e-3f);
}

TEST (SteppedWavetableOscillator, PicksTheLargestTableThatFitsThePeriod)
{
    // The period is the sample rate divided by the frequency, and the longest table not above it
    // is chosen: 44100 / 440 = 100.2 gives 64, since 128 would be too long. Periods below 4 still
    // get the 4-sample table, and periods above 1024 stay at 1024.
    const struct { float frequency; int tableLength; } cases[] = {
        { 440.0f, 64 },   // period 100.2
        { 43.0f, 1024 },  // period 1025.6
        { 12000.0f, 4 },  // period 3.7
        { 44100.0f / 64.0f, 64 }, // a period equal to a table length plays that table
        { 20.0f, 1024 },
        { 20000.0f, 4 },
    };

    for (const auto& c : cases)
    {
        SteppedWavetableOscillator osc (tables.sawBank);
        osc.setFrequency (c.frequency, 44100.0f);
        EXPECT_EQ (osc.getTableLength(), c.tableLength) << c.frequency;
    }
}

TEST (SteppedWavetableOscillator, ALevelChangeKeepsThePhase)
{
    SteppedWavetableOscillator osc (tables.triangleBank);
    osc.setFrequency (100.0f, 44100.0f); // 256-sample table
    osc.reset();
    for (int n = 0; n < 100; ++n)
        osc.getNextSample();

    // Phase counts samples of the current table, so it must be rescaled when the length changes.
    // 100 steps of 100 x 256 / 44100 give about 58.05 of 256, or 0.227 of a cycle, which becomes
    // about 7.26 of 32.
    const float fractionBefore = osc.getPhase() / (float) osc.getTableLength();
    osc.setFrequency (1000.0f, 44100.0f); // 32-sample table
    ASSERT_EQ (osc.getTableLength(), 32);
    EXPECT_NEAR (osc.getPhase() / 32.0f, fractionBefore, 1e-5f);

    // and the waveform continues from that point of its cycle
    const float expected = tables.triangleBank[3].getSample (0, (int) (fractionBefore * 128.0f));
    // The reference is read from the 128-sample level at index 29, not from the 32-sample one
    // being played, so the wide tolerance covers the difference in resolution and the truncated
    // index.
    EXPECT_NEAR (osc.getNextSample(), expected, 0.1f);
}

TEST (UserWavetableOscillator, LevelFollowsPitchAndKeepsThePhase)
{
    const auto table = constantFrames (2048, { 0.5f });

    // The level is the number of halvings after which the step per output sample is at most one
    // table sample: 2048 x 21 / 44100 = 0.98 needs none, 22 Hz gives 1.02 and needs one. 20000 Hz
    // would need ten but stops at level 8.
    const struct { float frequency; int level; int frameLength; } cases[] = {
        { 1000.0f, 6, 32 }, // 2048 x 1000 / 44100 = 46.4 needs six halvings
        { 21.0f, 0, 2048 },
        { 22.0f, 1, 1024 },
        { 20000.0f, 8, 8 },
    };

    for (const auto& c : cases)
    {
        UserWavetableOscillator osc (table);
        osc.setFrequency (c.frequency, 44100.0f);
        EXPECT_EQ (osc.getCurrentLevel(), c.level) << c.frequency;
        EXPECT_EQ (osc.getFrameLength(), c.frameLength) << c.frequency;
    }

    UserWavetableOscillator osc (table);
    osc.setFrequency (100.0f, 44100.0f);
    osc.reset();
    for (int n = 0; n < 300; ++n)
        osc.getNextSample();
    // At 100 Hz level 3 plays with 256 samples per frame, and 300 steps of 0.58 leave the phase
    // near 174, a fraction of 0.68. Level 6 has 32 samples per frame, so the same fraction lies
    // near 21.8.
    const float fraction = osc.getPhase() / (float) osc.getFrameLength();
    osc.setFrequency (1000.0f, 44100.0f);
    EXPECT_NEAR (osc.getPhase() / (float) osc.getFrameLength(), fraction, 1e-4f);
}

TEST (UserWavetableOscillator, PositionReadsAndInterpolatesFrames)
{
    struct Case
    {
        std::vector<float> frames;
        float position;
        bool interpolate;
        float expected;
    };

    // Here d is the position times the index of the last frame. With interpolation the two frames
    // around d are blended, without it the nearest one plays: two frames at 0.25 give d = 0.25, so
    // 0.2 blended and frame 0 otherwise.
    const Case cases[] = {
        { { 0.5f }, 0.0f, true, 0.5f },        // one frame plays at every position
        { { 0.5f }, 0.7f, true, 0.5f },
        { { 0.5f }, 1.0f, false, 0.5f },
        { { 0.1f, 0.2f, 0.3f }, 0.5f, true, 0.2f },        // frame 1 exactly
        { { 0.1f, 0.2f, 0.3f, 0.4f }, 1.0f, true, 0.4f },  // the last frame exactly
        { { 0.1f, 0.2f, 0.3f, 0.4f }, 0.5f, false, 0.3f }, // d = 1.5 rounds to frame 2
        { { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f }, 0.5f, false, 0.3f }, // d = 2.5 rounds to even
        { { 0.0f, 0.8f }, 0.25f, true, 0.2f },  // a quarter of the way between two frames
        { { 0.0f, 0.8f }, 0.25f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Each frame is constant, so the output depends on the frame choice alone, whatever the
        // phase or level.
        UserWavetableOscillator osc (constantFrames (64, c.frames));
        osc.setFrequency (100.0f, 44100.0f);
        osc.setPosition (c.position);
        osc.setFrameInterpolation (c.interpolate);
        EXPECT_NEAR (osc.getNextSample(), c.expected, 1e-4f) << c.frames.size() << " frames at " << c.position;
    }
}

TEST (UserWavetableOscillator, ReadsWithinTheFrameAcrossItsEnd)
{
    std::vector<float> ramp (8);
    for (int k = 0; k < 8; ++k)
        ramp[(size_t) k] = (float) k / 8.0f;

    UserWavetableOscillator osc (VLWavetable::build (ramp.data(), 8, 8));
    osc.setFrequency (44100.0f / 8.0f * 0.5f, 44100.0f); // increment 0.5, level 0
    ASSERT_EQ (osc.getCurrentLevel(), 0);
    // The phase sits between sample 7 (0.875) and the wrapped sample 0 (0.0), so the result is
    // 0.4375. The step of 0.5 then reaches 8, which must wrap to 0.
    osc.setPhase (7.5f);
    EXPECT_NEAR (osc.getNextSample(), (7.0f / 8.0f) * 0.5f, 1e-4f); // halfway from the last sample back to the first
    EXPECT_NEAR (osc.getPhase(), 0.0f, 1e-6f);
}

TEST (WhiteNoiseOscillator, StaysWithinRangeAndASeedReproduces)
{
    WhiteNoiseOscillator a (1234), b (1234), c (99);
    bool differs = false;
    float lowest = 1.0f, highest = -1.0f;

    for (int n = 0; n < 100000; ++n)
    {
        const float x = a.getNextSample();
        ASSERT_EQ (x, b.getNextSample());
        // One differing sample is enough to tell the seeds apart, as single samples may coincide.
        differs |= (x != c.getNextSample());
        ASSERT_GE (x, -1.0f);
        ASSERT_LT (x, 1.0f);
        lowest = std::min (lowest, x);
        highest = std::max (highest, x);
    }

    EXPECT_TRUE (differs);
    // Without these two checks a generator stuck near zero would pass the range test.
    EXPECT_LT (lowest, -0.99f);
    EXPECT_GT (highest, 0.99f);
}

TEST (TableOscillators, UnusualFrequenciesGiveFiniteBoundedOutput)
{
    const float frequencies[] = { 0.0f, -440.0f, -30000.0f, 22050.0f, 30000.0f, 44100.0f, 1.0e9f,
                                  INFINITY, -INFINITY, std::nanf (""), 1.0e-30f };
    const float sampleRates[] = { 44100.0f, 0.0f, -1.0f };

    const auto userTable = constantFrames (3, { 0.5f, -0.5f }); // frame size 3: upper levels are empty
    const auto oneSample = constantFrames (1, { 0.25f });

    // Factories rather than objects, so that each pairing of frequency and sample rate starts with
    // a fresh oscillator and no bad state carries over.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<VLOscillator>()>>> makers = {
        { "sine", [] { return std::make_unique<WavetableOscillator> (tables.sineTable); } },
        { "saw", [] { return std::make_unique<SteppedWavetableOscillator> (tables.sawBank); } },
        { "square", [] { return std::make_unique<SteppedWavetableOscillator> (tables.squareBank); } },
        { "user", [&] { return std::make_unique<UserWavetableOscillator> (userTable); } },
        { "user frame size 1", [&] { return std::make_unique<UserWavetableOscillator> (oneSample); } },
        { "noise", [] { return std::make_unique<WhiteNoiseOscillator> (7); } },
    };

    for (const auto& [name, make] : makers)
        for (float sampleRate : sampleRates)
            for (float frequency : frequencies)
            {
                auto osc = make();
                // A normal frequency and a reset come first, so the unusual values reach an
                // oscillator that is already in a valid state.
                osc->setFrequency (440.0f, 44100.0f);
                osc->reset();
                osc->setFrequency (frequency, sampleRate);

                for (int n = 0; n < 2000; ++n)
                {
                    const float x = osc->getNextSample();
                    ASSERT_TRUE (std::isfinite (x)) << name << " at " << frequency << " Hz, " << sampleRate;
                    // The saw peaks at half pi, about 1.571, so a limit of 1.0 would be too tight.
                    ASSERT_LE (std::abs (x), 1.6f) << name << " at " << frequency << " Hz";
                }

                osc->advance (123456);
                ASSERT_TRUE (std::isfinite (osc->getNextSample())) << name;
            }
}
