/*
 * Pins down the curve envelope: its shape tables, the sample counts of its segments, and its path
 * from idle through attack, decay and sustain to release and back. Most tests run at 1000 Hz and
 * pull values one by one, comparing them with figures that can be worked out by hand. Others hold
 * a skipping envelope against a copy that is stepped, since both must end in the same state with
 * the same counter and value. A note has to be started before values other than 0 come out, and
 * the release starts from the level reached so far.
 */
#include <effects/modulators/VLCurveEnvelope.h>
#include <support/VLAllocationCounter.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// At 1000 Hz one millisecond is one sample, which keeps segment lengths readable.
VLCurveEnvelope makeEnvelope (float attack, float decay, float sustain, float release,
                              float attackCurve = 0.0f, float decayCurve = 0.0f, float releaseCurve = 0.0f)
{
    VLCurveEnvelope env;
    env.setSampleRate (1000.0);
    // Times are in seconds, so 0.01 is 10 samples here. Curves left at 0 give straight segments.
    env.setParameters ({ attack, decay, sustain, release, attackCurve, decayCurve, releaseCurve });
    return env;
}

std::vector<float> take (VLCurveEnvelope& env, int n)
{
    // Left without a reserve, so n = 0 returns an empty vector that has taken no memory.
    std::vector<float> values;

    for (int i = 0; i < n; ++i)
        values.push_back (env.getNextValue());

    return values;
}
} // namespace

TEST (VLCurveEnvelope, CurveTablesMatchTheirReferenceValues)
{
    struct Row { float position, fast, slow; };
    // The two curves mirror each other: fast at a position plus slow at one minus that position is
    // 1, as in 0.355034 + 0.644966 for 0.10 and 0.90.
    const Row rows[] = {
        { 0.10f, 0.355034f, 0.013451f },
        { 0.25f, 0.659905f, 0.039833f },
        { 0.50f, 0.878221f, 0.121779f },
        { 0.75f, 0.960167f, 0.340095f },
        { 0.90f, 0.986549f, 0.644966f },
    };

    for (const auto& row : rows)
    {
        // A curve of -100 gives the fast shape, 0 the straight line and 100 the slow one.
        EXPECT_NEAR (VLCurveEnvelope::lookupCurve (-100.0f, row.position), row.fast, 2e-6f) << row.position;
        EXPECT_NEAR (VLCurveEnvelope::lookupCurve (0.0f, row.position), row.position, 2e-6f) << row.position;
        EXPECT_NEAR (VLCurveEnvelope::lookupCurve (100.0f, row.position), row.slow, 2e-6f) << row.position;
    }

    // Whatever the exponent or direction, a table has to run from 0 to 1; otherwise segments would
    // jump where they meet.
    for (auto [k, rising] : { std::pair { 1.6f, true }, std::pair { 1.6f, false }, std::pair { 1.0f, true } })
    {
        const auto table = VLCurveEnvelope::buildCurveTable (k, rising);
        EXPECT_NEAR (table.values.front(), 0.0f, 1e-6f);
        EXPECT_NEAR (table.values.back(), 1.0f, 1e-6f);
    }

    const auto linear = VLCurveEnvelope::buildCurveTable (1.0f, true);
    // Entry 37 holding 0.37 means table points lie 0.01 apart.
    EXPECT_NEAR (linear.values[37], 0.37f, 1e-6f);
}

TEST (VLCurveEnvelope, CurvesBlendBetweenShapesAndHoldToTheirBounds)
{
    const auto half = 0.5f;
    // The curve amount is the share of the bent shape: 50 mixes half straight and half slow, 0.25
    // + 0.0608895, and -25 mixes three quarters straight with one quarter fast.
    EXPECT_NEAR (VLCurveEnvelope::lookupCurve (50.0f, half), 0.5f * 0.5f + 0.5f * 0.121779f, 2e-6f);
    EXPECT_NEAR (VLCurveEnvelope::lookupCurve (-25.0f, half), 0.75f * 0.5f + 0.25f * 0.878221f, 2e-6f);
    EXPECT_EQ (VLCurveEnvelope::lookupCurve (150.0f, half), VLCurveEnvelope::lookupCurve (100.0f, half));
    EXPECT_EQ (VLCurveEnvelope::lookupCurve (-300.0f, half), VLCurveEnvelope::lookupCurve (-100.0f, half));

    // Between table points the value is interpolated.
    EXPECT_NEAR (VLCurveEnvelope::lookupCurve (0.0f, 0.505f), 0.505f, 2e-6f);

    for (auto curve : { -100.0f, 0.0f, 37.0f })
    {
        // The end is exactly 1 for positions at or past it, so a segment closes on its target
        // without rounding error and no read goes beyond the table.
        EXPECT_EQ (VLCurveEnvelope::lookupCurve (curve, 1.0f), 1.0f);
        EXPECT_EQ (VLCurveEnvelope::lookupCurve (curve, 3.0f), 1.0f);
        EXPECT_NEAR (VLCurveEnvelope::lookupCurve (curve, 0.0f), 0.0f, 1e-6f);
    }
}

