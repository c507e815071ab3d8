#pragma once

#include <juce_core/juce_core.h>

/** Whether the program can open the X display its windows would go to: the one DISPLAY
    names, or ":0.0" when it names none, as JUCE's window system picks it. JUCE 7 itself
    crashes when it makes a window without one, so the program asks first. */
namespace VLDisplayCheck
{
/** True when the display opens; otherwise false, with a sentence for the user. */
bool canOpenDisplay (juce::String& problem);

/** True when JUCE's own connection, opened once as the program started, found a display
    too: a server that refused it for a moment leaves JUCE without one for the whole run,
    even when the display opens afterwards. Otherwise false, with a sentence for the user. */
bool windowSystemHasDisplay (juce::String& problem);
} // namespace VLDisplayCheck
