#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A listener list that calls its listeners in the order they were added
    (juce::ListenerList calls the last added first). A listener may remove itself,
    or any other listener, while it is being called: the running call skips
    removed listeners and calls each remaining one once. Listeners added during
    a call are called by that call too. The list must outlive its calls.

    Not thread-safe: add, remove and call on one thread. */
template <typename ListenerClass>
class VLOrderedListenerList
{
public:
    VLOrderedListenerList() = default;
    VLOrderedListenerList (const VLOrderedListenerList&) = delete;
    VLOrderedListenerList& operator= (const VLOrderedListenerList&) = delete;

    void add (ListenerClass* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerClass* listener)
    {
        const auto index = listeners.indexOf (listener);

        if (index < 0)
            return;

        listeners.remove (index);

        // Running calls (nested ones too) step back over the removed entry.
        for (auto& next : nextPositions)
            if (index < next)
                --next;
    }

    int size() const noexcept                           { return listeners.size(); }
    bool contains (ListenerClass* listener) const       { return listeners.contains (listener); }

    /** Calls the callback with each listener, first added first. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        const auto depth = nextPositions.size();
        nextPositions.push_back (0);

        while (nextPositions[depth] < listeners.size())
            callback (*listeners.getUnchecked (nextPositions[depth]++));

        nextPositions.pop_back();
    }

private:
    juce::Array<ListenerClass*> listeners;
    std::vector<int> nextPositions;
};
