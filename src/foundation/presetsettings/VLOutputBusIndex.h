#pragma once

#include <juce_core/juce_core.h>

/** Output bus indices: 0 none, 1 the main output, 2..17 the auxiliary outputs
    1..16, 18..33 the preset's buses 1..16. */
namespace VLOutputBusIndex
{
constexpr int none = 0;
constexpr int mainOutput = 1;
constexpr int firstAuxOutput = 2;
constexpr int numAuxOutputs = 16;
constexpr int firstBus = 18;
constexpr int numBuses = 16;
} // namespace VLOutputBusIndex

/** The output bus index of an output or bus name from a preset ("MAIN_OUTPUT",
    "AUX_STEREO_OUTPUT_1".."16", and "BUS_1".."16" when buses are allowed),
    compared without regard to letter case; 0 for any other name. */
int outputBusIndexFromName (const juce::String& name, bool allowBuses);
