#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes JPEG data into an RGB image, as JUCE's own reader does, through the system's
    libjpeg. JUCE 7.0.5's reader lets libjpeg's fatal-error handler return, after which
    libjpeg carries on with a broken state: a damaged JPEG crashes the process. Here a
    fatal error, or data that ends before the image does, gives a null image. Images
    whose header gives more than maxPixels pixels, or a side above maxSide, are refused
    before anything is allocated. */
namespace VLJpegReader
{
juce::Image read (const void* data, size_t size, int maxSide, juce::int64 maxPixels);
} // namespace VLJpegReader
