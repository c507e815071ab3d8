#pragma once

#include "engine/players/VLPlayerPitch.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The buffers a wave player needs only while it renders one block: the rendered
    samples, and the streamed source frames when they have to be copied together.

    The players of one sampler render one after another on the audio thread and share
    one of these, so the buffers stay in the cache however many players sound. */
class VLPlayerScratch
{
public:
    /** Source frames a streamed block may need per sample it renders (pitches up to
        five octaves above the file's); blocks at higher pitches stream in pieces. */
    static constexpr int streamFramesPerBlockSample = 32;

    /** Room for blocks of this many samples, and for one sample's frames at the highest
        pitch; never shrinks. Not while a player renders. */
    void reserve (int blockSize, int extraStreamFrames)
    {
        grow (work, blockSize);
        grow (stream, juce::jmax (blockSize * streamFramesPerBlockSample, (int) VLPlayerPitch::maxIncrement + 1)
                          + extraStreamFrames);
    }

    /** Two channels of at least numSamples rendered samples. Allocates only for a block
        longer than the one reserved. */
    float* const* getWork (int numSamples)
    {
        grow (work, numSamples);
        return work.getArrayOfWritePointers();
    }

    /** Two channels of getStreamCapacity() source frames. Never allocates: a streamed
        block that needs more reads in pieces. */
    float* const* getStream() noexcept          { return stream.getArrayOfWritePointers(); }

    int getStreamCapacity() const noexcept      { return stream.getNumChannels() == 2 ? stream.getNumSamples() : 0; }

private:
    static void grow (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        if (buffer.getNumChannels() != 2 || buffer.getNumSamples() < numSamples)
            buffer.setSize (2, juce::jmax (numSamples, buffer.getNumSamples()), false, true, false);
    }

    juce::AudioBuffer<float> work, stream;
};
