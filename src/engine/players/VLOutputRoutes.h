#pragma once

#include "foundation/presetsettings/VLOutputBusIndex.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

#include <span>

/** The sampler's bus buffers as players see them: index 0 carries the main
    output's bus chain, 1..16 the preset's buses. An entry may be null. */
using VLBusBuffers = std::span<juce::AudioBuffer<float>* const>;

/** One of a zone's output routes: an output bus index and a linear gain. */
struct VLOutputRoute
{
    int target = 0;
    float volume = 0.0f;
};

namespace VLOutputRoutes
{
/** Adds channels 0 and 1 of source, numSamples from its sample 0, to the first two
    channels of each route's destination from startSample on, scaled by the route's
    volume: target 1 to bus 0, 2..17 to the output's channel pair 2(t - 1), 18..33 to
    bus t - 17. Routes to nothing, with no positive volume, or to a destination that
    is missing, too narrow or too short are skipped. */
void addToRoutes (const juce::AudioBuffer<float>& source, const VLOutputRoute* routes, int numRoutes,
                  juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples) noexcept;

/** The same, with numSamples of source taken from sourceStart on. */
void addToRoutes (const juce::AudioBuffer<float>& source, int sourceStart, const VLOutputRoute* routes, int numRoutes,
                  juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples) noexcept;

/** The destination of a route's target and its first channel, or null when it plays nowhere. */
inline juce::AudioBuffer<float>* findDestination (int target, juce::AudioBuffer<float>& output, VLBusBuffers buses,
                                                  int& firstChannel) noexcept
{
    const auto busAt = [buses] (int index) { return index >= 0 && (size_t) index < buses.size() ? buses[(size_t) index] : nullptr; };
    firstChannel = 0;

    if (target == VLOutputBusIndex::mainOutput)
        return busAt (0);

    if (target >= VLOutputBusIndex::firstAuxOutput && target < VLOutputBusIndex::firstAuxOutput + VLOutputBusIndex::numAuxOutputs)
    {
        firstChannel = 2 * (target - 1);
        return &output;
    }

    if (target >= VLOutputBusIndex::firstBus && target < VLOutputBusIndex::firstBus + VLOutputBusIndex::numBuses)
        return busAt (target - (VLOutputBusIndex::firstBus - 1));

    return nullptr;
}

/** Whether a route plays at all: it leads somewhere, at a volume above silence. */
inline bool isAudible (const VLOutputRoute& route) noexcept
{
    return route.target != VLOutputBusIndex::none && route.volume > 0.0f && std::isfinite (route.volume);
}

/** The destination of a target and its first channel, when it has the two channels and the
    samples startSample..startSample + numSamples - 1; else null. */
inline juce::AudioBuffer<float>* findDestinationWithRoom (int target, juce::AudioBuffer<float>& output, VLBusBuffers buses,
                                                          int startSample, int numSamples, int& firstChannel) noexcept
{
    auto* destination = findDestination (target, output, buses, firstChannel);

    if (destination == nullptr
        || destination->getNumChannels() < firstChannel + 2
        || destination->getNumSamples() < startSample + numSamples)
        return nullptr;

    return destination;
}

/** Where addToRoutes would add a route's samples startSample..startSample + numSamples - 1:
    the destination and its first channel, or null when it would skip the route. Inline:
    every player asks for it every block. */
inline juce::AudioBuffer<float>* findUsableDestination (const VLOutputRoute& route, juce::AudioBuffer<float>& output,
                                                        VLBusBuffers buses, int startSample, int numSamples,
                                                        int& firstChannel) noexcept
{
    firstChannel = 0;

    if (! isAudible (route))
        return nullptr;

    return findDestinationWithRoom (route.target, output, buses, startSample, numSamples, firstChannel);
}
} // namespace VLOutputRoutes
