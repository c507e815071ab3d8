// Compiled into every test program that opens windows: what a host program does before
// it touches X. Xlib made thread-safe (a loaded plug-in's JUCE runs its own message thread
// with its own display connection) and an X error handler that reports instead of ending
// the process. JUCE installs both only when it runs a JUCEApplication, which a test program
// is not; without a window manager (a bare Xvfb) its windows then ask for atoms that do not
// exist, and Xlib's default handler would end the process at the first BadAtom.

#include <X11/Xlib.h>

#include <atomic>

namespace
{
std::atomic<int> ignoredErrors { 0 };

int countXError (Display*, XErrorEvent*)
{
    ++ignoredErrors;
    return 0;
}

[[maybe_unused]] const bool xPrepared = []
{
    XInitThreads();
    XSetErrorHandler (countXError);
    return true;
}();
} // namespace
