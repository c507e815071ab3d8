/*
 * Runs the round robin table side by side with a plain model of its rules and compares every entry
 * after every step. Both get the same seed, the same registrations and the same advances, so their
 * random draws must agree in number and order as well as in result. One draw too many in either
 * would shift the positions that follow.
 */
#include "engine/voices/VLRoundRobinTable.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
/** The sequences' rules written out plainly over juce::Random: every row of the column in
    turn, modes 1 to 3, one generator for the whole table. */
struct PlainTable
{
    explicit PlainTable (juce::int64 seed) : generator (seed)
    {
        // A row's entries start with the row number as their length, so a sequence of length 3
        // runs in row 3 without being registered. Position 0 means not yet advanced.
        for (int row = 0; row < VLRoundRobinTable::numRows; ++row)
            for (auto& column : entries[(size_t) row])
                for (auto& entry : column)
                    entry = { row, 0 };
    }

    void registerSequence (int seqLength, int column, int mode, int position)
    {
        // A sequence without a length takes the highest position registered: position 3 raises the
        // entry to at least 3, a later 7 to at least 7. The maximum keeps a lower position from
        // shortening it again.
        auto& length = entries[(size_t) VLRoundRobinTable::rowFor (seqLength)][(size_t) column][(size_t) mode].length;
        length = juce::jmax (length, seqLength >= 1 ? VLRoundRobinTable::rowFor (seqLength) : juce::jmax (1, position));
    }

    // The order, rows outside and modes inside, is part of the result, because all entries draw
    // from one generator. Round robin counts 1, 2, 3, 1 for a length of 3 and draws nothing.
    void advance (int column)
    {
        for (auto& row : entries)
        {
            for (int mode = 1; mode < VLRoundRobinTable::numModes; ++mode)
            {
                auto& [length, position] = row[(size_t) column][(size_t) mode];

                if (length < 1)
                    continue;

                // A single position needs no draw. In the random mode it would also never leave
                // the loop below, where the only possible value equals the current one.
                if (length == 1)
                    position = 1;
                else if (mode == VLRoundRobinTable::roundRobin)
                    position = position >= length || position < 1 ? 1 : position + 1;
                else if (mode == VLRoundRobinTable::trueRandom)
                    position = 1 + generator.nextInt (length);
                else
                {
                    // Draws again until the position differs from the last one, so the number of
                    // draws varies and shifts what later entries get.
                    auto next = 1 + generator.nextInt (length);

                    while (next == position)
                        next = 1 + generator.nextInt (length);

                    position = next;
                }
            }
        }
    }

    using Column = std::array<VLRoundRobinTable::Entry, VLRoundRobinTable::numModes>;
    // Indexed by row, then column, then mode.
    std::array<std::array<Column, VLRoundRobinTable::numColumns>, VLRoundRobinTable::numRows> entries;
    juce::Random generator;
};
} // namespace

// Advancing runs the rules step for step, random draws included: a seed plays the same
// sequences it played before the table kept its generator inline.
TEST (VLRoundRobinTable, AdvancesEverySequenceAsThePlainRulesDoForTheSameSeed)
{
    // A small seed, the largest 64-bit one and a negative one.
    for (const juce::int64 seed : { (juce::int64) 1, (juce::int64) 0x7fffffffffffffffll, (juce::int64) -12345 })
    {
        VLRoundRobinTable table (seed);
        PlainTable plain (seed);

        const auto registerBoth = [&] (int length, int column, int mode, int position)
        {
            table.registerSequence (length, column, mode, position);
            plain.registerSequence (length, column, mode, position);
        };

        // Mode 0 is left out, as advancing leaves it alone.
        for (int mode = 1; mode < VLRoundRobinTable::numModes; ++mode)
        {
            registerBoth (0, 1, mode, 3);
            registerBoth (0, 4, mode, 5);
            registerBoth (2, 2, mode, 1);
        }

        // Ten columns repeated 30 times, with some advanced twice running. Columns 0 and 3 have
        // nothing registered, yet their rows still run with their starting lengths.
        const int columns[] = { 1, 4, 1, 2, 3, 1, 1, 4, 2, 0 };

        for (int step = 0; step < 300; ++step)
        {
            const auto column = columns[(size_t) step % std::size (columns)];

            // Step 150 advances column 1, so the new length already counts in the draw that
            // follows.
            if (step == 150)
                registerBoth (0, 1, VLRoundRobinTable::random, 7);   // a zone added while notes play

            table.advance (column);
            plain.advance (column);

            // The whole table is compared, not just the advanced column, so a change anywhere else
            // shows at the step that made it.
            for (int row = 0; row < VLRoundRobinTable::numRows; ++row)
                for (int c = 0; c < VLRoundRobinTable::numColumns; ++c)
                    for (int mode = 0; mode < VLRoundRobinTable::numModes; ++mode)
                    {
                        const auto got = table.getEntry (row, c, mode);
                        const auto& expected = plain.entries[(size_t) row][(size_t) c][(size_t) mode];
                        ASSERT_EQ (got.length, expected.length) << "seed " << seed << " step " << step << " row " << row << " column " << c << " mode " << mode;
                        ASSERT_EQ (got.position, expected.position) << "seed " << seed << " step " << step << " row " << row << " column " << c << " mode " << mode;
                    }
        }
    }
}
