#pragma once

#include "foundation/threads/VLMessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** Runs a pane's answer to a preset-tree change on the message thread: at once when the
    change is reported there, else posted to it. A posted answer reaches the pane through a
    weak reference, so one arriving after the pane is gone is dropped. The reference is made
    with the poster, on the message thread; the reporting thread only copies it. */
template <typename Pane>
class VLMessageThreadPoster
{
public:
    explicit VLMessageThreadPoster (Pane& pane) : target (&pane) {}

    template <typename Work>
    void run (Work work) const
    {
        if (VLMessageThread::isCurrentThread())
        {
            if (auto* pane = target.getComponent())
                work (*pane);

            return;
        }

        juce::MessageManager::callAsync ([target = target, work = std::move (work)]() mutable
                                         {
                                             if (auto* pane = target.getComponent())
                                                 work (*pane);
                                         });
    }

private:
    const juce::Component::SafePointer<Pane> target;

    JUCE_DECLARE_NON_COPYABLE (VLMessageThreadPoster)
};
