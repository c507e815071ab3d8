/*
 * Turns the JUCE message loop in short slices for waiting tests and gives them scratch folders
 * below VL_TEST_ROOT.
 */
#include "VLTestSupport.h"

namespace vltest
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // Tested before the deadline, so a condition that already holds succeeds even with a timeout
    // of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::File getTestRoot()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VL_TEST_ROOT", {}));
}

ScopedTempFolder::ScopedTempFolder()
{
    // A second folder alive at the same time becomes tmp2.
    folder = getTestRoot().getChildFile ("scratch").getNonexistentChildFile ("tmp", {}, false);
    folder.createDirectory();
}

ScopedTempFolder::~ScopedTempFolder()
{
    folder.deleteRecursively();
}
} // namespace vltest
