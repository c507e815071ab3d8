#pragma once

#include <cmath>
#include <limits>

/** A linear ramp over a fixed number of samples that starts only when the target
    really moves: a target equal to the current one within float precision
    (relative tolerance one float epsilon, absolute tolerance the smallest normal
    float) leaves a running ramp alone, and the ramp lands exactly on its target.
    JUCE 7's SmoothedValue restarts on any difference. */
class VLLinearSmoother
{
public:
    explicit VLLinearSmoother (int rampSamples = 64) noexcept : rampLength (rampSamples) {}

    static bool approximatelyEqual (float a, float b) noexcept
    {
        const auto difference = std::abs (a - b);

        if (difference <= std::numeric_limits<float>::min())
            return true;

        return difference <= std::numeric_limits<float>::epsilon() * std::fmax (std::abs (a), std::abs (b));
    }

    void setCurrentAndTargetValue (float value) noexcept
    {
        current = target = value;
        stepsLeft = 0;
        step = 0.0f;
    }

    void setTargetValue (float newTarget) noexcept
    {
        // A target that holds still, as most do from one block to the next, is found
        // before the tolerance is worked out.
        if (newTarget == target || approximatelyEqual (newTarget, target))
            return;

        target = newTarget;
        stepsLeft = rampLength;
        step = (target - current) / (float) rampLength;
    }

    /** Moves the ramp on by numSamples and returns the value reached. */
    float skip (int numSamples) noexcept
    {
        if (numSamples >= stepsLeft)
        {
            current = target;
            stepsLeft = 0;
        }
        else
        {
            current += step * (float) numSamples;
            stepsLeft -= numSamples;
        }

        return current;
    }

    float getCurrentValue() const noexcept     { return current; }
    float getTargetValue() const noexcept      { return target; }
    bool isSmoothing() const noexcept          { return stepsLeft > 0; }

private:
    int rampLength;
    float current = 1.0f, target = 1.0f, step = 0.0f;
    int stepsLeft = 0;
};
