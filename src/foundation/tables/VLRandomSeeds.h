#pragma once

#include <juce_core/juce_core.h>

/** Where every generator of the engine (noise, plucks, random phases, round robin,
    sequences, random modulators) takes its seed. Normally each seed comes from the
    system, so no two notes or sessions sound alike; an offline render that must give
    the same file on every run switches to a fixed sequence of seeds first. */
namespace VLRandomSeeds
{
/** The seed for a new generator. Any thread, allocation-free. */
juce::int64 next() noexcept;

/** From now on, seeds follow a fixed sequence that starts again from firstSeed. */
void makeRepeatable (juce::int64 firstSeed) noexcept;

/** Back to seeds from the system. */
void makeUnrepeatable() noexcept;
} // namespace VLRandomSeeds
