#include "VLX11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

int countVisibleWindowsNamed (const char* name)
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return -1;

    Window root = DefaultRootWindow (display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;
    int count = 0;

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
                    ++count;

                XFree (hint.res_name);
                XFree (hint.res_class);
            }
        }

        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return count;
}
