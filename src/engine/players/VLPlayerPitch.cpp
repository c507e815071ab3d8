#include "engine/players/VLPlayerPitch.h"

#include <algorithm>
#include <cmath>

namespace VLPlayerPitch
{
double incrementFor (double pitch, int rootNote, float keyTrack, double fileRate, double playerRate) noexcept
{
    auto semitones = (pitch - (double) rootNote) * (double) keyTrack;

    // A NaN or absurd tuning must not reach the read position, which would then
    // never recover (and NaN samples would poison the whole bus).
    if (! std::isfinite (semitones))
        semitones = 0.0;

    semitones = std::clamp (semitones, -maxSemitones, maxSemitones);

    const auto rateRatio = (fileRate > 0.0 && playerRate > 0.0 && std::isfinite (fileRate)) ? fileRate / playerRate : 1.0;
    return std::min (maxIncrement, std::exp2 (semitones / 12.0) * rateRatio);
}

double glideNote (double sourceNote, double targetNote, double elapsedSamples, double sampleRate, double glideSeconds) noexcept
{
    if (! (glideSeconds > 0.0) || sourceNote == targetNote)
        return targetNote;

    const auto progress = std::min (1.0, elapsedSamples / std::max (sampleRate, 1.0) / glideSeconds);

    if (progress < 1.0)
        return sourceNote + (targetNote - sourceNote) * progress;

    return targetNote;
}
} // namespace VLPlayerPitch
