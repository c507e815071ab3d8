/*
 * Turns a pan position into left and right gains by reading the nearest entries in the first
 * quarter of a sine table.
 */
#include "engine/players/VLPanLaw.h"

#include "signal/oscillators/VLWaveformTables.h"

#include <cmath>

VLPanLaw VLPanLaw::of (float position, const juce::AudioBuffer<float>& sineTable, int tableSize) noexcept
{
    // Without a usable table both factors stay 1, so the sound passes unpanned.
    if (tableSize <= 0 || sineTable.getNumSamples() < tableSize)
        return {};

    // Modulated pans can leave -1..1; an index outside the table would read past it.
    const auto q = std::isfinite (position) ? juce::jlimit (-1.0f, 1.0f, position) : 0.0f;
    // Position 0.5 gives x = 0.75: left reads the sine at 22.5 degrees, about 0.383, and right at
    // 67.5 degrees, about 0.924.
    const auto x = q * 0.5f + 0.5f;
    const auto* table = sineTable.getReadPointer (0);
    const auto quarter = (float) tableSize / 4.0f;

    return { table[juce::roundToInt ((1.0f - x) * quarter) % tableSize],
             table[juce::roundToInt (x * quarter) % tableSize] };
}

VLPanLaw VLPanLaw::of (float position) noexcept
{
    const auto& tables = VLWaveformTables::getInstance();
    return of (position, tables.sineTable, VLWaveformTables::waveTableSize);
}
