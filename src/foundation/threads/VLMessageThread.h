#pragma once

#include <juce_events/juce_events.h>

namespace VLMessageThread
{
/** Whether the calling thread is the message thread. Unlike
    MessageManager::existsAndIsCurrentThread, which takes a mutex that every thread
    asking shares, this takes no lock, so the audio thread may ask. False while no
    message manager exists. */
inline bool isCurrentThread() noexcept
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
} // namespace VLMessageThread
