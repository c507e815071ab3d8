#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace vltest
{
/** A fixture that makes effect settings from effect node attributes. The
    processor provides the file manager that settings resolve paths with. */
class EffectTest : public ::testing::Test
{
protected:
    /** A setting for <effect ATTRIBUTES/>; its node is the setting's own. */
    std::shared_ptr<VLEffectSetting> makeSetting (const juce::String& attributes);

    /** Settings for several nodes, in order. */
    juce::Array<std::shared_ptr<VLEffectSetting>> makeSettings (std::initializer_list<const char*> attributeLists);

    VLAudioProcessor processor;
};

/** Uniform noise in -amplitude..amplitude, the same for the same seed. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed = 1);

/** A sine of the given frequency on every channel. */
juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate, double hz, float amplitude);

/** Calls process on consecutive views of the buffer of at most blockSize samples. */
void processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize,
                      const std::function<void (juce::AudioBuffer<float>&)>& process);

/** The magnitude (dB) at each frequency of the response of process to a unit
    impulse on every channel, from a DFT of the first numSamples samples of
    channel `channel`. The response must have died away within them. */
std::vector<double> measureMagnitudesDb (const std::function<void (juce::AudioBuffer<float>&)>& process,
                                         double sampleRate, const std::vector<double>& frequencies,
                                         int numSamples = 1 << 16, int channel = 0);

/** Whether every sample of the buffer is a finite number. */
bool allFinite (const juce::AudioBuffer<float>& buffer);

/** A modulation value aimed at an effect parameter. */
VLModulationValue makeEffectValue (int level, int parameter, int groupIndex, int effectIndex,
                                   int mode, double value, std::initializer_list<int> tags = {});
} // namespace vltest
