/*
 * Mixes a stereo source into the destinations its routes lead to, adding to what is already there,
 * so players and routes that share a destination sum.
 */
#include "engine/players/VLOutputRoutes.h"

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
    // The start positions are checked for being negative here because the destination lookup tests
    // only the end of the range.
    if (numSamples <= 0 || startSample < 0 || sourceStart < 0 || source.getNumChannels() < 2
        || source.getNumSamples() < sourceStart + numSamples)
        return;

    for (int r = 0; r < numRoutes; ++r)
    {
        const auto& route = routes[r];
        int firstChannel = 0;

        // Target 3, for example, yields the output buffer with firstChannel 4, so source channels
        // 0 and 1 land on 4 and 5.
        if (auto* destination = findUsableDestination (route, output, buses, startSample, numSamples, firstChannel))
            for (int channel = 0; channel < 2; ++channel)
                destination->addFrom (firstChannel + channel, startSample, source, channel, sourceStart, numSamples, route.volume);
    }
}
} // namespace VLOutputRoutes
