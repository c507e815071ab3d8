#pragma once

#include <juce_core/juce_core.h>

/** Whether the program can open the X display its windows would go to: the one DISPLAY
    names, or ":0.0" when it names none, as JUCE's window system picks it. JUCE 7 itself
    crashes when it makes a window without one, so the program asks first. */
namespace VLDisplayCheck
{
/** True when the display opens; otherwise false, with a sentence for the user. */
bool canOpenDisplay (juce::String& problem);
} // namespace VLDisplayCheck
