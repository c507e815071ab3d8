#pragma once

/** Zone times in samples, and the level of a release-triggered note. */
namespace VLPlayerTiming
{
enum Unit { seconds = 0, beats = 1, samples = 2 };

/** A time in its unit as whole samples: seconds at the sample rate, beats at the
    tempo in beats per minute, samples unchanged. A time that is not above 0, or an
    unknown unit, gives noneValue; very long times are held to the int range. */
int toSamples (float time, int unit, double sampleRate, float beatsPerMinute, int noneValue) noexcept;

/** The level a release-triggered zone keeps after its key was held for
    heldSeconds, losing the fraction decayPerSecond each second: 1 when nothing
    decays, otherwise (1 - decayPerSecond) ^ heldSeconds within 0..1. */
float releaseAttenuation (float decayPerSecond, float heldSeconds) noexcept;
} // namespace VLPlayerTiming
