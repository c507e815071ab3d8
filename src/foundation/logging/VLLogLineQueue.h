#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** A bounded queue of log lines for threads that may not write the log themselves.

    Any number of threads push; one consumer at a time pops (the logger pops under its
    own lock). All memory is allocated by the constructor, so pushing never allocates and
    never locks: a slot is claimed with one compare-and-swap and published with a release
    store. A line longer than a slot is cut at a character boundary and ends in "...";
    when every slot is full the line is counted as dropped instead. */
class VLLogLineQueue
{
public:
    static constexpr int capacity = 512;
    static constexpr int maxLineBytes = 511;

    VLLogLineQueue();

    /** Copies the message into a free slot. Returns false, and counts a drop, when the queue is full. */
    bool push (juce::int64 timeMs, const juce::String& message) noexcept;

    /** Takes the oldest published line; false when there is none. Consumer side only. */
    bool pop (juce::int64& timeMs, juce::String& message);

    /** True when a published line is waiting. Consumer side only. */
    bool hasLines() const noexcept;

    /** The number of lines dropped since the last call, and resets it. */
    int takeDroppedCount() noexcept;

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        juce::int64 timeMs = 0;
        int numBytes = 0;
        char text[maxLineBytes + 1] {};
    };

    static_assert ((capacity & (capacity - 1)) == 0, "the capacity must be a power of two");

    std::unique_ptr<Slot[]> slots;
    alignas (64) std::atomic<size_t> pushPosition { 0 };
    alignas (64) size_t popPosition = 0;
    std::atomic<int> droppedCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (VLLogLineQueue)
};
