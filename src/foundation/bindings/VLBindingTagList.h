#pragma once

#include <array>
#include <cstddef>

/** Up to 128 tag indices of the instrument, in the order they were added.
    A full list drops further tags. */
struct VLBindingTagList
{
    static constexpr int capacity = 128;

    std::array<int, capacity> indices {};
    int count = 0;

    bool isEmpty() const noexcept       { return count == 0; }
    bool isFull() const noexcept        { return count >= capacity; }

    /** Appends the index unless the list is full; returns whether it was added. */
    bool add (int tagIndex) noexcept
    {
        if (isFull())
            return false;

        indices[(std::size_t) count++] = tagIndex;
        return true;
    }

    bool contains (int tagIndex) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (indices[(std::size_t) i] == tagIndex)
                return true;

        return false;
    }

    const int* begin() const noexcept   { return indices.data(); }
    const int* end() const noexcept     { return indices.data() + count; }
};
