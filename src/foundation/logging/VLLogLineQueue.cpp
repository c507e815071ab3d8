#include "foundation/logging/VLLogLineQueue.h"

#include <cstring>
#include <type_traits>

// push() reads the caller's string buffer in place; that is only free of allocation
// while JUCE stores its strings as UTF-8.
static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>);

namespace
{
constexpr size_t slotMask = (size_t) VLLogLineQueue::capacity - 1;
constexpr const char* truncationMark = "...";
constexpr int truncationMarkBytes = 3;

bool isContinuationByte (char c) noexcept
{
    return (static_cast<unsigned char> (c) & 0xc0) == 0x80;
}

// Copies the UTF-8 text into dest (maxBytes + 1 bytes), cutting long text at a
// character boundary and marking the cut. Returns the bytes written, without the null.
int copyTruncated (const char* source, char* dest, int maxBytes) noexcept
{
    int length = 0;

    while (length <= maxBytes && source[length] != 0)
        ++length;

    if (length <= maxBytes)
    {
        std::memcpy (dest, source, (size_t) length);
        dest[length] = 0;
        return length;
    }

    auto keep = maxBytes - truncationMarkBytes;

    while (keep > 0 && isContinuationByte (source[keep]))
        --keep;

    std::memcpy (dest, source, (size_t) keep);
    std::memcpy (dest + keep, truncationMark, (size_t) truncationMarkBytes);
    dest[keep + truncationMarkBytes] = 0;
    return keep + truncationMarkBytes;
}
} // namespace

VLLogLineQueue::VLLogLineQueue()
    : slots (std::make_unique<Slot[]> ((size_t) capacity))
{
    // A slot whose sequence equals a push position is free for that position;
    // position + 1 means its line is published.
    for (size_t i = 0; i < (size_t) capacity; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

bool VLLogLineQueue::push (juce::int64 timeMs, const juce::String& message) noexcept
{
    auto position = pushPosition.load (std::memory_order_relaxed);
    Slot* slot = nullptr;

    for (;;)
    {
        slot = &slots[position & slotMask];
        const auto sequence = slot->sequence.load (std::memory_order_acquire);
        const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

        if (difference == 0)
        {
            if (pushPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            droppedCount.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            position = pushPosition.load (std::memory_order_relaxed);
        }
    }

    slot->timeMs = timeMs;
    // JUCE keeps its strings as UTF-8, so this is the string's own buffer, not a copy.
    slot->numBytes = copyTruncated (message.toRawUTF8(), slot->text, maxLineBytes);
    slot->sequence.store (position + 1, std::memory_order_release);
    return true;
}

bool VLLogLineQueue::hasLines() const noexcept
{
    const auto& slot = slots[popPosition & slotMask];
    return slot.sequence.load (std::memory_order_acquire) == popPosition + 1;
}

bool VLLogLineQueue::pop (juce::int64& timeMs, juce::String& message)
{
    auto& slot = slots[popPosition & slotMask];

    if (slot.sequence.load (std::memory_order_acquire) != popPosition + 1)
        return false;

    timeMs = slot.timeMs;
    message = juce::String::fromUTF8 (slot.text, slot.numBytes);
    slot.sequence.store (popPosition + (size_t) capacity, std::memory_order_release);
    ++popPosition;
    return true;
}

int VLLogLineQueue::takeDroppedCount() noexcept
{
    return droppedCount.exchange (0, std::memory_order_relaxed);
}
