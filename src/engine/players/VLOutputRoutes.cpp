#include "engine/players/VLOutputRoutes.h"

#include "foundation/presetsettings/VLOutputBusIndex.h"

namespace
{
juce::AudioBuffer<float>* busAt (VLBusBuffers buses, int index) noexcept
{
    return index >= 0 && (size_t) index < buses.size() ? buses[(size_t) index] : nullptr;
}

/** The destination and its first channel, or null when the route plays nowhere. */
juce::AudioBuffer<float>* findDestination (int target, juce::AudioBuffer<float>& output, VLBusBuffers buses, int& firstChannel) noexcept
{
    firstChannel = 0;

    if (target == VLOutputBusIndex::mainOutput)
        return busAt (buses, 0);

    if (target >= VLOutputBusIndex::firstAuxOutput && target < VLOutputBusIndex::firstAuxOutput + VLOutputBusIndex::numAuxOutputs)
    {
        firstChannel = 2 * (target - 1);
        return &output;
    }

    if (target >= VLOutputBusIndex::firstBus && target < VLOutputBusIndex::firstBus + VLOutputBusIndex::numBuses)
        return busAt (buses, target - (VLOutputBusIndex::firstBus - 1));

    return nullptr;
}
} // namespace

namespace VLOutputRoutes
{
void addToRoutes (const juce::AudioBuffer<float>& source, const VLOutputRoute* routes, int numRoutes,
                  juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples) noexcept
{
    addToRoutes (source, 0, routes, numRoutes, output, buses, startSample, numSamples);
}

void addToRoutes (const juce::AudioBuffer<float>& source, int sourceStart, const VLOutputRoute* routes, int numRoutes,
                  juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0 || startSample < 0 || sourceStart < 0 || source.getNumChannels() < 2
        || source.getNumSamples() < sourceStart + numSamples)
        return;

    for (int r = 0; r < numRoutes; ++r)
    {
        const auto& route = routes[r];
        int firstChannel = 0;

        if (auto* destination = findUsableDestination (route, output, buses, startSample, numSamples, firstChannel))
            for (int channel = 0; channel < 2; ++channel)
                destination->addFrom (firstChannel + channel, startSample, source, channel, sourceStart, numSamples, route.volume);
    }
}

juce::AudioBuffer<float>* findUsableDestination (const VLOutputRoute& route, juce::AudioBuffer<float>& output, VLBusBuffers buses,
                                                 int startSample, int numSamples, int& firstChannel) noexcept
{
    firstChannel = 0;

    if (route.target == VLOutputBusIndex::none || ! (route.volume > 0.0f) || ! std::isfinite (route.volume))
        return nullptr;

    auto* destination = findDestination (route.target, output, buses, firstChannel);

    if (destination == nullptr
        || destination->getNumChannels() < firstChannel + 2
        || destination->getNumSamples() < startSample + numSamples)
        return nullptr;

    return destination;
}
} // namespace VLOutputRoutes
