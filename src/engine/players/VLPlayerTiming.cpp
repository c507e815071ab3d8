#include "engine/players/VLPlayerTiming.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace VLPlayerTiming
{
int toSamples (float time, int unit, double sampleRate, float beatsPerMinute, int noneValue) noexcept
{
    if (! (time > 0.0f))
        return noneValue;

    double result;

    switch (unit)
    {
        case seconds: result = (double) time * sampleRate; break;
        case beats:   result = (double) time / ((double) beatsPerMinute / 60.0) * sampleRate; break;
        case samples: result = (double) time; break;
        default:      return noneValue;
    }

    if (! (result >= 0.0))
        return noneValue;

    return (int) std::min (result, (double) INT_MAX);
}

float releaseAttenuation (float decayPerSecond, float heldSeconds) noexcept
{
    if (! (decayPerSecond > 0.0f))
        return 1.0f;

    // A decay above 1 (a plain number in the preset) would raise a negative base
    // to a fractional power, which is NaN; such a decay silences the note instead.
    const auto base = std::max (0.0f, 1.0f - decayPerSecond);
    const auto held = std::isfinite (heldSeconds) ? std::max (0.0f, heldSeconds) : 0.0f;
    return std::clamp (std::pow (base, held), 0.0f, 1.0f);
}
} // namespace VLPlayerTiming
