#pragma once

#include "engine/oscillators/VLWavetableLevel.h"

#include <array>
#include <cstdint>
#include <memory>

/** A loaded user wavetable: nine octave levels of the same frames. Built once
    and never changed afterwards; sounds and oscillators share it by pointer, so
    a playing note always reads the levels, frame length and frame count of one
    and the same table. */
class VLWavetable
{
public:
    static constexpr int numLevels = 9;

    /** Largest number of samples a table takes from its file (frames past it are dropped). */
    static constexpr int maxTotalSamples = 1 << 24;

    std::array<VLWavetableLevel, numLevels> levels;
    int frameSize = 0;  // samples per frame at level 0
    int frameCount = 0; // the same at every level

    /** Level 0 holds samples with a frame length above 0. */
    bool isLoaded() const noexcept;

    /** The highest level whose frames still hold at least one sample (0..8). */
    int getHighestUsableLevel() const noexcept;

    /** The 16-bit form of a float sample: x times 32767, limited to +-32767,
        truncated toward zero; anything that is not a finite number becomes 0. */
    static int16_t toInt16 (float x) noexcept;

    /** Builds all levels from numSamples floats holding whole frames of frameSize
        samples one after another (a remainder shorter than a frame is dropped).
        Levels 1 to 8 keep only the partials that fit below their own Nyquist
        frequency: each frame is transformed once and resynthesised at every
        level's length, so the frame size need not be a power of two.
        Returns null when frameSize is below 1 or the data holds no whole frame.
        Plans FFTs: never call this on the audio thread. */
    static std::shared_ptr<VLWavetable> build (const float* data, int numSamples, int frameSize);
};
