/*
 * Injects keyboard and pointer input into the X display over one connection, opened on first use,
 * so that JUCE's windows receive it like a user's. Without a display the test is marked as failed
 * and neither call sends anything.
 */
#include "VLPerformanceTestFixture.h"

#include "support/VLTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vltest::ui
{
namespace
{
// A connection of our own: the server hands its events to JUCE's windows.
Display* testDisplay()
{
    static Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        ADD_FAILURE() << "no X display";

    return display;
}
} // namespace

bool sendRealKey (unsigned long keySym, bool isDown, const std::function<bool()>& arrived)
{
    auto* display = testDisplay();

    if (display == nullptr)
        return false;

    XTestFakeKeyEvent (display, XKeysymToKeycode (display, (KeySym) keySym), isDown ? True : False, CurrentTime);
    // XSync returns once the server has handled the request; otherwise it could still sit in the
    // client's buffer while the loop waits for its effect.
    XSync (display, False);
    return pumpMessagesUntil (arrived);
}
} // namespace vltest::ui

void vltest::ui::moveRealPointer (juce::Component& component, juce::Point<float> position)
{
    auto* display = testDisplay();

    if (display == nullptr)
        return;

    const auto screen = component.localPointToGlobal (position).roundToInt();
    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screen.x, screen.y);
    XSync (display, False);
}
