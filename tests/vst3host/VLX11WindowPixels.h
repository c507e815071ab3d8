#pragma once

#include <cstdint>
#include <vector>

namespace vltest
{
/** The pixels the display shows in an area of an X window, its child windows' drawing included,
    as 0xRRGGBB values row by row; empty when the window cannot be read. Kept apart from
    JUCE's headers, which Xlib's macros would clash with. */
std::vector<std::uint32_t> readX11WindowPixels (unsigned long window, int x, int y, int width, int height);
} // namespace vltest
