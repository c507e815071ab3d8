#pragma once

#include <cstdint>
#include <memory>

/** One octave level of a user wavetable: every frame of the table, band-limited
    for this level and stored back to back as 16-bit samples (s stands for s / 32767). */
struct VLWavetableLevel
{
    std::unique_ptr<int16_t[]> samples; // null while the level is empty
    int frameLength = 0;                // frame size >> level
    int totalLength = 0;                // frames x frameLength
};
