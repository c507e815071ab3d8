#pragma once

#include "engine/samples/VLSamplerSound.h"

/** A zone's controller ranges, each packed into one 64-bit word so the audio
    thread reads a low and high bound that belong together. */
namespace VLZoneControllerRanges
{
inline juce::int64 packRange (int low, int high) noexcept
{
    return (juce::int64) (((juce::uint64) (juce::uint32) low << 32) | (juce::uint64) (juce::uint32) high);
}

inline VLSamplerSound::ControllerRange unpackRange (juce::int64 packed) noexcept
{
    return { (int) (juce::int32) (juce::uint32) ((juce::uint64) packed >> 32),
             (int) (juce::int32) (juce::uint32) ((juce::uint64) packed & 0xffffffffu) };
}

inline const juce::int64 unrestrictedRange = packRange (0, 128);
inline const juce::int64 noTriggerRange = packRange (-1, -1);
} // namespace VLZoneControllerRanges
