#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** How much of an audio header's length to believe: an uncompressed file (WAV, AIFF)
    holds no more frames than its bytes allow, whatever its header claims, so a small file
    with a lying header costs what its bytes could hold, never the claim. */
namespace VLAudioFileLength
{
/** The header's length, cut for WAV and AIFF to the frames fileBytes can hold; other
    formats keep the header's length. Never negative. */
juce::int64 believableLength (const juce::AudioFormatReader& reader, juce::int64 fileBytes);
} // namespace VLAudioFileLength
