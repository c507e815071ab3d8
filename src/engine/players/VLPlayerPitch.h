#pragma once

/** How far a player moves through its sample per output sample. */
namespace VLPlayerPitch
{
/** The largest increment: 10 octaves above the file's own pitch at equal rates. */
constexpr double maxIncrement = 1024.0;

/** Pitch distances beyond 20 octaves either way are held there; the increment is
    capped at maxIncrement in any case. */
constexpr double maxSemitones = 240.0;

/** The increment for a pitch in fractional MIDI notes (tuning, note, bend and
    transpositions summed) played from a zone rooted at rootNote, with the
    distance from the root scaled by keyTrack, for a file recorded at fileRate
    played at playerRate.

    Never NaN: a pitch distance that is not a number plays at the root, and a file
    rate that is not positive counts as the player's rate. */
double incrementFor (double pitch, int rootNote, float keyTrack, double fileRate, double playerRate) noexcept;

/** The fractional note reached by a glide from sourceNote towards targetNote
    after elapsedSamples of a glide lasting glideSeconds. */
double glideNote (double sourceNote, double targetNote, double elapsedSamples, double sampleRate, double glideSeconds) noexcept;
} // namespace VLPlayerPitch
