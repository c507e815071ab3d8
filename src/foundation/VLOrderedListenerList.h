#pragma once

#include <juce_core/juce_core.h>

/** A listener list that calls its listeners in the order they were added
    (juce::ListenerList calls the last added first). A listener may remove itself,
    or any other listener, while it is being called: the running call skips
    removed listeners and calls each remaining one once. Listeners added during
    a call are called by that call too.

    Not thread-safe: add, remove and call on one thread. */
template <typename ListenerClass>
class VLOrderedListenerList
{
public:
    VLOrderedListenerList() = default;
    VLOrderedListenerList (const VLOrderedListenerList&) = delete;
    VLOrderedListenerList& operator= (const VLOrderedListenerList&) = delete;

    ~VLOrderedListenerList()
    {
        // Calls still running on the stack must not touch a destroyed list.
        for (auto* iteration = activeIterations; iteration != nullptr; iteration = iteration->previous)
            iteration->listDestroyed = true;
    }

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

        for (auto* iteration = activeIterations; iteration != nullptr; iteration = iteration->previous)
            if (index < iteration->next)
                --iteration->next;
    }

    int size() const noexcept                           { return listeners.size(); }
    bool contains (ListenerClass* listener) const       { return listeners.contains (listener); }

    /** Calls the callback with each listener, first added first. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        ScopedIteration scope (*this);
        auto& iteration = scope.iteration;

        while (! iteration.listDestroyed && iteration.next < listeners.size())
            callback (*listeners.getUnchecked (iteration.next++));
    }

private:
    struct Iteration
    {
        Iteration* previous = nullptr;
        int next = 0;
        bool listDestroyed = false;
    };

    // Registers a running call so that removals can adjust its position.
    struct ScopedIteration
    {
        explicit ScopedIteration (VLOrderedListenerList& listToUse)
            : list (listToUse)
        {
            iteration.previous = list.activeIterations;
            list.activeIterations = &iteration;
        }

        ~ScopedIteration()
        {
            if (! iteration.listDestroyed)
                list.activeIterations = iteration.previous;
        }

        VLOrderedListenerList& list;
        Iteration iteration;
    };

    juce::Array<ListenerClass*> listeners;
    Iteration* activeIterations = nullptr;
};
