#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>

/** The frames of a loader's two stereo read buffers, in one block of memory whose pages
    the system hands out only when they are first written.

    Every wave player has its read buffers from the start, but most players of a large
    pool never stream a note, and the pool hands out its first free player first: memory
    that is never written then costs no resident memory and no start-up time. A block from
    the heap could come back written already, or be cleared page by page, so the block is
    mapped apart from the heap. The pages a fill writes are taken by the fill's thread;
    the audio thread reads only frames a fill has written.

    Made and freed off the audio thread. */
class VLReadBufferMemory
{
public:
    static constexpr int numBuffers = 2, numChannels = 2;

    VLReadBufferMemory() = default;
    ~VLReadBufferMemory();

    /** Room for numBuffers buffers of numChannels channels of numFrames frames each (0:
        none), what was held before freed; its contents are unset. Throws std::bad_alloc
        when the system has no room, holding nothing then. */
    void allocate (int numFrames);

    /** Points the buffer at its frames in this block (an empty buffer when nothing is held).
        For the frames of a mono file both of its channels are the first channel's frames,
        so that a fill writes and converts each frame once and readers still find the same
        frames on both channels. Allocates nothing. */
    void referTo (int bufferIndex, juce::AudioBuffer<float>& buffer, bool mono = false) noexcept;

    int getNumFrames() const noexcept                   { return numFrames; }

private:
    void release() noexcept;

    float* block = nullptr;
    std::size_t blockBytes = 0;
    int numFrames = 0;

    JUCE_DECLARE_NON_COPYABLE (VLReadBufferMemory)
};
