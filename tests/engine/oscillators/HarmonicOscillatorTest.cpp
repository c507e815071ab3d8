/*
 * Measures the additive HarmonicOscillator partial by partial in its rendered output, and checks
 * its setters, settings and modulation through the getters. renderShape applies a shape, starts
 * the oscillator and renders one second, and partialAmplitude then reads single harmonics from it.
 * Those readings are sharp only because the analysis windows hold whole periods of 96 samples.
 * Partials count from 1 in the analysis and in getTaper, but from 0 in setPartialLevel and
 * getPartialLevel.
 */
#include "engine/oscillators/HarmonicOscillator.h"
#include "signal/modulation/VLModulationData.h"
#include "SpectrumProbe.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr double fundamental = 500.0; // 96 samples a period: every harmonic fits a 48000-sample window

// Each call continues where the last one stopped, so tests also use it to skip ahead.
std::vector<float> render (HarmonicOscillator& oscillator, int numSamples)
{
    std::vector<float> samples ((size_t) numSamples);

    for (auto& s : samples)
        s = oscillator.getNextSample();

    return samples;
}

// The shape is set before reset, so the note starts with the finished shape and not with a glide
// towards it. The normalisation test compares from sample 0 and depends on this.
std::vector<float> renderShape (const std::function<void (HarmonicOscillator&)>& shape)
{
    HarmonicOscillator oscillator;
    shape (oscillator);
    oscillator.setFrequency ((float) fundamental, (float) rate);
    oscillator.reset();
    return render (oscillator, (int) rate);
}

// k = 1 is the fundamental at 500 Hz, k = 5 is 2500 Hz.
double partialAmplitude (const std::vector<float>& signal, int k)
{
    return vltest::amplitudeAt (signal, k * fundamental, rate);
}
} // namespace

TEST (HarmonicOscillator, defaultSoundIsAPureSineOfUnitAmplitude)
{
    HarmonicOscillator oscillator;
    oscillator.applySettings (HarmonicOscillator::Settings {});
    oscillator.setFrequency ((float) fundamental, (float) rate);
    oscillator.reset();
    const auto signal = render (oscillator, (int) rate);

    EXPECT_NEAR (partialAmplitude (signal, 1), 1.0, 1.0e-4);
    EXPECT_LT (vltest::totalHarmonicDistortion (signal, fundamental, rate, 40), 1.0e-5); // below -100 dB
}

TEST (HarmonicOscillator, staysAtUnitAmplitudeOverLongNotes)
{
    HarmonicOscillator oscillator;
    oscillator.setFrequency ((float) fundamental, (float) rate);
    oscillator.reset();
    // A minute is 2,880,000 samples, enough for small per-sample errors in amplitude or phase to
    // add up and show in the second that follows.
    render (oscillator, 60 * (int) rate);
    const auto lastSecond = render (oscillator, (int) rate);

    EXPECT_NEAR (partialAmplitude (lastSecond, 1), 1.0, 1.0e-4);
    EXPECT_LT (vltest::totalHarmonicDistortion (lastSecond, fundamental, rate), 1.0e-5);
}

TEST (HarmonicOscillator, partialsFadeOutApproachingNyquist)
{
    HarmonicOscillator oscillator;
    // At 1000 Hz the partial number is also its frequency in kHz, which makes the fade easy to
    // place.
    oscillator.setFrequency (1000.0f, 44100.0f);

    // Nyquist 22050 Hz, fade from 20286 Hz.
    for (int k = 1; k <= 20; ++k)
    {
        EXPECT_TRUE (oscillator.isPartialActive (k));
        EXPECT_EQ (oscillator.getTaper (k), 1.0f) << k;
    }

    // The fade is linear over 22050 - 20286 = 1764 Hz: partial 21 is left with 1050 / 1764 = 0.595
    // and partial 22 with 50 / 1764 = 0.028.
    EXPECT_NEAR (oscillator.getTaper (21), (22050.0 - 21000.0) / 1764.0, 1.0e-5);
    EXPECT_NEAR (oscillator.getTaper (22), (22050.0 - 22000.0) / 1764.0, 1.0e-5);

    for (int k = 23; k <= 64; ++k)
    {
        EXPECT_FALSE (oscillator.isPartialActive (k)) << k;
        EXPECT_EQ (oscillator.getTaper (k), 0.0f) << k;
    }
}

