#pragma once

#include "processor/tuning/VLKeyMapping.h"
#include "processor/tuning/VLScaleDefinition.h"

#include <array>

namespace Tunings
{
/** A scale laid over the keyboard by a mapping: the frequency ratio of every MIDI
    note from -256 to 255 to MIDI note 0. */
class TuningTable
{
public:
    static constexpr int numEntries = 512;
    static constexpr int lowestNote = -256;

    /** Throws TuningError when the mapping cannot be applied to the scale. */
    TuningTable (const ScaleDefinition& scale, const KeyMapping& mapping);

    const ScaleDefinition& getScale() const noexcept        { return scale; }
    const KeyMapping& getKeyMapping() const noexcept        { return keyMapping; }

    /** Entry i belongs to MIDI note i - 256. */
    const std::array<double, numEntries>& getRatios() const noexcept  { return ratios; }

    /** The note's frequency in Hz; notes beyond the table use its first or last entry. */
    double getFrequency (int midiNote) const noexcept;

private:
    ScaleDefinition scale;
    KeyMapping keyMapping;
    std::array<double, numEntries> ratios {};
};
} // namespace Tunings
