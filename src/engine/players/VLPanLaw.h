#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Constant-power pan read from a sine table instead of trigonometric calls:
    the left factor is cos and the right sin of the position's quarter turn. */
struct VLPanLaw
{
    float left = 1.0f;
    float right = 1.0f;

    /** The factors of a position -1 (left) .. 1 (right); a position outside that
        range acts as the nearest end, and one that is not a number as the centre. */
    static VLPanLaw of (float position, const juce::AudioBuffer<float>& sineTable, int tableSize) noexcept;

    /** The same, from the engine's shared sine table. */
    static VLPanLaw of (float position) noexcept;

    VLPanLaw operator* (const VLPanLaw& other) const noexcept  { return { left * other.left, right * other.right }; }
};