TEST (HarmonicOscillator, shapeSetsPartialAmplitudes)
{
    struct Case
    {
        const char* name;
        std::function<void (HarmonicOscillator&)> shape;
        std::array<double, 5> expected; // partials 1..5
    };

    // Raises all 64 levels, yet only the default count of eight partials sounds until a case
    // changes it.
    const auto allLevels = [] (HarmonicOscillator& o)
    {
        for (int i = 0; i < 64; ++i)
            o.setPartialLevel (i, 1.0f);
    };

    // Tilt scales partial k by k to the power -2 x tilt, so partial 4 at tilt 1 falls to 1/16.
    // Balance 0.5 leaves both groups full; below it the even partials are scaled by 2 x balance,
    // so 0.25 gives 0.5. A count of 2.5 leaves the third partial at half. Each case gets a fresh
    // oscillator, so none inherits a setting.
    const Case cases[] = {
        { "eight equal partials", allLevels, { 1, 1, 1, 1, 1 } },
        { "tilt 0.5 falls as 1/k", [&] (auto& o) { allLevels (o); o.setTilt (0.5f); }, { 1, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5 } },
        { "tilt 1 falls as 1/k^2", [&] (auto& o) { allLevels (o); o.setTilt (1.0f); }, { 1, 1.0 / 4, 1.0 / 9, 1.0 / 16, 1.0 / 25 } },
        { "tilt -0.5 rises as k", [&] (auto& o) { allLevels (o); o.setNumPartials (3); o.setTilt (-0.5f); }, { 1, 2, 3, 0, 0 } },
        { "balance 0 keeps odd partials", [&] (auto& o) { allLevels (o); o.setOddEvenBalance (0.0f); }, { 1, 0, 1, 0, 1 } },
        { "balance 0.25 halves even partials", [&] (auto& o) { allLevels (o); o.setOddEvenBalance (0.25f); }, { 1, 0.5, 1, 0.5, 1 } },
        { "balance 1 keeps even partials", [&] (auto& o) { allLevels (o); o.setOddEvenBalance (1.0f); }, { 0, 1, 0, 1, 0 } },
        { "fractional count fades the last partial", [&] (auto& o) { allLevels (o); o.setNumPartials (2.5f); }, { 1, 1, 0.5, 0, 0 } },
        { "levels scale their partials", [] (auto& o) { o.setPartialLevel (0, 0.25f); o.setPartialLevel (3, 0.75f); }, { 0.25, 0, 0, 0.75, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto signal = renderShape (c.shape);

        // Expected zeros are measured too, which catches partials that should have been removed.
        for (int k = 1; k <= 5; ++k)
            EXPECT_NEAR (partialAmplitude (signal, k), c.expected[(size_t) k - 1], 1.0e-4) << c.name << ", partial " << k;
    }
}

TEST (HarmonicOscillator, normalisationOnlyLowersSpectraLouderThanOne)
{
    // Four levels of 1 sum to 4, the figure by which full normalisation divides.
    const auto fourPartials = [] (HarmonicOscillator& o)
    {
        for (int i = 0; i < 4; ++i)
            o.setPartialLevel (i, 1.0f);
    };

    const auto plain = renderShape (fourPartials);
    const auto normalised = renderShape ([&] (auto& o) { fourPartials (o); o.setNormalization (1.0f); });
    const auto halfNormalised = renderShape ([&] (auto& o) { fourPartials (o); o.setNormalization (0.5f); });

    for (size_t n = 0; n < 2000; ++n)
    {
        ASSERT_NEAR (normalised[n], plain[n] / 4.0f, 1.0e-6f);
        // Half normalisation is midway between the plain and the fully divided signal: 0.5 / 4 +
        // 0.5 = 0.625 of the plain one.
        ASSERT_NEAR (halfNormalised[n], plain[n] * (0.5f / 4.0f + 0.5f), 1.0e-6f);
    }

    // A sum of 0.5 is already below 1. Dividing by it would double the signal, so the output must
    // stay bit for bit the same.
    const auto quiet = [] (HarmonicOscillator& o) { o.setPartialLevel (0, 0.5f); };
    const auto quietPlain = renderShape (quiet);
    const auto quietNormalised = renderShape ([&] (auto& o) { quiet (o); o.setNormalization (1.0f); });

    for (size_t n = 0; n < 2000; ++n)
        ASSERT_EQ (quietNormalised[n], quietPlain[n]);
}

TEST (HarmonicOscillator, shapeChangesGlideWhileLevelChangesAreImmediate)
{
    HarmonicOscillator oscillator;
    // Index 1 is partial 2, which is silent by default and has to sound before its fade can be
    // heard.
    oscillator.setPartialLevel (1, 1.0f);
    oscillator.setFrequency ((float) fundamental, (float) rate);
    oscillator.reset();
    render (oscillator, 960);

    // Dropping the partial count from 8 to 1 fades partial 2 out over a few milliseconds.
    oscillator.setNumPartials (1.0f);
    // One period, or 2 ms: long enough to measure partial 2 and short enough to catch it before it
    // has faded.
    const auto justAfter = render (oscillator, 96);
    // Lets 200 ms pass so that the glide is over before the settled sound is measured.
    render (oscillator, 9600);
    const auto settled = render (oscillator, 9600);

    EXPECT_GT (partialAmplitude (justAfter, 2), 0.5);
    EXPECT_LT (partialAmplitude (settled, 2), 1.0e-5);
    EXPECT_NEAR (partialAmplitude (settled, 1), 1.0, 1.0e-4);

    // A level change needs no glide.
    oscillator.setPartialLevel (0, 0.5f);
    // Measured over the very first period after the change, so even a short glide would pull the
    // reading away from 0.5.
    EXPECT_NEAR (partialAmplitude (render (oscillator, 96), 1), 0.5, 1.0e-4);
}

TEST (HarmonicOscillator, settersClampAndIgnoreNaN)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    HarmonicOscillator oscillator;

    struct Case
    {
        std::function<void()> set;
        std::function<float()> get;
        float expected;
    };

    // The cases share one oscillator and run in order. Each NaN case expects the value left by the
    // case before it, for example 64 after the count of 100 was clamped, so they can't be
    // reordered freely.
    const Case cases[] = {
        { [&] { oscillator.setNumPartials (0.0f); }, [&] { return oscillator.getNumPartials(); }, 1.0f },
        { [&] { oscillator.setNumPartials (100.0f); }, [&] { return oscillator.getNumPartials(); }, 64.0f },
        { [&] { oscillator.setNumPartials (nan); }, [&] { return oscillator.getNumPartials(); }, 64.0f },
        { [&] { oscillator.setTilt (-3.0f); }, [&] { return oscillator.getTilt(); }, -1.0f },
        { [&] { oscillator.setTilt (nan); }, [&] { return oscillator.getTilt(); }, -1.0f },
        { [&] { oscillator.setOddEvenBalance (2.0f); }, [&] { return oscillator.getOddEvenBalance(); }, 1.0f },
        { [&] { oscillator.setNormalization (-1.0f); }, [&] { return oscillator.getNormalization(); }, 0.0f },
        { [&] { oscillator.setPartialLevel (5, 7.0f); }, [&] { return oscillator.getPartialLevel (5); }, 1.0f },
        { [&] { oscillator.setPartialLevel (5, nan); }, [&] { return oscillator.getPartialLevel (5); }, 1.0f },
        { [&] { oscillator.setPartialLevel (5, -1.0f); }, [&] { return oscillator.getPartialLevel (5); }, 0.0f },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        cases[i].set();
        EXPECT_EQ (cases[i].get(), cases[i].expected) << "case " << i;
    }

    oscillator.setPartialLevel (64, 1.0f); // out of range: ignored, not a crash
    oscillator.setPartialLevel (-1, 1.0f);
}

TEST (HarmonicOscillator, unusableFrequenciesKeepThePreviousPitch)
{
    for (auto bad : { std::make_pair (0.0f, 48000.0f), std::make_pair (-200.0f, 48000.0f),
                      std::make_pair (std::numeric_limits<float>::quiet_NaN(), 48000.0f), std::make_pair (1000.0f, 0.0f) })
    {
        HarmonicOscillator oscillator;
        oscillator.setFrequency ((float) fundamental, (float) rate);
        oscillator.reset();
        // Comes after a valid setting, so a partial still at 500 Hz and full amplitude shows that
        // the call changed nothing. The last pair has a usable frequency but a rate of 0, and both
        // must be dropped.
        oscillator.setFrequency (bad.first, bad.second);
        EXPECT_NEAR (partialAmplitude (render (oscillator, (int) rate), 1), 1.0, 1.0e-4);
    }
}

TEST (HarmonicOscillator, modulationMovesShapeAndLevelsWithinTheirRanges)
{
    // Builds one modulation value. The default level 2 matches the level passed to the oscillator
    // below, so a value for level 3 must have no effect.
    const auto value = [] (int parameter, int mode, double amount, int level = 2)
    {
        VLModulationValue v;
        v.target.type = 6;
        v.target.level = level;
        v.target.parameter = parameter;
        v.mode = mode;
        v.value = amount;
        return v;
    };

    HarmonicOscillator oscillator;
    VLModulationData data (1, 16);
    // With nothing added yet there is nothing for the oscillator to react to.
    EXPECT_FALSE (oscillator.hasActiveModulation (data, 2, -1, -1, nullptr, 0));

    // The values act on the defaults: tilt starts at 0 and balance at 0.5, so the multiply gives
    // 0.25. Partial levels sit at parameter 75 + partial, so 79 is partial 4 and 139 is partial
    // 64.
    data.addValue (0, value (65, 0, 2.0));         // partial count set
    data.addValue (0, value (66, 1, 0.5));         // tilt add
    data.addValue (0, value (66, 1, 0.75));        // and again: 1.25, held to 1
    data.addValue (0, value (67, 2, 0.5));         // balance multiply: 0.25
    data.addValue (0, value (68, 3, 0.4));         // normalisation offset
    data.addValue (0, value (79, 0, 0.7));         // partial 4 level
    data.addValue (0, value (139, 0, 1.5));        // partial 64 level, held to 1
    data.addValue (0, value (77, 0, 0.9, 3));      // another level: ignored
    EXPECT_TRUE (oscillator.hasActiveModulation (data, 2, -1, -1, nullptr, 0));

    oscillator.applyModulation (&data.getSlice (0), 2, -1, -1, nullptr, 0);
    EXPECT_EQ (oscillator.getNumPartials(), 2.0f);
    EXPECT_EQ (oscillator.getTilt(), 1.0f);
    EXPECT_EQ (oscillator.getOddEvenBalance(), 0.25f);
    EXPECT_FLOAT_EQ (oscillator.getNormalization(), 0.4f);
    EXPECT_FLOAT_EQ (oscillator.getPartialLevel (3), 0.7f);
    EXPECT_EQ (oscillator.getPartialLevel (63), 1.0f);
    // Would be 0.9 if the value meant for level 3 had been applied to partial 2.
    EXPECT_EQ (oscillator.getPartialLevel (1), 0.0f);
    EXPECT_EQ (oscillator.getPartialLevel (0), 1.0f);

    // A null slice must leave the modulated state standing; the count stays at 2 and does not
    // return to 8.
    oscillator.applyModulation (nullptr, 2, -1, -1, nullptr, 0);
    EXPECT_EQ (oscillator.getNumPartials(), 2.0f);
}

TEST (HarmonicOscillator, settingsPassThroughTheClampingSetters)
{
    // The struct holds raw values, so limits can take effect only when they are applied. Both
    // in-range and out-of-range fields are set, to show that the former pass unchanged.
    HarmonicOscillator::Settings settings;
    settings.numPartials = 80.0f;
    settings.tilt = -2.0f;
    settings.oddEvenBalance = 0.3f;
    settings.normalization = 1.5f;
    settings.partialLevels[0] = 0.5f;
    settings.partialLevels[10] = 4.0f;

    HarmonicOscillator oscillator;
    oscillator.applySettings (settings);
    EXPECT_EQ (oscillator.getNumPartials(), 64.0f);
    EXPECT_EQ (oscillator.getTilt(), -1.0f);
    EXPECT_EQ (oscillator.getOddEvenBalance(), 0.3f);
    EXPECT_EQ (oscillator.getNormalization(), 1.0f);
    EXPECT_EQ (oscillator.getPartialLevel (0), 0.5f);
    EXPECT_EQ (oscillator.getPartialLevel (10), 1.0f);
}
