/*
 * Turns a division index into seconds: the index picks a length in beats, which is scaled by the
 * length of one beat. Names and lengths sit in separate lists matched only by position, so both
 * must change together.
 */
#include "foundation/tables/VLTempoDivisions.h"

#include <array>

namespace
{
// Lengths in quarter-note beats: "1/4", at index 13, is 1.
constexpr std::array<float, 25> beatsPerDivision {
    1.0f / 24.0f, 1.0f / 16.0f, 1.0f / 12.0f, 3.0f / 32.0f, 1.0f / 8.0f,
    1.0f / 6.0f,  3.0f / 16.0f, 1.0f / 4.0f,  1.0f / 3.0f,  3.0f / 8.0f,
    1.0f / 2.0f,  2.0f / 3.0f,  3.0f / 4.0f,  1.0f,         4.0f / 3.0f,
    3.0f / 2.0f,  2.0f,         8.0f / 3.0f,  3.0f,         4.0f,
    6.0f,         8.0f,         12.0f,        16.0f,        20.0f
};

constexpr float defaultBeatsPerMinute = 120.0f;
} // namespace

const juce::StringArray& getTempoDivisionNames()
{
    // Built on the first call; later calls return the same list.
    static const juce::StringArray names {
        "1/64 triplet", "1/64", "1/32 triplet", "1/64 dotted", "1/32",
        "1/16 triplet", "1/32 dotted", "1/16", "1/8 triplet", "1/16 dotted",
        "1/8", "1/4 triplet", "1/8 dotted", "1/4", "1/2 triplet",
        "1/4 dotted", "1/2", "1 triplet", "1/2 dotted", "1",
        "1/1 dotted", "2/1", "3/1", "4/1", "5/1"
    };

    return names;
}

float tempoDivisionToSeconds (int divisionIndex, float beatsPerMinute)
{
    const auto tempo = beatsPerMinute > 0.0f ? beatsPerMinute : defaultBeatsPerMinute;
    const auto beatLength = 60.0f / tempo;
    const auto index = (size_t) juce::jlimit (0, (int) beatsPerDivision.size() - 1, divisionIndex);

    // At 120 beats per minute a beat lasts 0.5 s, so index 12 ("1/8 dotted", 0.75 beats) gives
    // 0.375 s.
    return beatLength * beatsPerDivision[index];
}
