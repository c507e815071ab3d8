#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The 16- or 24-bit integer frames of a WAV file that JUCE's reader has mapped whole,
    converted to floats in one pass.

    JUCE's reader widens each sample to a 32-bit integer in one pass over the frames and
    scales that to a float in a second; a streamed note's fills spend most of their time
    there. Both steps are exact for these depths, so scaling each sample once gives the
    same floats to the bit, and the frames go straight from the file's pages to the
    destination. Holds no memory of its own: it reads the reader's mapping, which must
    outlive it. */
class VLMappedWavFrames
{
public:
    VLMappedWavFrames() = default;

    /** For the mapped reader of a WAV file whose mapping holds frame 0 on: set when its
        frames are 16- or 24-bit integers, empty otherwise. */
    static VLMappedWavFrames of (const juce::MemoryMappedAudioFormatReader& reader) noexcept;

    bool isSet() const noexcept                         { return firstFrame != nullptr; }

    /** True when read fills this destination as JUCE's reader would: at most two channels. */
    bool canFill (const juce::AudioBuffer<float>& destination) const noexcept
    {
        return isSet() && destination.getNumChannels() >= 1 && destination.getNumChannels() <= 2;
    }

    /** Writes numFrames frames from the file's frame first on, all inside the mapping,
        into the destination from destStart on: the file's first channel into channel 0 and
        its second (a mono file's first again) into channel 1, as JUCE's reader does. */
    void read (juce::AudioBuffer<float>& destination, int destStart, juce::int64 first, int numFrames) const noexcept;

private:
    const unsigned char* firstFrame = nullptr;
    int numChannels = 0, bytesPerSample = 0;
};
