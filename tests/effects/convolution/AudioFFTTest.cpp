/*
 * Checks the FFT front end by round trips, against a slow double-precision DFT and against small
 * spectra worked out by hand, and then checks how it refuses sizes. Signals come from a seeded
 * generator, so a failure repeats from run to run. A Spectrum supplies the arrays that fft fills
 * and ifft reads back, and both do their work only after init has accepted a size.
 */
#include "effects/convolution/AudioFFT.h"
#include "support/VLLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
std::vector<float> makeSignal (size_t size, unsigned int seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> signal (size);

    for (auto& sample : signal)
        sample = random.nextFloat() * 2.0f - 1.0f;

    return signal;
}

/** The first N / 2 + 1 bins of a double-precision DFT. */
std::vector<std::complex<double>> naiveDft (const std::vector<float>& signal)
{
    const auto n = signal.size();
    std::vector<std::complex<double>> bins (n / 2 + 1);

    // The product k * t is reduced modulo n before the angle is formed. Whole turns change
    // nothing, and small angles keep the reference accurate: for n = 8, k = 3 and t = 5 the
    // product 15 becomes 7.
    for (size_t k = 0; k < bins.size(); ++k)
        for (size_t t = 0; t < n; ++t)
            bins[k] += (double) signal[t] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * (double) ((k * t) % n) / (double) n);

    return bins;
}

struct Spectrum
{
    // im takes its length from re, so re has to stay declared first: members are initialised in
    // declaration order. A size of 4 gives 3 bins in each.
    explicit Spectrum (size_t size) : re (audiofft::AudioFFT::getComplexSize (size)), im (re.size()) {}
    std::vector<float> re, im;
};
} // namespace

TEST (AudioFFT, EveryPowerOfTwoFrom2To32768RoundTrips)
{
    for (size_t size = 2; size <= 32768; size *= 2)
    {
        audiofft::AudioFFT fft;
        ASSERT_TRUE (fft.init (size)) << size;

        const auto input = makeSignal (size, (unsigned int) size);
        Spectrum spectrum (size);
        std::vector<float> output (size);

        fft.fft (input.data(), spectrum.re.data(), spectrum.im.data());
        // The inverse must return the original scale by itself, since the comparison below does
        // not divide by the size.
        fft.ifft (output.data(), spectrum.re.data(), spectrum.im.data());

        for (size_t i = 0; i < size; ++i)
            ASSERT_NEAR (output[i], input[i], 2.0e-6f) << "size " << size << ", sample " << i;
    }
}

TEST (AudioFFT, MatchesANaiveDft)
{
    for (const size_t size : { 2u, 4u, 8u, 64u, 256u, 2048u })
    {
        audiofft::AudioFFT fft;
        ASSERT_TRUE (fft.init (size));

        const auto input = makeSignal (size, 7);
        const auto expected = naiveDft (input);
        Spectrum spectrum (size);
        fft.fft (input.data(), spectrum.re.data(), spectrum.im.data());

        // Rounding grows with the size; the bins' magnitudes grow with sqrt (size).
        const auto tolerance = 1.0e-5 * std::sqrt ((double) size) * std::log2 ((double) size);

        // For 4 points the tolerance is 1e-5 * 2 * 2 = 0.00004, for 2048 points about 1e-5 * 45.25
        // * 11 = 0.005.
        for (size_t k = 0; k < expected.size(); ++k)
        {
            ASSERT_NEAR (spectrum.re[k], expected[k].real(), tolerance) << "size " << size << ", bin " << k;
            ASSERT_NEAR (spectrum.im[k], expected[k].imag(), tolerance) << "size " << size << ", bin " << k;
        }
    }
}

TEST (AudioFFT, ImpulseIsFlatAndAlternationLandsInTheNyquistBin)
{
    audiofft::AudioFFT fft;
    ASSERT_TRUE (fft.init (4));
    Spectrum spectrum (4);

    const float impulse[] = { 1.0f, 0.0f, 0.0f, 0.0f };
    fft.fft (impulse, spectrum.re.data(), spectrum.im.data());
    EXPECT_EQ (spectrum.re, (std::vector<float> { 1.0f, 1.0f, 1.0f }));
    EXPECT_EQ (spectrum.im, (std::vector<float> { 0.0f, 0.0f, 0.0f }));

    // Bin 2 turns by half a cycle per sample, which cancels the signs: 1 + 1 + 1 + 1 = 4. In bins
    // 0 and 1 the four terms sum to zero.
    const float alternating[] = { 1.0f, -1.0f, 1.0f, -1.0f };
    fft.fft (alternating, spectrum.re.data(), spectrum.im.data());
    EXPECT_EQ (spectrum.re, (std::vector<float> { 0.0f, 0.0f, 4.0f }));
    EXPECT_EQ (spectrum.im, (std::vector<float> { 0.0f, 0.0f, 0.0f }));
}

// Transforms of one size share their plans; each front end keeps its own work arrays.
TEST (AudioFFT, FrontEndsOfOneSizeGiveTheSameResultsSideBySide)
{
    audiofft::AudioFFT first, second;
    ASSERT_TRUE (first.init (512));
    ASSERT_TRUE (second.init (512));

    const auto a = makeSignal (512, 1);
    const auto b = makeSignal (512, 2);
    Spectrum spectrumA (512), spectrumB (512), alone (512);

    first.fft (a.data(), spectrumA.re.data(), spectrumA.im.data());
    second.fft (b.data(), spectrumB.re.data(), spectrumB.im.data());

    audiofft::AudioFFT third;
    ASSERT_TRUE (third.init (512));
    third.fft (a.data(), alone.re.data(), alone.im.data());

    EXPECT_EQ (spectrumA.re, alone.re);
    EXPECT_EQ (spectrumA.im, alone.im);
    // Guards the test itself: if both signals had the same spectrum, the equalities above could
    // not reveal mixed-up work arrays.
    EXPECT_NE (spectrumA.re, spectrumB.re);
}

TEST (AudioFFT, RefusesSizesItCannotDoWithALogLineAndTouchesNothing)
{
    // 3 and 1000 are no powers of two; 1 and 65536 are, but lie just outside the supported range.
    for (const size_t size : { 1u, 3u, 1000u, 65536u })
    {
        vltest::LogCapture log;
        audiofft::AudioFFT fft;
        // Starting from a working size shows that a refused init drops it instead of keeping the
        // old plan. The arrays below fit 8 samples and 5 bins, so a size left over would visibly
        // overwrite them.
        ASSERT_TRUE (fft.init (8));

        EXPECT_FALSE (fft.init (size)) << size;
        EXPECT_EQ (fft.getSize(), 0u);
        EXPECT_TRUE (log.getNewMessages().joinIntoString ("\n").contains ("FFT size " + juce::String ((int) size) + " is not supported"))
            << size;

        // An FFT without a size leaves the caller's arrays as they were.
        std::vector<float> data (8, 0.5f), re (5, 0.25f), im (5, 0.25f);
        fft.fft (data.data(), re.data(), im.data());
        fft.ifft (data.data(), re.data(), im.data());
        EXPECT_EQ (data, std::vector<float> (8, 0.5f));
        EXPECT_EQ (re, std::vector<float> (5, 0.25f));
    }

    audiofft::AudioFFT fft;
    EXPECT_TRUE (fft.init (0)) << "0 frees the front end";
}
