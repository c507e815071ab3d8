#pragma once

#include <juce_graphics/juce_graphics.h>

/** Blurs an image in place with a stack blur of radius 100: a triangular kernel (weights
    1, 2, ..., 101, ..., 2, 1) run along every row and then down every column, at a
    constant cost per pixel whatever the radius. Pixels past an edge repeat the edge
    pixel. Every byte of a pixel is blurred as a channel of its own, alpha included; for
    ARGB images these are JUCE's premultiplied values, which stay consistent because all
    channels share the weights. Used for the main view's soft backdrop, once per image. */
namespace VLImageBlur
{
constexpr int radius = 100;

/** Picks the variant for the image's pixel format; a null image or any other format is
    left as it is. */
void blur (juce::Image& image);

void blurARGB (juce::Image& image);
void blurRGB (juce::Image& image);
void blurSingleChannel (juce::Image& image);
} // namespace VLImageBlur
