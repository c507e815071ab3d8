#pragma once

#include "VLEffectTestSupport.h"

#include <memory>

namespace vltest
{
/** Modulation data of numSlices slices, each holding one value aimed at the
    parameter of an effect at position 0 of a bus chain. */
inline std::shared_ptr<VLModulationData> modulationOf (int numSlices, int parameter, int mode, double value)
{
    auto data = std::make_shared<VLModulationData> (numSlices, 4);

    for (int slice = 0; slice < numSlices; ++slice)
        data->addValue (slice, makeEffectValue (3, parameter, -1, 0, mode, value));

    return data;
}

/** Runs the effect as position 0 of a bus chain would, with the modulation. */
inline void processModulated (VLModulatableProcessorBase& effect, juce::AudioBuffer<float>& buffer,
                              const std::shared_ptr<VLModulationData>& modulation)
{
    juce::MidiBuffer midi;
    effect.processBlockWithModulation (buffer, midi, modulation, 3, -1, 0, nullptr, 0);
}

/** The buffer after the effect processed it in blocks. */
inline juce::AudioBuffer<float> processedInBlocks (VLModulatableProcessorBase& effect, juce::AudioBuffer<float> buffer,
                                                   int blockSize = 512)
{
    processInBlocks (buffer, blockSize, [&effect] (juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        effect.processBlock (block, midi);
    });
    return buffer;
}

/** A buffer of silence with a single sample of the given value. */
inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, float value = 1.0f, int position = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.setSample (channel, position, value);

    return buffer;
}
} // namespace vltest
