/*
 * Tests the plucked string behind GayageumPluckOscillator: its delay and excitation burst,
 * damping, tuning, refusal of bad frequencies, and the way it falls silent. Most tests start a
 * note through startNote with a fixed noise seed, then read the string's state through getString
 * or analyse rendered samples. Tuning is measured by autocorrelation with sub-sample refinement,
 * because one cent is far less than one sample. The last test drives GayageumPluckString directly
 * to check its random generator.
 */
#include "engine/oscillators/GayageumPluckOscillator.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
constexpr float rate = 44100.0f;

/** Starts a note the way the oscillator player does. */
void startNote (GayageumPluckOscillator& oscillator, float frequency, float velocity = 1.0f, float damping = 0.5f, float pluckType = 0.5f)
{
    // The order matters: the loop gain is computed when damping is set, before this note's
    // frequency is known, and the damping test relies on that.
    oscillator.setDamping (damping);
    oscillator.setNoiseMix (pluckType);
    oscillator.setFrequency (frequency, rate);
    oscillator.reset();
    // Seeded before noteOn, which makes the burst, so that noisy plucks repeat from run to run.
    oscillator.getString().setRandomSeed (1234);
    oscillator.noteOn (velocity);
}

std::vector<float> render (GayageumPluckOscillator& oscillator, int numSamples)
{
    std::vector<float> samples ((size_t) numSamples);

    for (auto& s : samples)
        s = oscillator.getNextSample();

    return samples;
}

// Needs length + lag to stay within x. The sum is not normalised, so only results taken with the
// same length can be compared.
double autocorrelation (const std::vector<float>& x, int lag, size_t length)
{
    double sum = 0.0;

    for (size_t n = 0; n < length; ++n)
        sum += (double) x[n] * x[n + (size_t) lag];

    return sum;
}

/** The period of a periodic signal, found as the autocorrelation peak near a multiple of the
    expected period (refined by a parabola) divided by that multiple. */
double measurePeriod (const std::vector<float>& x, double expectedPeriod)
{
    // Measuring across many periods divides the lag error by their number. At 440 Hz the period is
    // 100.227 samples, so 20 periods are used and the search centres on lag 2005.
    const auto periods = juce::jmax (1, (int) std::round (2000.0 / expectedPeriod));
    const auto centre = (int) std::round (expectedPeriod * periods);
    // The largest lag read is centre + 5, one past the search range, so the margin of 8 keeps
    // every access inside x. The signal must be longer than centre + 8, or this unsigned
    // subtraction wraps.
    const auto length = x.size() - (size_t) centre - 8;

    int bestLag = centre;
    double best = -1.0e300;

    for (int lag = centre - 4; lag <= centre + 4; ++lag)
    {
        const auto r = autocorrelation (x, lag, length);

        if (r > best)
        {
            best = r;
            bestLag = lag;
        }
    }

    // The vertex of the parabola through the three points lies offset samples from bestLag. With
    // values 8, 10 and 9 the offset is 0.5 x (-1) / (-3) = 0.17, towards the larger neighbour.
    const auto before = autocorrelation (x, bestLag - 1, length);
    const auto after = autocorrelation (x, bestLag + 1, length);
    const auto offset = 0.5 * (before - after) / (before - 2.0 * best + after);
    return (bestLag + offset) / periods;
}
} // namespace

TEST (GayageumPluck, delayAndBurstLengthFollowTheStartFrequency)
{
    struct Case
    {
        float frequency;
        float expectedDelay;
        int expectedBurst;
    };

    // The delay is rate / frequency, except that 5 Hz would need 8820 samples and is held to 4095.
    // The burst lengths agree with 1.5 delays cut to whole samples and held to 10..128: 22.05
    // gives 33, 5.5125 gives 10.
    for (const auto& c : { Case { 220.0f, 200.4545f, 128 }, Case { 2000.0f, 22.05f, 33 }, Case { 4000.0f, 11.025f, 16 },
                           Case { 8000.0f, 5.5125f, 10 }, Case { 5.0f, 4095.0f, 128 } })
    {
        GayageumPluckOscillator oscillator;
        startNote (oscillator, c.frequency, 1.0f, 0.5f, 0.0f);
        const auto& string = oscillator.getString();
        EXPECT_NEAR (string.getTargetDelay(), c.expectedDelay, 1.0e-3f) << c.frequency;
        EXPECT_EQ (string.getDelay(), string.getTargetDelay()) << "no glide into the first note";

        // With a pure triangle burst the burst is non-zero exactly inside its length.
        const auto& burst = string.getExcitation();
        // A positive last sample together with zeros from expectedBurst onwards pins the length
        // exactly.
        EXPECT_GT (burst[(size_t) c.expectedBurst - 1], 0.0f) << c.frequency;

        for (size_t i = (size_t) c.expectedBurst; i < burst.size(); ++i)
            ASSERT_EQ (burst[i], 0.0f) << c.frequency << " Hz, sample " << i;
    }
}

