/*
 * Keeps one length and one position for each combination of column, row and mode. Registration
 * raises lengths, advance moves the positions of one column, and isDue compares a zone's position
 * with the stored one. Both random modes share a single generator, so the number and order of
 * draws decide what later draws give.
 */
#include "engine/voices/VLRoundRobinTable.h"

namespace
{
bool isValidCell (int column, int mode) noexcept
{
    return juce::isPositiveAndBelow (column, VLRoundRobinTable::numColumns)
        && juce::isPositiveAndBelow (mode, VLRoundRobinTable::numModes);
}
} // namespace

VLRoundRobinTable::VLRoundRobinTable (juce::int64 seed)
    : generator { (juce::uint64) seed }
{
    reset();
}

// The generator is left alone, so random sequences carry on from its current state instead of
// restarting at the seed.
void VLRoundRobinTable::reset() noexcept
{
    for (auto& column : entries)
    {
        for (int row = 0; row < numRows; ++row)
        {
            for (auto& entry : column[(size_t) row])
            {
                // Row 0 gets length 0, which advance skips until a registration raises it; rows 1
                // to 99 can advance straight away.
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
    auto& length = entryAt (row, column, seqMode).length;

    // Rows 1..99 keep their own length; row 0 is as long as its highest position.
    const auto wanted = seqLength >= 1 ? row : juce::jmax (1, seqPosition);

    auto current = length.load (std::memory_order_relaxed);

    // A failed exchange reloads current, so the loop ends once the length is large enough, and no
    // registration can ever shorten it.
    while (current < wanted && ! length.compare_exchange_weak (current, wanted, std::memory_order_relaxed))
    {
    }
}

void VLRoundRobinTable::advance (int column) noexcept
{
    if (! juce::isPositiveAndBelow (column, numColumns))
        return;

    // Row by row, true random drawing before random, as the draws have always followed
    // one another: the same seed plays the same sequences. The modes are spelled out, as
    // a loop over them costs more than the draws.
    auto next = generator;

    for (auto& row : entries[(size_t) column])
    {
        auto& inTurn = row[roundRobin];
        auto& drawn = row[trueRandom];
        auto& redrawn = row[random];

        if (const auto length = inTurn.length.load (std::memory_order_relaxed); length >= 1)
        {
            const auto position = inTurn.position.load (std::memory_order_relaxed);
            // With length 3 the position runs 0, 1, 2, 3, 1.
            inTurn.position.store (position >= length || position < 1 ? 1 : position + 1, std::memory_order_relaxed);
        }

        // A sequence of length 1 takes no number from the generator, so it does not shift the
        // draws after it.
        if (const auto length = drawn.length.load (std::memory_order_relaxed); length >= 1)
            drawn.position.store (length == 1 ? 1 : 1 + next.nextInt (length), std::memory_order_relaxed);

        // Random never plays the same position twice running.
        if (const auto length = redrawn.length.load (std::memory_order_relaxed); length >= 1)
        {
            const auto position = redrawn.position.load (std::memory_order_relaxed);
            auto moved = 1;

            if (length > 1)
            {
                // Ends only because length is at least 2 here, which leaves another position to
                // draw; a length of 1 would loop forever once position is 1.
                do
                    moved = 1 + next.nextInt (length);
                while (moved == position);
            }

            redrawn.position.store (moved, std::memory_order_relaxed);
        }
    }

    generator = next;
}

bool VLRoundRobinTable::isDue (int seqLength, int column, int seqMode, int seqPosition) const noexcept
{
    // Tested before the cell check, so a mode 0 zone plays even with a column outside the table.
    if (seqMode == always)
        return true;

    if (! isValidCell (column, seqMode))
        return false;

    return seqPosition == entryAt (rowFor (seqLength), column, seqMode).position.load (std::memory_order_relaxed);
}

VLRoundRobinTable::Entry VLRoundRobinTable::getEntry (int row, int column, int seqMode) const noexcept
{
    if (! juce::isPositiveAndBelow (row, numRows) || ! isValidCell (column, seqMode))
        return {};

    const auto& entry = entryAt (row, column, seqMode);
    return { entry.length.load (std::memory_order_relaxed), entry.position.load (std::memory_order_relaxed) };
}
