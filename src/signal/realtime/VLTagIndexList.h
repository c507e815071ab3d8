#pragma once

#include <array>
#include <atomic>

/** Up to 128 tag indices, rebuilt on the message thread while the audio thread may
    read them. Storage is fixed, so a reader never sees freed memory; during a rebuild
    it may see the old list, the new one or a mix of both, as with any other setting. */
class VLTagIndexList
{
public:
    static constexpr int capacity = 128;

    int size() const noexcept                { return count.load (std::memory_order_acquire); }
    bool isEmpty() const noexcept            { return size() == 0; }
    int operator[] (int i) const noexcept    { return indices[(size_t) i].load (std::memory_order_relaxed); }

    bool contains (int tagIndex) const noexcept
    {
        for (int i = 0, n = size(); i < n; ++i)
            if ((*this)[i] == tagIndex)
                return true;

        return false;
    }

    void clear() noexcept                    { count.store (0, std::memory_order_release); }

    /** Appends the index unless the list is full; returns whether it was added. */
    bool add (int tagIndex) noexcept
    {
        const auto n = count.load (std::memory_order_relaxed);

        if (n >= capacity)
            return false;

        indices[(size_t) n].store (tagIndex, std::memory_order_relaxed);
        count.store (n + 1, std::memory_order_release);
        return true;
    }

    /** Copies the indices into dest (capacity entries); returns how many there are. */
    int copyTo (int* dest) const noexcept
    {
        const auto n = size();

        for (int i = 0; i < n; ++i)
            dest[i] = (*this)[i];

        return n;
    }

private:
    std::array<std::atomic<int>, capacity> indices {};
    std::atomic<int> count { 0 };
};
