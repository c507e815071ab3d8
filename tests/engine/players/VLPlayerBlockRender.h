#pragma once

#include "signal/modulation/VLModulationData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace vltest
{
/** Renders a wave or oscillator player for numSamples in blocks, into fresh block-sized
    destinations (an output of outputChannels and 17 stereo buses), and gathers each
    block into renderedOutput and renderedBuses, which hold the whole render after. */
template <typename Player>
void renderPlayerInBlocks (Player& player, int numSamples, int block, int outputChannels,
                           const std::shared_ptr<VLModulationData>& modulation,
                           juce::AudioBuffer<float>& renderedOutput,
                           std::array<juce::AudioBuffer<float>, 17>& renderedBuses)
{
    renderedOutput.setSize (outputChannels, numSamples);
    renderedOutput.clear();

    for (auto& bus : renderedBuses)
    {
        bus.setSize (2, numSamples);
        bus.clear();
    }

    juce::AudioBuffer<float> output (outputChannels, block);
    std::array<juce::AudioBuffer<float>, 17> buses;
    std::array<juce::AudioBuffer<float>*, 17> pointers {};

    for (size_t i = 0; i < buses.size(); ++i)
    {
        buses[i].setSize (2, block);
        pointers[i] = &buses[i];
    }

    for (int done = 0; done < numSamples; done += block)
    {
        const auto length = juce::jmin (block, numSamples - done);
        output.clear();

        for (auto& bus : buses)
            bus.clear();

        player.render (output, { pointers.data(), pointers.size() }, 0, length, modulation);

        for (int channel = 0; channel < outputChannels; ++channel)
            renderedOutput.copyFrom (channel, done, output, channel, 0, length);

        for (size_t i = 0; i < buses.size(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                renderedBuses[i].copyFrom (channel, done, buses[i], channel, 0, length);
    }
}
} // namespace vltest
