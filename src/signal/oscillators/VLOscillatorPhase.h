#pragma once

#include <cmath>

/** Phase bookkeeping shared by the table oscillators. */
namespace VLOscillatorPhase
{
/** Brings a phase into [0, length). One subtraction covers every pitch up to
    the table length per sample; anything further (a frequency far above Nyquist,
    a negative frequency) is wrapped exactly instead of looping or reading
    outside the table. */
inline float wrap (float phase, float length) noexcept
{
    if (phase >= length)
    {
        phase -= length;

        if (phase < length)
            return phase;
    }
    else if (phase >= 0.0f)
    {
        return phase;
    }

    if (! std::isfinite (phase) || length <= 0.0f)
        return 0.0f;

    phase = std::fmod (phase, length);

    if (phase < 0.0f)
        phase += length;

    return phase < length ? phase : 0.0f;
}

/** A frequency and rate that can drive an increment: both finite, the rate above 0. */
inline bool isUsable (float frequencyHz, float sampleRate) noexcept
{
    return std::isfinite (frequencyHz) && std::isfinite (sampleRate) && sampleRate > 0.0f;
}
} // namespace VLOscillatorPhase