TEST (GayageumPluck, pluckTypeBlendsTriangleAndNoise)
{
    // The lambda returns the burst by value, so it outlives the local oscillator.
    const auto burstFor = [] (float pluckType, float velocity)
    {
        GayageumPluckOscillator oscillator;
        startNote (oscillator, 220.0f, velocity, 0.5f, pluckType);
        return oscillator.getString().getExcitation();
    };

    // The 128-sample triangle starts at 0, reaches the velocity in the middle at sample 64 and is
    // at half of it at 32 and 96.
    const auto triangle = burstFor (0.0f, 0.8f);
    EXPECT_FLOAT_EQ (triangle[0], 0.0f);
    EXPECT_FLOAT_EQ (triangle[32], 0.4f);
    EXPECT_FLOAT_EQ (triangle[64], 0.8f);
    EXPECT_FLOAT_EQ (triangle[96], 0.4f);

    // Noise decays over the burst and stays within 2 x velocity x (1 - i/n).
    const auto noise = burstFor (1.0f, 0.8f);
    double sumOfSquares = 0.0;

    for (size_t i = 0; i < noise.size(); ++i)
    {
        EXPECT_LE (std::abs (noise[i]), 1.6f * (1.0f - (float) i / 128.0f) + 1.0e-6f);
        sumOfSquares += noise[i] * noise[i];
    }

    // A silent burst would also satisfy the upper bound, so some energy is required.
    EXPECT_GT (sumOfSquares, 1.0);

    // The same seed gives the same noise, which is why the blend can be compared sample by sample.
    const auto half = burstFor (0.5f, 0.8f);

    for (size_t i = 0; i < half.size(); ++i)
        ASSERT_NEAR (half[i], 0.5f * triangle[i] + 0.5f * noise[i], 1.0e-6f);
}

TEST (GayageumPluck, dampingSetsLossFilterAndLoopGain)
{
    // The expected values fit a coefficient of 0.05 + 0.95 x damping held to 0.05..0.95, and a
    // gain of (0.93 + 0.0699 x damping) to the power 0.375, at most 0.99999. Damping 0.5 gives
    // 0.525. At damping -1 the coefficient stops at its floor while the gain still drops.
    struct Case
    {
        float damping;
        float coefficient;
        float loopGain;
    };

    // The loop gain is the one for 220 Hz whatever the note: damping is applied before the frequency.
    for (const auto& c : { Case { 0.0f, 0.05f, std::pow (0.93f, 0.375f) }, Case { 0.5f, 0.525f, std::pow (0.93f + 0.03495f, 0.375f) },
                           Case { 1.0f, 0.95f, std::pow (0.9999f, 0.375f) }, Case { 7.0f, 0.95f, 0.99999f }, Case { -1.0f, 0.05f, std::pow (0.93f - 0.0699f, 0.375f) } })
    {
        GayageumPluckOscillator oscillator;
        startNote (oscillator, 1000.0f, 1.0f, c.damping);
        EXPECT_NEAR (oscillator.getString().getDampingCoefficient(), c.coefficient, 1.0e-6f) << c.damping;
        EXPECT_NEAR (oscillator.getString().getLoopGain(), c.loopGain, 1.0e-6f) << c.damping;
    }
}

