#pragma once

/** One channel of a one-pole low-pass: y = a·x + b·y[n-1].

    Coefficients are recomputed only when the cutoff or the rate changes, so a
    caller may hand the same cutoff every sample at the cost of a comparison.
*/
struct VLOnePoleFilter
{
    float sampleRate = 44100.0f;
    float maxCutoff = 22050.0f;
    double cutoff = 22050.0;
    double a = 1.0;
    double b = 0.0;
    double z = 0.0;

    void setSampleRate (double newRate) noexcept;
    void setCutoff (double hz) noexcept;

    float processSample (float x) noexcept
    {
        z = a * x + b * z;
        return (float) z;
    }

private:
    void updateCoefficients() noexcept;
};
