#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one decoder of pictures from outside (a preset's panel images, the store's covers):
    only PNG and JPEG data whose header gives a size the program can hold in memory,
    decoded by readers that survive damaged data, so a broken or hostile picture gives no
    image rather than a crash or an enormous allocation. JUCE 7.0.5's PNG, JPEG and GIF
    readers all crash on damaged data, so they are never used; GIF is not read. */
namespace VLImageDecoder
{
constexpr int maxSide = 16384;
/** Enough for an 8K picture. */
constexpr juce::int64 maxPixels = 8192 * 4096;

/** The width and height a PNG or JPEG header gives; false for anything else or a header
    cut short. */
bool readDimensions (const void* data, size_t size, int& width, int& height);

/** Decodes PNG or JPEG data whose header passes the size limits; a null image for
    anything else, and for data damaged or cut short. */
juce::Image decode (const juce::MemoryBlock& data);
} // namespace VLImageDecoder