TEST (GayageumPluck, staysInTuneWithinOneCent)
{
    for (float frequency : { 82.41f, 220.0f, 440.0f, 1000.0f, 2000.0f, 3520.0f })
    {
        for (float damping : { 0.1f, 0.5f, 0.9f })
        {
            GayageumPluckOscillator oscillator;
            startNote (oscillator, frequency, 1.0f, damping);
            render (oscillator, 512); // past the burst
            auto signal = render (oscillator, 8193);

            // The burst leaves a slowly decaying offset in the loop; differencing removes it so
            // that only the vibration's period is measured.
            for (size_t n = 0; n + 1 < signal.size(); ++n)
                signal[n] = signal[n + 1] - signal[n];

            // The last sample has no successor and was not differenced, so it must go; 8192
            // differences remain.
            signal.pop_back();

            const auto expectedPeriod = rate / frequency;
            // Positive cents mean the string is sharp. One cent at 440 Hz is about 0.06 samples of
            // period, hence the parabola.
            const auto cents = 1200.0 * std::log2 (expectedPeriod / measurePeriod (signal, expectedPeriod));
            EXPECT_LT (std::abs (cents), 1.0) << frequency << " Hz at damping " << damping;
        }
    }
}

TEST (GayageumPluck, frequenciesAtOrAboveNyquistAreIgnored)
{
    // 22050 is exactly half the rate and must already be refused. The target delay then stays at
    // 44100 / 441 = 100.
    for (float bad : { 22050.0f, 30000.0f, 0.0f, -100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity() })
    {
        GayageumPluckOscillator oscillator;
        startNote (oscillator, 441.0f);
        oscillator.setFrequency (bad, rate);
        EXPECT_FLOAT_EQ (oscillator.getString().getTargetDelay(), 100.0f) << bad;
    }

    // A sample rate that is not above 0 does not disturb the string either.
    GayageumPluckOscillator oscillator;
    startNote (oscillator, 441.0f);
    oscillator.setFrequency (441.0f, 0.0f);
    oscillator.setFrequency (441.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (oscillator.getString().getTargetDelay(), 100.0f);
}

TEST (GayageumPluck, silentBurstGoesInactiveAtTheFirstCheck)
{
    GayageumPluckOscillator oscillator;
    startNote (oscillator, 220.0f, 0.0f);
    // Stops one sample short of 1024, where activity is first checked. Velocity 0 makes an
    // all-zero burst, so that check must end the note.
    const auto first = render (oscillator, 1023);
    EXPECT_TRUE (oscillator.getString().isActive());
    render (oscillator, 1);
    EXPECT_FALSE (oscillator.getString().isActive());

    for (auto s : first)
        ASSERT_EQ (s, 0.0f);
}

TEST (GayageumPluck, decayedStringReturnsExactZeroUntilThePluck)
{
    GayageumPluckOscillator oscillator;
    startNote (oscillator, 220.0f, 1.0f, 0.0f);
    const auto ringing = render (oscillator, 44100);
    EXPECT_GT (*std::max_element (ringing.begin(), ringing.end()), 0.1f);

    int samples = 0;

    // The cap of 20 seconds turns a string that keeps ringing into a failure at the next assertion
    // and not an endless loop.
    while (oscillator.getString().isActive() && samples < 20 * 44100)
    {
        oscillator.getNextSample();
        ++samples;
    }

    ASSERT_FALSE (oscillator.getString().isActive());

    for (auto s : render (oscillator, 4096))
        ASSERT_EQ (s, 0.0f);

    // noteOn alone must wake the string, with no reset or new frequency.
    oscillator.noteOn (1.0f);
    const auto again = render (oscillator, 1000);
    EXPECT_GT (*std::max_element (again.begin(), again.end()), 0.1f);
}

TEST (GayageumPluck, burstNoiseUsesItsOwnGeneratorNotTheSharedOne)
{
    // Seeded strings repeat their bursts, and plucking leaves the C library's sequence alone.
    std::srand (77);
    // The first value after seeding with 77. Seeding again and plucking twice must leave this same
    // value next in line.
    const auto expectedNext = std::rand();

    GayageumPluckString a, b;
    // Full noise mix is needed, since a pure triangle would be equal for any seed.
    a.setNoiseMix (1.0f);
    b.setNoiseMix (1.0f);
    a.setRandomSeed (5);
    b.setRandomSeed (5);

    std::srand (77);
    a.excite (1.0f);
    b.excite (1.0f);
    EXPECT_EQ (std::rand(), expectedNext);
    EXPECT_EQ (a.getExcitation(), b.getExcitation());

    b.setRandomSeed (6);
    b.excite (1.0f);
    EXPECT_NE (a.getExcitation(), b.getExcitation());
}