TEST (VLCurveEnvelope, SegmentLengthsFollowTimeAndRate)
{
    VLCurveEnvelope fresh;
    EXPECT_EQ (fresh.getState(), VLCurveEnvelope::idle);
    EXPECT_EQ (fresh.getSampleRate(), 44100.0);
    EXPECT_EQ (fresh.getAttackLength(), 463);    // 0.0105 s
    // 0.035 * 44100 is 1543.5, so lengths are cut down to whole samples, not rounded.
    EXPECT_EQ (fresh.getDecayLength(), 1543);    // 0.035 s
    EXPECT_EQ (fresh.getReleaseLength(), 13230); // 0.3 s
    EXPECT_EQ (fresh.getSustainLevel(), 0.5f);

    struct Case { float seconds; double rate; int expected; };
    // Lengths stay between 1 and the largest int. 0.00001 s is 0.441 samples and becomes 1; 1e9 s
    // at 96000 Hz would be 9.6e13, which does not fit an int and is held at the top.
    const Case cases[] = {
        { 1.0f, 48000.0, 48000 },
        { 0.0105f, 44100.0, 463 },
        { 0.0f, 44100.0, 1 },
        { -2.0f, 44100.0, 1 },       // negative times count as 0
        { 0.00001f, 44100.0, 1 },    // under one sample
        { 1.0e9f, 96000.0, std::numeric_limits<int>::max() },
    };

    for (const auto& c : cases)
    {
        VLCurveEnvelope env;
        env.setSampleRate (c.rate);
        env.setParameters ({ c.seconds, c.seconds, 1.0f, c.seconds, 0, 0, 0 });
        EXPECT_EQ (env.getAttackLength(), c.expected) << c.seconds << " s at " << c.rate;
        EXPECT_EQ (env.getDecayLength(), c.expected);
        EXPECT_EQ (env.getReleaseLength(), c.expected);
    }

    VLCurveEnvelope env;
    env.setSampleRate (48000.0);
    // These two setters take milliseconds, unlike setParameters: 250 is 0.25 * 48000 = 12000
    // samples and 2 is 96.
    env.setDecayTime (250.0f);
    env.setReleaseTime (2.0f);
    EXPECT_EQ (env.getDecayLength(), 12000);
    EXPECT_EQ (env.getReleaseLength(), 96);

    // A rejected rate must leave the old rate and the lengths derived from it in place. NaN is
    // listed because it compares false with everything, so a check written as "rate <= 0" would
    // let it through.
    for (auto bad : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
        env.setSampleRate (bad);

    EXPECT_EQ (env.getSampleRate(), 48000.0);
    EXPECT_EQ (env.getDecayLength(), 12000);
}

TEST (VLCurveEnvelope, SustainIsHeldToZeroToOne)
{
    for (auto [given, held] : { std::pair { 1.5f, 1.0f }, std::pair { -0.5f, 0.0f }, std::pair { 0.25f, 0.25f } })
    {
        // Without attack and decay the note begins in sustain, so the first value is the held
        // level itself.
        auto env = makeEnvelope (0, 0, given, 0.01f);
        EXPECT_EQ (env.getSustainLevel(), held);
        EXPECT_EQ (env.getParameters().sustain, held);
        env.noteOn();
        EXPECT_EQ (env.getNextValue(), held);
    }
}

TEST (VLCurveEnvelope, StraightSegmentsRunThroughTheirValues)
{
    auto env = makeEnvelope (0.01f, 0.02f, 0.5f, 0.04f);
    env.noteOn();
    EXPECT_EQ (env.getState(), VLCurveEnvelope::attack);

    // An attack of 10 samples gives 11 values, because both the starting 0 and the peak of 1 are
    // output.
    const auto attack = take (env, 11);

    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR (attack[(size_t) i], i / 10.0f, 1e-6f) << i;

    EXPECT_EQ (env.getState(), VLCurveEnvelope::decay);

    // The decay starts one sample in: its last sample lands on the sustain level.
    const auto decay = take (env, 20);
    // The attack has already output the peak, so the first decay step is 1 - 0.5 / 20 = 0.975.
    EXPECT_NEAR (decay.front(), 0.975f, 1e-6f);
    // Exact comparison: the last step sets the sustain level instead of arriving there through
    // accumulated fractions.
    EXPECT_EQ (decay.back(), 0.5f);
    EXPECT_EQ (env.getState(), VLCurveEnvelope::sustain);

    EXPECT_EQ (take (env, 1000), std::vector<float> (1000, 0.5f));

    env.noteOff();
    EXPECT_EQ (env.getState(), VLCurveEnvelope::release);
    // 40 samples of release take 41 values, as the first repeats the level it starts from. After
    // that the steps are 0.5 / 40 = 0.0125, and the last value is exactly 0.
    const auto release = take (env, 41);
    EXPECT_NEAR (release[0], 0.5f, 1e-6f);
    EXPECT_NEAR (release[1], 0.4875f, 1e-6f);
    EXPECT_EQ (release.back(), 0.0f);
    EXPECT_EQ (env.getState(), VLCurveEnvelope::idle);
}

TEST (VLCurveEnvelope, CurvedAttackFollowsTheShapeTables)
{
    for (auto [curve, atHalf] : { std::pair { -100.0f, 0.878221f }, std::pair { 100.0f, 0.121779f } })
    {
        auto env = makeEnvelope (0.1f, 0.1f, 0.5f, 0.1f, curve);
        env.noteOn();
        // The 51st value lies at position 50 / 100 of the attack, where the tables hold these
        // figures.
        const auto values = take (env, 51);
        EXPECT_NEAR (values.back(), atHalf, 2e-6f) << curve;
    }
}

TEST (VLCurveEnvelope, MissingSegmentsAreSkippedAtNoteOn)
{
    auto noAttack = makeEnvelope (0.0f, 0.05f, 0.3f, 0.1f);
    noAttack.noteOn();
    EXPECT_EQ (noAttack.getState(), VLCurveEnvelope::decay);
    // With no attack before it, the decay outputs the peak itself; after an attack it would begin
    // one step lower.
    EXPECT_EQ (noAttack.getNextValue(), 1.0f);

    auto onlySustain = makeEnvelope (0.0f, 0.0f, 0.3f, 0.1f);
    onlySustain.noteOn();
    EXPECT_EQ (onlySustain.getState(), VLCurveEnvelope::sustain);
    // The level is in place from the note-on itself, before a value is drawn, so a reader of the
    // current value sees no stale 0.
    EXPECT_EQ (onlySustain.getCurrentValue(), 0.3f);
    EXPECT_EQ (onlySustain.getNextValue(), 0.3f);
}

TEST (VLCurveEnvelope, ReleaseStartsFromTheCurrentValue)
{
    auto env = makeEnvelope (0.01f, 0.02f, 0.5f, 0.04f);
    env.noteOn();
    take (env, 4); // 0, 0.1, 0.2, 0.3

    env.noteOff();
    // Starting from 0.3 rather than from the sustain level of 0.5 avoids a jump when a note is let
    // go during its attack.
    EXPECT_NEAR (env.getReleaseStartLevel(), 0.3f, 1e-6f);
    EXPECT_NEAR (env.getNextValue(), 0.3f, 1e-6f);
    take (env, 19);

    // A second note-off restarts the release from where it is now.
    const auto now = env.getCurrentValue();
    env.noteOff();
    EXPECT_EQ (env.getReleaseStartLevel(), now);
    // The full length is granted again, so repeated note-offs prolong the fade instead of
    // finishing the time that was left.
    EXPECT_EQ (env.getSamplesLeft(), env.getReleaseLength());

    // A note-on interrupts the release and the attack starts again from 0.
    env.noteOn();
    EXPECT_EQ (env.getNextValue(), 0.0f);
}

TEST (VLCurveEnvelope, ReleaseEdgeCases)
{
    // Without a release time, note-off silences at once.
    auto noRelease = makeEnvelope (0.0f, 0.0f, 0.7f, 0.0f);
    noRelease.noteOn();
    noRelease.getNextValue();
    noRelease.noteOff();
    EXPECT_EQ (noRelease.getState(), VLCurveEnvelope::idle);
    EXPECT_EQ (noRelease.getNextValue(), 0.0f);

    // A release from below the floor ends on its first sample.
    auto quiet = makeEnvelope (0.0f, 0.0f, 0.0005f, 1.0f);
    // The release is 1000 samples long here, yet it ends at once because the starting level of
    // 0.0005 is already treated as silence.
    quiet.noteOn();
    quiet.getNextValue();
    quiet.noteOff();
    EXPECT_EQ (quiet.getNextValue(), 0.0f);
    EXPECT_EQ (quiet.getState(), VLCurveEnvelope::idle);

    // Idle stays idle: note-off does nothing, values are 0 and the counter never moves.
    VLCurveEnvelope idle;
    // A note-off without a note must not start a release.
    idle.noteOff();
    EXPECT_EQ (idle.getState(), VLCurveEnvelope::idle);
    // The counter is compared as well, since one that kept falling while idle could run out of
    // range in a long pause.
    const auto counter = idle.getSamplesLeft();
    EXPECT_EQ (take (idle, 100), std::vector<float> (100, 0.0f));
    EXPECT_EQ (idle.getSamplesLeft(), counter);
}

TEST (VLCurveEnvelope, SkippingEqualsSteppingSampleBySample)
{
    // Segment boundaries at 10 (attack), 30 (decay) and, after note-off, 40 (release).
    for (int n : { 0, 1, 5, 10, 11, 12, 25, 30, 31, 32, 100 })
    {
        auto stepped = makeEnvelope (0.01f, 0.02f, 0.5f, 0.04f);
        // Copied before the note-on, so the two envelopes have equal parameters but run
        // independently.
        auto skipped = stepped;
        stepped.noteOn();
        skipped.noteOn();

        take (stepped, n);
        skipped.skipSamples (n);
        EXPECT_EQ (skipped.getState(), stepped.getState()) << "after note-on, " << n;
        // State and value can agree while the position inside a segment is off by one; the counter
        // and the following value reveal that.
        EXPECT_EQ (skipped.getSamplesLeft(), stepped.getSamplesLeft()) << "after note-on, " << n;
        EXPECT_EQ (skipped.getNextValue(), stepped.getNextValue()) << "after note-on, " << n;
    }

    // The release lasts 40 samples but yields 41 values, so 39 to 42 surround its end, and 500
    // runs far into idle.
    for (int n : { 1, 39, 40, 41, 42, 500 })
    {
        auto stepped = makeEnvelope (0.0f, 0.0f, 0.5f, 0.04f);
        stepped.noteOn();
        stepped.getNextValue();
        stepped.noteOff();
        auto skipped = stepped;

        take (stepped, n);
        skipped.skipSamples (n);
        EXPECT_EQ (skipped.getState(), stepped.getState()) << "after note-off, " << n;
        EXPECT_EQ (skipped.getSamplesLeft(), stepped.getSamplesLeft()) << "after note-off, " << n;
        EXPECT_EQ (skipped.getNextValue(), stepped.getNextValue()) << "after note-off, " << n;
    }

    // A release that runs out while skipping leaves the envelope idle at 0.
    auto env = makeEnvelope (0.0f, 0.0f, 0.5f, 0.04f);
    env.noteOn();
    env.getNextValue();
    env.noteOff();
    env.skipSamples (1000);
    EXPECT_EQ (env.getState(), VLCurveEnvelope::idle);
    EXPECT_EQ (env.getCurrentValue(), 0.0f);
}

TEST (VLCurveEnvelope, ASliceStepIsAValueThenASkip)
{
    // Through every stage, and a sustain long enough to run its counter down to 0.
    for (int length : { 1, 7, 64 })
    {
        // All three curves are bent, so a position that is off by a sample changes the value.
        auto sliced = makeEnvelope (0.01f, 0.02f, 0.5f, 0.04f, -30.0f, 60.0f, 100.0f);
        auto stepped = sliced;
        sliced.noteOn();
        stepped.noteOn();

        // 1200 slices hold the note and 60 follow the note-off. Even at length 1 those 60 samples
        // outlast the 40-sample release, which the idle check at the end needs.
        for (int slice = 0; slice < 1200 + 60; ++slice)
        {
            if (slice == 1200)
            {
                sliced.noteOff();
                stepped.noteOff();
            }

            const auto value = stepped.getNextValue();
            // The value itself already used up one sample of the slice.
            stepped.skipSamples (length - 1);

            ASSERT_EQ (sliced.getValueAndSkip (length), value) << "length " << length << ", slice " << slice;
            ASSERT_EQ (sliced.getState(), stepped.getState()) << "length " << length << ", slice " << slice;
            ASSERT_EQ (sliced.getSamplesLeft(), stepped.getSamplesLeft()) << "length " << length << ", slice " << slice;
            ASSERT_EQ (sliced.getCurrentValue(), stepped.getCurrentValue()) << "length " << length << ", slice " << slice;
        }

        EXPECT_EQ (sliced.getState(), VLCurveEnvelope::idle) << length;
    }
}

TEST (VLCurveEnvelope, RunningAllocatesNothing)
{
    auto env = makeEnvelope (0.01f, 0.02f, 0.5f, 0.04f, -30.0f, 60.0f, 100.0f);

    // Counting starts after the envelope is built, so only the running calls are measured.
    vltest::ScopedAllocationCounter counter;
    env.noteOn();
    take (env, 0);

    float sum = 0.0f;

    // Values are summed instead of collected through take, whose vector would allocate. The sum
    // also proves that the envelope was really producing output.
    for (int i = 0; i < 100; ++i)
        sum += env.getNextValue();

    env.skipSamples (64);
    env.noteOff();
    env.skipSamples (5);
    sum += env.getNextValue();

    EXPECT_GT (sum, 0.0f);
    EXPECT_EQ (counter.getAllocations(), 0u);
}
