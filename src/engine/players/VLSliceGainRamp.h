#pragma once

/** A player's output gain, moved towards a new target once per 64-sample slice.

    Each sample of a slice moves a 64th of the way from where the slice began, so
    a full slice lands on the target and a short last slice moves only part of the
    way; the next block continues from there. */
struct VLSliceGainRamp
{
    static constexpr int rampLength = 64;

    float current = 1.0f;
    float target = 1.0f;

    void setCurrentAndTarget (float value) noexcept
    {
        current = value;
        target = value;
    }

    /** Writes numSamples gains towards newTarget and moves on by that many steps. */
    void fill (float newTarget, float* gains, int numSamples) noexcept
    {
        const auto from = current;
        const auto step = advance (newTarget, numSamples);

        for (int k = 0; k < numSamples; ++k)
            gains[k] = gainAt (from, step, k);
    }

    /** Moves on by numSamples steps towards newTarget and returns the step: sample k of
        those has the gain gainAt (the current value before, step, k), as fill writes it. */
    float advance (float newTarget, int numSamples) noexcept
    {
        const auto step = (newTarget - current) / (float) rampLength;
        const auto next = current + (float) numSamples * step;
        // Short slices (blocks under 64 samples) close only part of the gap, and once
        // that part is below the float resolution of the gain the sum rounds back: the
        // ramp would stay a hair from its target for good, and the loops would never
        // take it as steady. It lands on the target instead.
        setCurrentAndTarget (next == current ? newTarget : next);
        return step;
    }

    static float gainAt (float from, float step, int k) noexcept     { return from + (float) (k + 1) * step; }

    /** Whether every sample of a ramp has the gain of its first: a step of 0 (of either
        sign) adds the same zero whatever k is, so gainAt gives gainAt (from, step, 0)
        to the bit, and a loop may take that once instead of working it out per sample. */
    static bool isSteady (float step) noexcept                      { return step == 0.0f; }

    /** Sample k's gain, from the first one when the ramp is steady. */
    template <bool steady>
    static float gainAt (float from, float step, float first, int k) noexcept
    {
        if constexpr (steady)
            return first;
        else
            return gainAt (from, step, k);
    }

    /** Whether any gain of samples kFrom..kTo - 1 of the ramp from (from, step) may be
        exactly 0. The gains move one way, so none is when the first and the last have
        the same sign. */
    static bool mayBeSilent (float from, float step, int kFrom, int kTo) noexcept
    {
        const auto first = gainAt (from, step, kFrom);
        const auto last = gainAt (from, step, kTo - 1);
        return ! ((first > 0.0f && last > 0.0f) || (first < 0.0f && last < 0.0f));
    }
};
