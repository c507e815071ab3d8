/*
 * Finds the program's windows by asking the X server directly. Both public functions pass a
 * callback to one visitor, which opens its own connection for the call, walks the root's children
 * and reports those that match by name and are viewable.
 */
#include "VLX11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

namespace
{
/** Calls back with each mapped top-level window of the display carrying the name, and its size. */
template <typename Visit>
bool visitVisibleWindowsNamed (const char* name, Visit&& visit)
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    Window root = DefaultRootWindow (display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;

    // Covers direct children of the root only; a window that a window manager has placed inside a
    // frame would be missed.
    if (XQueryTree (display, root, &root, &parent, &children, &numChildren) != 0)
    {
        for (unsigned int i = 0; i < numChildren; ++i)
        {
            XClassHint hint {};
            XWindowAttributes attributes {};

            if (XGetClassHint (display, children[i], &hint) != 0)
            {
                if (hint.res_name != nullptr && std::strcmp (hint.res_name, name) == 0
                    && XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable)
                    visit (children[i], attributes.width, attributes.height);

                // Xlib allocates both strings for the caller, so they are freed for windows that
                // do not match too.
                XFree (hint.res_name);
                XFree (hint.res_class);
            }
        }

        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return true;
}
} // namespace

int countVisibleWindowsNamed (const char* name)
{
    int count = 0;
    return visitVisibleWindowsNamed (name, [&] (unsigned long, int, int) { ++count; }) ? count : -1;
}

unsigned long findVisibleWindowNamed (const char* name, int& width, int& height)
{
    unsigned long found = 0;
    visitVisibleWindowsNamed (name, [&] (unsigned long window, int w, int h)
    {
        // Keeps the first match; without one, width and height stay untouched.
        if (found == 0)
        {
            found = window;
            width = w;
            height = h;
        }
    });
    return found;
}
