#pragma once

#include "signal/modulation/VLModulationData.h"
#include "engine/players/VLPlayerPitch.h"
#include "engine/players/VLSliceControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The buffers a wave player needs only while it renders one block: the rendered
    samples, the streamed source frames when they have to be copied together, and the
    block's slice controls and group gains.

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
        growSlices (blockSize);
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

    /** Controls for every slice of a block of numSamples and the group gains where each
        slice starts and the last one ends, found with one comparison on the audio thread's
        path. Allocates only for a block longer than the one reserved. */
    void getSliceStorage (int numSamples, VLSliceControls*& controls, float*& gains)
    {
        if (numSamples > sliceCapacity)
            growSlices (numSamples);

        controls = sliceControls.data();
        gains = groupGains.data();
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

    void growSlices (int numSamples)
    {
        const auto numSlices = (size_t) VLModulationData::getNumSlicesForBlock (numSamples);

        if (sliceControls.size() < numSlices)
            sliceControls.resize (numSlices);

        if (groupGains.size() < numSlices + 1)
            groupGains.resize (numSlices + 1);

        sliceCapacity = juce::jmax (sliceCapacity, (int) numSlices * VLModulationData::samplesPerSlice);
    }

    juce::AudioBuffer<float> work, stream;
    std::vector<VLSliceControls> sliceControls;
    std::vector<float> groupGains;
    int sliceCapacity = 0;      // the longest block both slice vectors have room for
};
