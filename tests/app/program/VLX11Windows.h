#pragma once

/** How many mapped top-level windows of the display ($DISPLAY) carry this name in their
    class hint (JUCE puts the window's title there); -1
    when the display cannot be opened. Kept apart from JUCE: Xlib's macros clash with it. */
int countVisibleWindowsNamed (const char* name);
