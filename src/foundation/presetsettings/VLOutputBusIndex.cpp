#include "foundation/presetsettings/VLOutputBusIndex.h"

int outputBusIndexFromName (const juce::String& name, bool allowBuses)
{
    if (name.equalsIgnoreCase ("MAIN_OUTPUT"))
        return VLOutputBusIndex::mainOutput;

    // Most routes of a preset name no output at all: only a name that begins as a numbered
    // one is held against each number (a zone reads eight routes as it is built).
    if (name.startsWithIgnoreCase ("AUX_STEREO_OUTPUT_"))
        for (int number = 1; number <= VLOutputBusIndex::numAuxOutputs; ++number)
            if (name.equalsIgnoreCase ("AUX_STEREO_OUTPUT_" + juce::String (number)))
                return VLOutputBusIndex::firstAuxOutput + number - 1;

    if (! allowBuses)
        return VLOutputBusIndex::none;

    if (name.startsWithIgnoreCase ("BUS_"))
        for (int number = 1; number <= VLOutputBusIndex::numBuses; ++number)
            if (name.equalsIgnoreCase ("BUS_" + juce::String (number)))
                return VLOutputBusIndex::firstBus + number - 1;

    return VLOutputBusIndex::none;
}
