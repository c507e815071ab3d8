#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

/** A bounded queue that any number of threads push into and one thread (the audio
    thread) pops from, without locks or allocation on either side. Each cell carries a
    turn counter that tells pushers and the popper whose turn it is.

    A pusher that is pre-empted half-way holds back the requests queued after it
    until it finishes: the popper then sees the queue as empty for that moment and
    picks them up in a later call, never waiting. */
template <typename Item, std::size_t capacity>
class VLRequestQueue
{
    static_assert (capacity >= 2 && (capacity & (capacity - 1)) == 0, "capacity must be a power of two");

public:
    VLRequestQueue()
    {
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].turn.store (i, std::memory_order_relaxed);
    }

    /** False when the queue is full: the item is not queued. Any thread. */
    bool push (Item item) noexcept
    {
        auto position = pushPosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto turn = cell.turn.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) turn - (std::intptr_t) position;

            if (difference == 0)
            {
                if (pushPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.item = std::move (item);
                    cell.turn.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = pushPosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** False when nothing is ready. The popping thread only. */
    bool pop (Item& destination) noexcept
    {
        auto& cell = cells[popPosition & mask];
        const auto turn = cell.turn.load (std::memory_order_acquire);

        if ((std::intptr_t) turn - (std::intptr_t) (popPosition + 1) < 0)
            return false;

        destination = std::move (cell.item);
        cell.item = Item();
        cell.turn.store (popPosition + capacity, std::memory_order_release);
        ++popPosition;
        return true;
    }

private:
    static constexpr std::size_t mask = capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> turn { 0 };
        Item item {};
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<std::size_t> pushPosition { 0 };
    alignas (64) std::size_t popPosition = 0;
};
