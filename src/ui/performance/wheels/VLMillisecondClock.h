#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Where the on-screen wheels take the time stamps of the moves they queue: JUCE's
    millisecond counter, unless a test drives its own clock. */
using VLMillisecondClock = std::function<juce::uint32()>;

inline VLMillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}
