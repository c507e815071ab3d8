#include "app/application/VLDisplayCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <cstdlib>

namespace VLDisplayCheck
{
namespace
{
constexpr int attempts = 5;

juce::String describeDisplayVariable()
{
    const auto* named = std::getenv ("DISPLAY");
    return named != nullptr && *named != 0 ? "the display \"" + juce::String (named) + "\" (DISPLAY)"
                                           : juce::String ("a display (DISPLAY is not set)");
}

juce::String cannotOpen (const juce::String& which)
{
    return "Vellichordium needs a graphical desktop, but could not open " + which
         + ". Start it from a desktop session, or over ssh with X forwarding (ssh -X).";
}
} // namespace

bool canOpenDisplay (juce::String& problem)
{
    const auto* named = std::getenv ("DISPLAY");
    const juce::String displayName = named != nullptr && *named != 0 ? juce::String (named) : juce::String (":0.0");

    // The X library is loaded as JUCE loads it, at run time, so the program links none.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
    {
        problem = "Vellichordium needs a graphical desktop, but the X library (libX11) is not installed.";
        return false;
    }

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
    void* display = nullptr;

    // A server may refuse a connection for a moment (just after another client went), so a
    // few tries a tenth of a second apart; JUCE's own opening tries twice.
    for (int attempt = 0; attempt < attempts && openDisplay != nullptr && display == nullptr; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (100);

        display = openDisplay (displayName.toRawUTF8());
    }

    if (display != nullptr && closeDisplay != nullptr)
        closeDisplay (display);

    dlclose (library);

    if (display == nullptr)
    {
        problem = cannotOpen (describeDisplayVariable());
        return false;
    }

    return true;
}

bool windowSystemHasDisplay (juce::String& problem)
{
    // Without a connection JUCE lists no displays, and its standalone window would place
    // itself on a primary display that is not there.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        return true;

    problem = cannotOpen (describeDisplayVariable());
    return false;
}
} // namespace VLDisplayCheck
