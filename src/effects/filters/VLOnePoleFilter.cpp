/*
 * Derives the coefficients of a one-pole low-pass from its cutoff and sample rate, again after
 * each accepted change.
 */
#include "effects/filters/VLOnePoleFilter.h"
#include "effects/framework/VLSafeClamp.h"

#include <cmath>

void VLOnePoleFilter::setSampleRate (double newRate) noexcept
{
    // Negated so that NaN is rejected too.
    if (! (newRate > 0.0))
        return;

    sampleRate = (float) newRate;
    maxCutoff = sampleRate / 2.0f;
    updateCoefficients();
}

void VLOnePoleFilter::setCutoff (double hz) noexcept
{
    if (hz == cutoff)
        return;

    cutoff = vlSafeClamp (hz, 1.0, (double) maxCutoff);
    updateCoefficients();
}

void VLOnePoleFilter::updateCoefficients() noexcept
{
    // At half the rate b is exp(-pi), about 0.043, and a about 0.957.
    b = std::exp (-2.0 * 3.14159265358979323846 * cutoff / (double) sampleRate);
    a = 1.0 - b;
}
