#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Float sample files may hold NaN or infinity; passed on, one such value poisons
    every filter and effect state after it. Loaders and streaming reads clean them. */
namespace VLFiniteSamples
{
/** Replaces every value that is not finite by 0 in the range of each channel.
    Neither allocates nor locks. */
void replaceNonFinite (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
} // namespace VLFiniteSamples
