#pragma once

#include "engine/buses/VLSamplerBus.h"

class VLAudioBusSetting;

/** Where the auxiliary buses go after their own effects: into the main bus (before
    its effects) or straight to a host output pair.

    Bus setting i belongs to auxiliary bus i + 1; at most 16 settings count. Each
    route plays at bus volume x route volume, and a route whose gain is not above
    0 is skipped. Audio thread: reads the settings' atomics, allocates nothing. */
namespace VLBusRouting
{
constexpr int numAuxBuses = 16;
constexpr int mainOutput = 1;           // "MAIN_OUTPUT"
constexpr int firstAuxOutput = 2;       // "AUX_STEREO_OUTPUT_1"
constexpr int lastAuxOutput = 17;       // "AUX_STEREO_OUTPUT_16"

/** Whether any auxiliary bus plays into "MAIN_OUTPUT", and so into bus 0. */
bool anyAuxBusIntoMain (const juce::OwnedArray<VLAudioBusSetting>& settings, int numBuses);

/** Adds every auxiliary bus routed to "MAIN_OUTPUT" into bus 0. */
void mixAuxBusesIntoMain (juce::OwnedArray<VLSamplerBus>& buses,
                          const juce::OwnedArray<VLAudioBusSetting>& settings, int numSamples);

/** Adds bus 0 to output channels 0 and 1, and every auxiliary bus routed to output
    n (2..17) to channels 2(n - 1) and 2(n - 1) + 1 when the output has them. */
void routeBusesToOutputs (const juce::OwnedArray<VLSamplerBus>& buses,
                          const juce::OwnedArray<VLAudioBusSetting>& settings,
                          juce::AudioBuffer<float>& output, int numSamples);
} // namespace VLBusRouting
