#pragma once

#include <juce_core/juce_core.h>

/** The 25 tempo-division names, "1/64 triplet" to "5/1", by ascending length.
    A tempo-synced setting stores the index of its division in this list. */
const juce::StringArray& getTempoDivisionNames();

/** The length of a division in seconds at a tempo in beats per minute.
    A tempo that is not above 0 (or not a number) counts as 120; indices
    outside 0..24 are held to the nearest end. Allocates nothing. */
float tempoDivisionToSeconds (int divisionIndex, float beatsPerMinute);
