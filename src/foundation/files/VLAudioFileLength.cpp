/*
 * Caps the length a WAV or AIFF reader reports at the frames its file could hold.
 */
#include "foundation/files/VLAudioFileLength.h"

juce::int64 VLAudioFileLength::believableLength (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const auto claimed = juce::jmax ((juce::int64) 0, reader.lengthInSamples);
    const auto format = reader.getFormatName();

    if (format != "WAV file" && format != "AIFF file")
        return claimed;

    // Both factors are at least 1, so the divisor is never 0. Stereo at 16 bits gives 2 * 2 = 4:
    // 1000 bytes allow 250 frames.
    const auto bytesPerFrame = (juce::int64) juce::jmax (1u, reader.numChannels) * (juce::int64) juce::jmax (1u, reader.bitsPerSample / 8);
    return juce::jmin (claimed, juce::jmax ((juce::int64) 0, fileBytes) / bytesPerFrame);
}
