#include "engine/samples/VLMappedWavFrames.h"

#include <cstring>

namespace
{
/** Where the reader's mapped frames lie: JUCE keeps that to its reader classes. */
struct MappedFrameAddress : juce::MemoryMappedAudioFormatReader
{
    static const void* of (const juce::MemoryMappedAudioFormatReader& reader, juce::int64 frame) noexcept
    {
        return (reader.*(&MappedFrameAddress::sampleToPointer)) (frame);
    }
};

// JUCE scales a sample widened to 32 bits by 2^-31; a 16- or 24-bit sample scaled by
// 2^-15 or 2^-23 is the same float, as every step is exact.
template <int bytes>
float sampleAt (const unsigned char* sample) noexcept
{
    if constexpr (bytes == 2)
    {
        return (float) (juce::int16) juce::ByteOrder::littleEndianShort (sample) * (1.0f / 32768.0f);
    }
    else
    {
        const auto widened = (juce::int32) (juce::ByteOrder::littleEndian24Bit (sample) << 8);
        return (float) (widened >> 8) * (1.0f / 8388608.0f);
    }
}

/** Eight frames at a time of a 16-bit file with a fixed number of channels, read as
    host integers (the file's order on a little-endian host), so that the compiler turns
    each group into a few vector instructions; the channels are taken apart as they go. */
template <int fileChannels>
int convert16InGroups (float* const* channels, int numDestChannels, const unsigned char* frames, int numFrames) noexcept
{
   #if JUCE_LITTLE_ENDIAN
    constexpr int group = 8;
    auto done = 0;

    for (; done + group <= numFrames; done += group)
    {
        juce::int16 raw[(size_t) (group * fileChannels)];
        std::memcpy (raw, frames + (size_t) done * (size_t) (fileChannels * 2), sizeof (raw));

        for (int c = 0; c < juce::jmin (fileChannels, numDestChannels); ++c)
            for (int i = 0; i < group; ++i)
                channels[c][done + i] = (float) raw[i * fileChannels + c] * (1.0f / 32768.0f);
    }

    return done;
   #else
    juce::ignoreUnused (channels, numDestChannels, frames, numFrames);
    return 0;
   #endif
}

template <int bytes>
void convert (float* const* channels, int numDestChannels, const unsigned char* frames, int numFileChannels,
              int numFrames) noexcept
{
    const auto stride = numFileChannels * bytes;
    auto done = 0;

    if constexpr (bytes == 2)
    {
        if (numFileChannels == 1)
            done = convert16InGroups<1> (channels, numDestChannels, frames, numFrames);
        else if (numFileChannels == 2)
            done = convert16InGroups<2> (channels, numDestChannels, frames, numFrames);
    }

    const auto read = numFileChannels == 1 ? 1 : juce::jmin (2, numDestChannels);

    for (int c = 0; c < read; ++c)
        for (int i = done; i < numFrames; ++i)
            channels[c][i] = sampleAt<bytes> (frames + (size_t) i * (size_t) stride + (size_t) (c * bytes));

    // A mono file's one channel serves both, as JUCE's reader copies it.
    if (numFileChannels == 1 && numDestChannels > 1)
        std::memcpy (channels[1], channels[0], (size_t) numFrames * sizeof (float));
}
} // namespace

VLMappedWavFrames VLMappedWavFrames::of (const juce::MemoryMappedAudioFormatReader& reader) noexcept
{
    VLMappedWavFrames frames;
    const auto bits = (int) reader.bitsPerSample;

    if (reader.usesFloatingPointData || (bits != 16 && bits != 24) || reader.numChannels == 0
        || reader.getMappedSection().getStart() != 0 || reader.getMappedSection().isEmpty())
        return frames;

    frames.firstFrame = static_cast<const unsigned char*> (MappedFrameAddress::of (reader, 0));
    frames.numChannels = (int) reader.numChannels;
    frames.bytesPerSample = bits / 8;
    return frames;
}

void VLMappedWavFrames::read (juce::AudioBuffer<float>& destination, int destStart, juce::int64 first, int numFrames) const noexcept
{
    jassert (canFill (destination) && first >= 0 && destStart >= 0 && destStart + numFrames <= destination.getNumSamples());

    if (numFrames <= 0)
        return;

    const auto numDestChannels = juce::jmin (2, destination.getNumChannels());
    float* channels[2] { destination.getWritePointer (0, destStart),
                         numDestChannels > 1 ? destination.getWritePointer (1, destStart) : nullptr };
    const auto* frames = firstFrame + (size_t) first * (size_t) (numChannels * bytesPerSample);

    if (bytesPerSample == 2)
        convert<2> (channels, numDestChannels, frames, numChannels, numFrames);
    else
        convert<3> (channels, numDestChannels, frames, numChannels, numFrames);
}
