/*
 * Checks the small calculations behind a player: pan factors, playback increment, glide, time
 * conversion, release attenuation and two kinds of gain ramp. Most of it is pure functions fed
 * with tables of inputs and expected values, including NaN, infinity and out-of-range input, which
 * must still give usable numbers. The ramp and smoother tests depend on call order, since both
 * objects carry their current value from one call to the next.
 */
#include <engine/players/VLLinearSmoother.h>
#include <engine/players/VLPanLaw.h>
#include <engine/players/VLPlayerPitch.h>
#include <engine/players/VLPlayerTiming.h>
#include <engine/players/VLSliceGainRamp.h>
#include <signal/oscillators/VLWaveformTables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Looks the pan up in the shared sine table, so the tests measure table precision too and compare
// with a tolerance.
VLPanLaw panOf (float position)
{
    const auto& tables = VLWaveformTables::getInstance();
    return VLPanLaw::of (position, tables.sineTable, VLWaveformTables::waveTableSize);
}
} // namespace

TEST (VLPanLaw, GivesConstantPowerFactorsFromTheSineTable)
{
    struct Case
    {
        float position, left, right;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The position maps to an angle of (position + 1) x 45 degrees, with the cosine on the left
    // and the sine on the right. For 0.5 that is 67.5 degrees: left 0.3827, right 0.9239.
    // Positions beyond either end are clamped, and NaN counts as centre.
    const Case cases[] = {
        { 0.0f, 0.70710677f, 0.70710677f },
        { -1.0f, 1.0f, 0.0f },
        { 1.0f, 0.0f, 1.0f },
        { 0.5f, 0.38268343f, 0.92387953f },
        { -0.5f, 0.92387953f, 0.38268343f },
        { 3.0f, 0.0f, 1.0f },   // modulated past the end
        { -7.0f, 1.0f, 0.0f },
        { nan, 0.70710677f, 0.70710677f },
    };

    for (const auto& c : cases)
    {
        const auto pan = panOf (c.position);
        EXPECT_NEAR (pan.left, c.left, 1.0e-5f) << c.position;
        EXPECT_NEAR (pan.right, c.right, 1.0e-5f) << c.position;
    }

    // The step of 0.125 is exact in binary, so the loop reaches 1.0 itself and tests both ends.
    for (float q = -1.0f; q <= 1.0f; q += 0.125f)
    {
        const auto pan = panOf (q);
        EXPECT_NEAR (pan.left * pan.left + pan.right * pan.right, 1.0f, 1.0e-4f) << q;
    }
}

TEST (VLPanLaw, ThreeCentredStagesMultiply)
{
    // Multiplying pans works per side: three centred stages leave 0.7071 cubed, about 0.354, on
    // both.
    const auto product = panOf (0.0f) * panOf (0.0f) * panOf (0.0f);
    EXPECT_NEAR (product.left, std::pow (0.70710677f, 3.0f), 1.0e-6f);
    EXPECT_NEAR (product.right, std::pow (0.70710677f, 3.0f), 1.0e-6f);
}

TEST (VLPlayerPitch, IncrementFollowsPitchKeyTrackingAndRates)
{
    struct Case
    {
        const char* name;
        double pitch;
        int root;
        float keyTrack;
        double fileRate, playerRate, expected;
    };

    // The expected increment is 2^((pitch - root) x keyTrack / 12) x fileRate / playerRate. Half
    // tracking of 12 semitones gives 6, so 2^0.5. The result is limited to 1024, a file rate of 0
    // counts as a rate ratio of 1, and a NaN or infinite pitch gives 1.0 rather than the limit.
    const Case cases[] = {
        { "root note, 44.1 kHz file at 48 kHz", 60.0, 60, 1.0f, 44100.0, 48000.0, 0.91875 },
        { "octave up", 72.0, 60, 1.0f, 48000.0, 48000.0, 2.0 },
        { "fifth down", 53.0, 60, 1.0f, 48000.0, 48000.0, std::exp2 (-7.0 / 12.0) },
        { "quarter tone up", 60.5, 60, 1.0f, 44100.0, 44100.0, std::exp2 (0.5 / 12.0) },
        { "no key tracking", 84.0, 60, 0.0f, 96000.0, 48000.0, 2.0 },
        { "half key tracking", 72.0, 60, 0.5f, 44100.0, 44100.0, std::exp2 (0.5) },
        { "capped", 200.0, 0, 1.0f, 48000.0, 48000.0, 1024.0 },
        { "NaN pitch plays at the root", std::numeric_limits<double>::quiet_NaN(), 60, 1.0f, 48000.0, 48000.0, 1.0 },
        { "infinite pitch is capped", std::numeric_limits<double>::infinity(), 60, 1.0f, 48000.0, 48000.0, 1.0 },
        { "unusable file rate", 72.0, 60, 1.0f, 0.0, 48000.0, 2.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (VLPlayerPitch::incrementFor (c.pitch, c.root, c.keyTrack, c.fileRate, c.playerRate), c.expected, 1.0e-9)
            << c.name;

    // Taken literally, 2 to such a negative power underflows to 0, which would leave the player
    // stuck on one sample; the increment has to stay above zero.
    const auto deepest = VLPlayerPitch::incrementFor (-1.0e9, 60, 1.0f, 48000.0, 48000.0);
    EXPECT_GT (deepest, 0.0);
    EXPECT_TRUE (std::isfinite (deepest));
}

TEST (VLPlayerPitch, GlideMovesLinearlyFromTheSourceNote)
{
    // A glide of 0.5 s at 48 kHz lasts 24000 samples, so 12000 samples in, the note is halfway at
    // 66. Later positions stay on the target, and a glide time of 0 starts there.
    EXPECT_DOUBLE_EQ (VLPlayerPitch::glideNote (60.0, 72.0, 0.0, 48000.0, 0.5), 60.0);
    EXPECT_DOUBLE_EQ (VLPlayerPitch::glideNote (60.0, 72.0, 12000.0, 48000.0, 0.5), 66.0);
    EXPECT_DOUBLE_EQ (VLPlayerPitch::glideNote (60.0, 72.0, 24000.0, 48000.0, 0.5), 72.0);
    EXPECT_DOUBLE_EQ (VLPlayerPitch::glideNote (60.0, 72.0, 99999.0, 48000.0, 0.5), 72.0);
    EXPECT_DOUBLE_EQ (VLPlayerPitch::glideNote (60.0, 72.0, 100.0, 48000.0, 0.0), 72.0);
}

TEST (VLPlayerTiming, TimesBecomeWholeSamples)
{
    using namespace VLPlayerTiming;

    // Beats go through the tempo: 0.5 beat at 120 BPM is 0.25 s, or 12000 samples. Fractions are
    // cut off, not rounded, so 4.8 samples become 4. The last argument is the fallback returned
    // for zero, negative, NaN or an unknown unit, and too large a time saturates at the int
    // maximum.
    EXPECT_EQ (toSamples (0.5f, beats, 48000.0, 120.0f, 0), 12000);
    EXPECT_EQ (toSamples (2.0f, beats, 44100.0, 90.0f, 0), 58800);
    EXPECT_EQ (toSamples (1.5f, seconds, 44100.0, 120.0f, 0), 66150);
    EXPECT_EQ (toSamples (0.0001f, seconds, 48000.0, 120.0f, 0), 4);
    EXPECT_EQ (toSamples (300.7f, samples, 48000.0, 120.0f, 0), 300);
    EXPECT_EQ (toSamples (0.0f, seconds, 48000.0, 120.0f, -1), -1);
    EXPECT_EQ (toSamples (-3.0f, beats, 48000.0, 120.0f, -1), -1);
    EXPECT_EQ (toSamples (std::numeric_limits<float>::quiet_NaN(), seconds, 48000.0, 120.0f, 0), 0);
    EXPECT_EQ (toSamples (1.0f, 7, 48000.0, 120.0f, -1), -1);
    EXPECT_EQ (toSamples (1.0e30f, seconds, 48000.0, 120.0f, 0), std::numeric_limits<int>::max());
}

TEST (VLPlayerTiming, ReleaseAttenuationDecaysWithHeldTime)
{
    using VLPlayerTiming::releaseAttenuation;

    // The gain is (1 - decay) raised to the held seconds: 0.5 squared is 0.25. A decay of 1 or
    // more gives silence, and a NaN time counts as no attenuation.
    EXPECT_FLOAT_EQ (releaseAttenuation (0.5f, 2.0f), 0.25f);
    EXPECT_FLOAT_EQ (releaseAttenuation (0.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (releaseAttenuation (0.0f, 5.0f), 1.0f);
    EXPECT_NEAR (releaseAttenuation (0.4988f, 1.0f), 0.5012f, 1.0e-6f);
    EXPECT_FLOAT_EQ (releaseAttenuation (1.0f, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ (releaseAttenuation (2.0f, 1.5f), 0.0f);    // would be NaN taken literally
    EXPECT_FLOAT_EQ (releaseAttenuation (0.5f, std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST (VLSliceGainRamp, MovesASixtyFourthPerSampleAndCarriesOnAfterAShortSlice)
{
    VLSliceGainRamp ramp;
    ramp.setCurrentAndTarget (0.0f);

    float gains[64];
    ramp.fill (1.0f, gains, 64);

    // The ramp moves before it writes, so the first gain is already 1/64 and the last is exactly
    // 1.
    for (int k = 0; k < 64; ++k)
        EXPECT_FLOAT_EQ (gains[k], (float) (k + 1) / 64.0f);

    EXPECT_FLOAT_EQ (ramp.current, 1.0f);

    // The step is 1/64 of the gap whatever the slice length, so 16 samples cover a quarter of the
    // way, from 1 to 0.75.
    ramp.fill (0.0f, gains, 16);
    EXPECT_FLOAT_EQ (gains[15], 0.75f);
    EXPECT_FLOAT_EQ (ramp.current, 0.75f);

    ramp.fill (0.0f, gains, 64);
    // A new call measures the gap afresh: the step is now 0.75/64, not the 1/64 of the slice
    // before.
    EXPECT_FLOAT_EQ (gains[0], 0.75f - 0.75f / 64.0f);
    EXPECT_NEAR (ramp.current, 0.0f, 1.0e-6f);
}

TEST (VLSliceGainRamp, ShortSlicesLandOnASteadyTargetAndTheRampTurnsSteady)
{
    // Gains and block sizes under 64 samples where closing part of the gap each slice
    // used to stop one float step short of the target for good.
    const struct { float target; int sliceLength; } cases[] = {
        { 0.55677f, 32 }, { 0.55677f, 16 }, { 0.0707f, 32 }, { 1.0f, 16 }, { 0.3f, 16 }, { 0.3f, 1 },
    };

    for (const auto& c : cases)
    {
        VLSliceGainRamp ramp;
        ramp.setCurrentAndTarget (0.0f);
        auto steadyAfter = -1;

        // Short slices close a fraction of the remaining gap, so the approach is gradual; the
        // limit of 4000 slices ends the loop if the ramp never settles.
        for (int slice = 0; slice < 4000 && steadyAfter < 0; ++slice)
            if (VLSliceGainRamp::isSteady (ramp.advance (c.target, c.sliceLength)))
                steadyAfter = slice;

        EXPECT_GE (steadyAfter, 0) << c.target << " in slices of " << c.sliceLength;
        // Exact equality is intended: being merely close to the target would keep the ramp from
        // turning steady.
        EXPECT_EQ (ramp.current, c.target) << c.target << " in slices of " << c.sliceLength;
    }
}

TEST (VLLinearSmoother, RestartsOnlyForARealChange)
{
    VLLinearSmoother smoother;
    smoother.setCurrentAndTargetValue (1.0f);

    smoother.setTargetValue (0.5f);
    EXPECT_NEAR (smoother.skip (32), 0.75f, 1.0e-6f);

    // A target equal within float precision keeps the running ramp.
    smoother.setTargetValue (0.5f * (1.0f + 1.0e-8f));
    // After 48 of 64 samples the first ramp is at 1 - 0.5 x 48/64 = 0.625. A restart from 0.75
    // would have given 0.6875 here.
    EXPECT_NEAR (smoother.skip (16), 0.625f, 1.0e-6f);
    // Skipping past the end lands on the target exactly and ends the smoothing.
    EXPECT_EQ (smoother.skip (100), 0.5f);
    EXPECT_FALSE (smoother.isSmoothing());

    smoother.setTargetValue (2.0f);
    EXPECT_TRUE (smoother.isSmoothing());
    EXPECT_EQ (smoother.skip (64), 2.0f);
}
