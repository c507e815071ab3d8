#pragma once

#include "foundation/tables/VLRandomSeeds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Where every round-robin sequence of the preset stands.

    A sequence is named by its length row (the zones' seqLength, 0 for sequences as long
    as their highest position), the trigger column that advances it and its mode. The
    zones register their sequences when they are added; each trigger advances its
    column before zones are matched, so the first note of a sequence plays position 1.

    Registration runs on the preset loader's thread, advancing and reading on the audio
    thread: entries are atomics, and a reader sees each one whole. */
class VLRoundRobinTable
{
public:
    static constexpr int numRows = 100;
    static constexpr int numColumns = 5;
    static constexpr int numModes = 4;

    enum Mode { always = 0, roundRobin = 1, trueRandom = 2, random = 3 };

    struct Entry
    {
        int length = 0;
        int position = 0;
    };

    /** The random modes draw from one generator seeded with seed. */
    explicit VLRoundRobinTable (juce::int64 seed = VLRandomSeeds::next());

    /** Every entry back to its row's length and no position yet. */
    void reset() noexcept;

    /** Makes a sequence known; ignored for columns outside 0..4 or modes outside 0..3. */
    void registerSequence (int seqLength, int column, int seqMode, int seqPosition) noexcept;

    /** Moves every sequence of the column on by one step, row by row. Audio thread. */
    void advance (int column) noexcept;

    /** Whether a zone of this sequence plays now: always in mode 0, otherwise when its
        position is the current one. Positions that the sequence never reaches never play. */
    bool isDue (int seqLength, int column, int seqMode, int seqPosition) const noexcept;

    Entry getEntry (int row, int column, int seqMode) const noexcept;

    static int rowFor (int seqLength) noexcept   { return seqLength >= 1 ? juce::jmin (seqLength, numRows - 1) : 0; }

private:
    struct AtomicEntry
    {
        std::atomic<int> length { 0 };
        std::atomic<int> position { 0 };
    };

    /** juce::Random's generator, stepped here so that the compiler keeps it inline: every
        row of a column draws, some two hundred numbers per trigger. Gives the numbers
        juce::Random gives for the same seed. */
    struct Generator
    {
        juce::uint64 seed;

        int nextInt (int maxValue) noexcept
        {
            seed = (seed * 0x5deece66dull + 11) & 0xffffffffffffull;
            return (int) (((juce::uint64) (juce::uint32) (seed >> 16) * (juce::uint64) maxValue) >> 32);
        }
    };

    /** A column's entries row by row, its modes side by side: advance walks them in order. */
    using Row = std::array<AtomicEntry, numModes>;
    using Column = std::array<Row, numRows>;

    AtomicEntry& entryAt (int row, int column, int mode) noexcept               { return entries[(size_t) column][(size_t) row][(size_t) mode]; }
    const AtomicEntry& entryAt (int row, int column, int mode) const noexcept   { return entries[(size_t) column][(size_t) row][(size_t) mode]; }

    std::array<Column, numColumns> entries;
    Generator generator;    // only the audio thread draws from it

    JUCE_DECLARE_NON_COPYABLE (VLRoundRobinTable)
};
