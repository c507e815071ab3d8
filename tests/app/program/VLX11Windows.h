#pragma once

/** How many mapped top-level windows of the display ($DISPLAY) carry this name in their
    class hint (JUCE puts the window's title there); -1
    when the display cannot be opened. Kept apart from JUCE: Xlib's macros clash with it. */
int countVisibleWindowsNamed (const char* name);

/** The first such window and its size; 0 when there is none. */
unsigned long findVisibleWindowNamed (const char* name, int& width, int& height);
