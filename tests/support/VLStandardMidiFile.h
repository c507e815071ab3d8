#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vltest
{
/** A format-0 Standard MIDI File: a header with this division, then one track
    holding exactly the given bytes (events are not checked, so tests can hand
    over malformed ones). */
juce::MemoryBlock makeStandardMidiFile (const std::vector<juce::uint8>& trackBytes, int division = 96);
} // namespace vltest
