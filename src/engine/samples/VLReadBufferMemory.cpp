/*
 * Keeps all read-buffer frames in one block, laid out buffer by buffer and channel by channel,
 * into which referTo points the callers' buffers. Those buffers own nothing, so each must be
 * referred again after allocate, which frees the old block.
 */
#include "engine/samples/VLReadBufferMemory.h"

#include <cstdlib>
#include <new>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <sys/mman.h>
#endif

VLReadBufferMemory::~VLReadBufferMemory()
{
    release();
}

void VLReadBufferMemory::allocate (int frames)
{
    // Freed first, so a throw below leaves the members at null and zero.
    release();

    if (frames <= 0)
        return;

    const auto bytes = (std::size_t) frames * numBuffers * numChannels * sizeof (float);

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // A private anonymous mapping reads as zeros and takes a page only at its first write.
    auto* mapped = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
        throw std::bad_alloc();

   #ifdef MADV_NOHUGEPAGE
    // Huge pages would take memory in 2 MB steps at the first write, whatever was written.
    madvise (mapped, bytes, MADV_NOHUGEPAGE);
   #endif
   #else
    auto* mapped = std::calloc (bytes, 1);

    if (mapped == nullptr)
        throw std::bad_alloc();
   #endif

    block = static_cast<float*> (mapped);
    blockBytes = bytes;
    numFrames = frames;
}

void VLReadBufferMemory::referTo (int bufferIndex, juce::AudioBuffer<float>& buffer, bool mono) noexcept
{
    jassert (bufferIndex >= 0 && bufferIndex < numBuffers);

    if (block == nullptr)
    {
        buffer.setSize (numChannels, 0);
        return;
    }

    float* channels[numChannels];

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto stored = mono ? 0 : channel;
        // With 1024 frames, buffer 1 channel 1 starts at (1 * 2 + 1) * 1024 = 3072; for mono both
        // channels start at 2048.
        channels[channel] = block + ((std::size_t) bufferIndex * numChannels + (std::size_t) stored) * (std::size_t) numFrames;
    }

    buffer.setDataToReferTo (channels, numChannels, numFrames);
}

void VLReadBufferMemory::release() noexcept
{
    if (block == nullptr)
        return;

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    munmap (block, blockBytes);
   #else
    std::free (block);
   #endif

    // Null makes a second release do nothing and makes referTo give empty buffers.
    block = nullptr;
    blockBytes = 0;
    numFrames = 0;
}
