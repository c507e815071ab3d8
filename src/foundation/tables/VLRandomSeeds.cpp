#include "foundation/tables/VLRandomSeeds.h"

#include <atomic>
#include <cstdint>

namespace
{
std::atomic<bool> repeatable { false };
std::atomic<std::uint64_t> position { 0 };

/** SplitMix64: consecutive positions give well-spread, unrelated seeds. */
std::uint64_t mix (std::uint64_t x) noexcept
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
} // namespace

namespace VLRandomSeeds
{
juce::int64 next() noexcept
{
    if (repeatable.load())
        return (juce::int64) mix (position.fetch_add (1));

    // A fresh generator seeds itself from the clock and its own address.
    juce::Random fromSystem;
    return fromSystem.nextInt64();
}

void makeRepeatable (juce::int64 firstSeed) noexcept
{
    position.store ((std::uint64_t) firstSeed);
    repeatable.store (true);
}

void makeUnrepeatable() noexcept
{
    repeatable.store (false);
}
} // namespace VLRandomSeeds
