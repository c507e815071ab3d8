#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The static type of every processor that can stand in an effects chain,
    so players can ask what kind of processor sits at a chain position. */
class VLProcessorBase : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;
};
