#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes PNG data into the image JUCE's own reader makes (premultiplied ARGB when the
    file has an alpha channel or a transparent colour, else RGB), through the system's
    libpng. JUCE 7.0.5's reader, built against the system libpng, returns from its error
    handler instead of jumping out, so libpng's fallback jumps into a finished stack frame:
    any damaged PNG (a wrong checksum, a file cut short) crashes the process. Here every
    libpng error ends the decode with a null image. Images whose header gives more than
    maxPixels pixels, or a side above maxSide, are refused before anything is allocated. */
namespace VLPngReader
{
juce::Image read (const void* data, size_t size, int maxSide, juce::int64 maxPixels);
} // namespace VLPngReader
