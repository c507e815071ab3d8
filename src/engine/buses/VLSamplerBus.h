#pragma once

#include "effects/framework/VLEffectsChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VLTempoManager;

/** One of the sampler's seventeen stereo buses: the players add into its buffer,
    then its effects chain runs over it. Bus 0 is the main bus, buses 1 to 16 the
    preset's auxiliary buses. */
struct VLSamplerBus
{
    explicit VLSamplerBus (VLTempoManager* tempoManager) : effectsChain (tempoManager) {}

    juce::AudioBuffer<float> buffer { 2, 0 };
    VLEffectsChain effectsChain;

    JUCE_DECLARE_NON_COPYABLE (VLSamplerBus)
};
