#include "foundation/presetsettings/VLOutputBusIndex.h"

int outputBusIndexFromName (const juce::String& name, bool allowBuses)
{
    if (name.equalsIgnoreCase ("MAIN_OUTPUT"))
        return VLOutputBusIndex::mainOutput;

    for (int number = 1; number <= VLOutputBusIndex::numAuxOutputs; ++number)
        if (name.equalsIgnoreCase ("AUX_STEREO_OUTPUT_" + juce::String (number)))
            return VLOutputBusIndex::firstAuxOutput + number - 1;

    if (! allowBuses)
        return VLOutputBusIndex::none;

    for (int number = 1; number <= VLOutputBusIndex::numBuses; ++number)
        if (name.equalsIgnoreCase ("BUS_" + juce::String (number)))
            return VLOutputBusIndex::firstBus + number - 1;

    return VLOutputBusIndex::none;
}
