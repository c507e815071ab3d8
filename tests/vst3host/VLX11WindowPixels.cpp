#include "VLX11WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vltest
{
std::vector<std::uint32_t> readX11WindowPixels (unsigned long window, int x, int y, int width, int height)
{
    // A connection of its own: the host's JUCE connection belongs to its message thread.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;
    XSync (display, False);

    // Read from the screen (the root window), where the child windows' drawing is; an area
    // reaching past the screen's edge would make the read fail.
    const auto root = DefaultRootWindow (display);
    int screenX = 0, screenY = 0;
    Window child;
    XTranslateCoordinates (display, (Window) window, root, x, y, &screenX, &screenY, &child);

    const auto screenWidth = DisplayWidth (display, DefaultScreen (display));
    const auto screenHeight = DisplayHeight (display, DefaultScreen (display));
    const bool onScreen = screenX >= 0 && screenY >= 0 && screenX + width <= screenWidth && screenY + height <= screenHeight;

    if (auto* image = onScreen ? XGetImage (display, root, screenX, screenY, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap)
                               : nullptr)
    {
        pixels.reserve ((size_t) width * (size_t) height);

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back ((std::uint32_t) XGetPixel (image, column, row) & 0xffffffu);

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}
} // namespace vltest
