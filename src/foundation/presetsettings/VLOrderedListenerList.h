#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A listener list that calls its listeners in the order they were added
    (juce::ListenerList calls the last added first). A listener may remove itself,
    or any other listener, while it is being called: the running call skips
    removed listeners and calls each remaining one once. Listeners added during
    a call are called by that call too, unless the list was made with
    AddedDuringCall::fromNextCall: then the first call to reach them is the next one.
    The list must outlive its calls.

    Not thread-safe: add, remove and call on one thread. */
template <typename ListenerClass>
class VLOrderedListenerList
{
public:
    enum class AddedDuringCall
    {
        calledByThatCall,
        fromNextCall
    };

    explicit VLOrderedListenerList (AddedDuringCall added = AddedDuringCall::calledByThatCall)
        : addedDuringCall (added)
    {
    }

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
        for (auto& position : positions)
        {
            if (index < position.next)
                --position.next;

            if (index < position.end)
                --position.end;
        }
    }

    int size() const noexcept                           { return listeners.size(); }
    bool contains (ListenerClass* listener) const       { return listeners.contains (listener); }

    /** Calls the callback with each listener, first added first. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        const auto depth = positions.size();
        positions.push_back ({ 0, listeners.size() });

        while (positions[depth].next < endOf (positions[depth]))
            callback (*listeners.getUnchecked (positions[depth].next++));

        positions.pop_back();
    }

private:
    // A running call's next listener, and where the listeners it started with end:
    // new listeners are appended, so they lie at or beyond that end.
    struct Position
    {
        int next;
        int end;
    };

    int endOf (const Position& position) const noexcept
    {
        return addedDuringCall == AddedDuringCall::fromNextCall ? position.end : listeners.size();
    }

    juce::Array<ListenerClass*> listeners;
    std::vector<Position> positions;
    AddedDuringCall addedDuringCall;
};
