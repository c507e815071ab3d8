#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace vltest
{
/** Amplitude of the sinusoid at the given frequency in a signal holding a whole number of its
    periods (a single DFT bin, so no window is needed and no leakage occurs). */
inline double amplitudeAt (const std::vector<float>& signal, double frequency, double sampleRate)
{
    std::complex<double> sum;
    const auto step = -2.0 * M_PI * frequency / sampleRate;

    for (size_t n = 0; n < signal.size(); ++n)
        sum += (double) signal[n] * std::polar (1.0, step * (double) n);

    return 2.0 * std::abs (sum) / (double) signal.size();
}

/** Total harmonic distortion: the RMS sum of harmonics 2..maxHarmonic below Nyquist over the fundamental. */
inline double totalHarmonicDistortion (const std::vector<float>& signal, double fundamental, double sampleRate, int maxHarmonic = 20)
{
    double harmonicPower = 0.0;

    for (int k = 2; k <= maxHarmonic && k * fundamental < sampleRate * 0.5; ++k)
        harmonicPower += std::pow (amplitudeAt (signal, k * fundamental, sampleRate), 2.0);

    return std::sqrt (harmonicPower) / amplitudeAt (signal, fundamental, sampleRate);
}
} // namespace vltest
