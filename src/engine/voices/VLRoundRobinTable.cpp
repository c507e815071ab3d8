#include "engine/voices/VLRoundRobinTable.h"

namespace
{
bool isValidCell (int column, int mode) noexcept
{
    return juce::isPositiveAndBelow (column, VLRoundRobinTable::numColumns)
        && juce::isPositiveAndBelow (mode, VLRoundRobinTable::numModes);
}
} // namespace

VLRoundRobinTable::VLRoundRobinTable()
{
    reset();
}

void VLRoundRobinTable::reset() noexcept
{
    for (int row = 0; row < numRows; ++row)
    {
        for (auto& column : entries[(size_t) row])
        {
            for (auto& entry : column)
            {
                entry.length.store (row, std::memory_order_relaxed);
                entry.position.store (0, std::memory_order_relaxed);
            }
        }
    }
}

void VLRoundRobinTable::registerSequence (int seqLength, int column, int seqMode, int seqPosition) noexcept
{
    if (! isValidCell (column, seqMode))
        return;

    const auto row = rowFor (seqLength);
    auto& length = entries[(size_t) row][(size_t) column][(size_t) seqMode].length;

    // Rows 1..99 keep their own length; row 0 is as long as its highest position.
    const auto wanted = seqLength >= 1 ? row : juce::jmax (1, seqPosition);

    auto current = length.load (std::memory_order_relaxed);

    while (current < wanted && ! length.compare_exchange_weak (current, wanted, std::memory_order_relaxed))
    {
    }
}

int VLRoundRobinTable::nextPosition (int mode, int length, int position) noexcept
{
    if (length == 1)
        return 1;

    switch (mode)
    {
        case roundRobin:    return position >= length || position < 1 ? 1 : position + 1;
        case trueRandom:    return 1 + generator.nextInt (length);
        case random:
        {
            auto next = 1 + generator.nextInt (length);

            while (next == position)
                next = 1 + generator.nextInt (length);

            return next;
        }
        default:            return position;
    }
}

void VLRoundRobinTable::advance (int column) noexcept
{
    if (! juce::isPositiveAndBelow (column, numColumns))
        return;

    for (auto& row : entries)
    {
        for (int mode = roundRobin; mode < numModes; ++mode)
        {
            auto& entry = row[(size_t) column][(size_t) mode];
            const auto length = entry.length.load (std::memory_order_relaxed);

            if (length >= 1)
                entry.position.store (nextPosition (mode, length, entry.position.load (std::memory_order_relaxed)),
                                      std::memory_order_relaxed);
        }
    }
}

bool VLRoundRobinTable::isDue (int seqLength, int column, int seqMode, int seqPosition) const noexcept
{
    if (seqMode == always)
        return true;

    if (! isValidCell (column, seqMode))
        return false;

    const auto& entry = entries[(size_t) rowFor (seqLength)][(size_t) column][(size_t) seqMode];
    return seqPosition == entry.position.load (std::memory_order_relaxed);
}

VLRoundRobinTable::Entry VLRoundRobinTable::getEntry (int row, int column, int seqMode) const noexcept
{
    if (! juce::isPositiveAndBelow (row, numRows) || ! isValidCell (column, seqMode))
        return {};

    const auto& entry = entries[(size_t) row][(size_t) column][(size_t) seqMode];
    return { entry.length.load (std::memory_order_relaxed), entry.position.load (std::memory_order_relaxed) };
}
