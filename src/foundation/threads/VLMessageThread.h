#pragma once

#include <juce_events/juce_events.h>

#include <functional>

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

/** Runs the work on the message thread and returns once it is over, so that a caller on
    another thread never works beside the message thread. The message thread itself, a
    thread that holds the message manager's lock, and any thread while no message manager
    exists run it at once; any other thread posts it and waits until the message thread
    has run it - or has dropped it unrun, when its queue goes away.

    The caller waits for the message thread: it must not hold what the message thread may
    wait for. Never from the audio thread. Whether the work ran. */
bool runAndWait (const std::function<void()>& work);
} // namespace VLMessageThread
