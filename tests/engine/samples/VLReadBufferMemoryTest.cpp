#include "engine/samples/VLReadBufferMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace
{
/** How many pages of the buffer's channel the system holds in memory. */
int residentPages (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = reinterpret_cast<std::uintptr_t> (buffer.getReadPointer (channel)) / pageSize * pageSize;
    const auto end = reinterpret_cast<std::uintptr_t> (buffer.getReadPointer (channel) + buffer.getNumSamples());
    std::vector<unsigned char> pages ((end - first + pageSize - 1) / pageSize);

    if (mincore (reinterpret_cast<void*> (first), end - first, pages.data()) != 0)
        return -1;

    auto resident = 0;

    for (auto page : pages)
        resident += (page & 1) != 0 ? 1 : 0;

    return resident;
}
} // namespace

TEST (ReadBufferMemory, PagesAreTakenOnlyWhereFramesAreWritten)
{
    // A million frames a channel: four megabytes each, far past anything kept in the heap.
    constexpr int frames = 1 << 20;
    VLReadBufferMemory memory;
    memory.allocate (frames);

    juce::AudioBuffer<float> buffers[VLReadBufferMemory::numBuffers];

    for (int i = 0; i < VLReadBufferMemory::numBuffers; ++i)
    {
        memory.referTo (i, buffers[i]);
        ASSERT_EQ (buffers[i].getNumChannels(), 2);
        ASSERT_EQ (buffers[i].getNumSamples(), frames);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (residentPages (buffers[i], channel), 0) << "buffer " << i << ", channel " << channel;
    }

    // A fill of the first frames of one buffer's channels takes their pages, and no others.
    constexpr int written = 5000;
    buffers[1].clear (0, written);
    buffers[1].getWritePointer (1)[written - 1] = 0.5f;

    const auto pagesWritten = residentPages (buffers[1], 0);
    EXPECT_GT (pagesWritten, 0);
    EXPECT_LE (pagesWritten, 6);
    EXPECT_EQ (residentPages (buffers[1], 1), pagesWritten);
    EXPECT_EQ (residentPages (buffers[0], 0), 0);
    EXPECT_EQ (residentPages (buffers[0], 1), 0);

    // Each channel of each buffer has frames of its own.
    EXPECT_EQ (buffers[1].getSample (1, written - 1), 0.5f);
    EXPECT_EQ (buffers[1].getSample (0, written - 1), 0.0f);
    EXPECT_EQ (buffers[0].getSample (1, written - 1), 0.0f);
}

TEST (ReadBufferMemory, NoFramesGiveEmptyBuffers)
{
    VLReadBufferMemory memory;
    memory.allocate (4096);
    memory.allocate (0);

    juce::AudioBuffer<float> buffer (2, 16);
    memory.referTo (0, buffer);
    EXPECT_EQ (memory.getNumFrames(), 0);
    EXPECT_EQ (buffer.getNumSamples(), 0);
}

TEST (ReadBufferMemory, AMonoBufferShowsItsFirstChannelOnBoth)
{
    VLReadBufferMemory memory;
    memory.allocate (4096);

    juce::AudioBuffer<float> stereo, mono;
    memory.referTo (1, stereo);
    memory.referTo (1, mono, true);

    ASSERT_EQ (mono.getNumChannels(), 2);
    EXPECT_EQ (mono.getReadPointer (0), stereo.getReadPointer (0));
    EXPECT_EQ (mono.getReadPointer (1), stereo.getReadPointer (0));
    EXPECT_NE (stereo.getReadPointer (1), stereo.getReadPointer (0));

    // Back to stereo, the second channel has frames of its own again.
    memory.referTo (1, mono);
    EXPECT_EQ (mono.getReadPointer (1), stereo.getReadPointer (1));
}
