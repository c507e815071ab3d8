// Cost of an effects chain per audio block, with and without modulation aimed at
// its effects, and of the master limiter.

#include "VLBenchSupport.h"

#include "effects/framework/VLEffectsChain.h"
#include "effects/dynamics/VLLimiterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "processor/core/VLAudioProcessor.h"

#include <memory>

namespace
{
// Stereo noise between -0.5 and 0.5, with independent samples per channel and a fixed seed so that
// runs are repeatable.
juce::AudioBuffer<float> makeNoise (int numSamples)
{
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    return buffer;
}

// Builds one modulation entry for the effect at position effectIndex in the chain. The mode
// decides whether the value is an offset or a factor.
VLModulationValue makeEffectValue (int parameter, int effectIndex, int mode, double value)
{
    VLModulationValue entry;
    entry.target.level = VLEffectsChain::instrumentLevel;
    entry.target.type = VLModulatableProcessorBase::effectBindingType;
    entry.target.parameter = parameter;
    entry.target.effectIndex = effectIndex;
    entry.mode = mode;
    entry.value = value;
    return entry;
}

// Five effects, as a bus chain of a typical preset might hold.
void effectsChain (benchmark::State& state)
{
    // Argument 0 is the block size. Argument 1 is a flag, so each size is measured with and
    // without modulation.
    const auto blockSize = (int) state.range (0);
    const auto modulated = state.range (1) != 0;

    // Declared before the settings, so it is destroyed after them; they are created with its file
    // manager.
    VLAudioProcessor processor;
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;

    // The order matters: the modulation entries below address these effects by index, from 0 for
    // the low-pass to 4 for the high-pass, which stays unmodulated.
    for (const auto* attributes : { "type=\"lowpass\" frequency=\"2000\" resonance=\"0.5\"",
                                    "type=\"peak\" frequency=\"500\" gain=\"3\" q=\"1\"",
                                    "type=\"gain\" level=\"0.8\"",
                                    "type=\"lowpass_1pl\" frequency=\"8000\"",
                                    "type=\"highpass\" frequency=\"60\"" })
        settings.add (std::make_shared<VLEffectSetting> (processor.fileManager,
                                                         juce::ValueTree::fromXml (juce::String ("<effect ") + attributes + "/>")));

    VLEffectsChain chain (nullptr);
    chain.rebuild (settings);
    chain.prepare (vlbench::sampleRate, blockSize, 2, true);

    // Stays null in the unmodulated runs, and process() is then given the null pointer.
    std::shared_ptr<VLModulationData> modulation;

    if (modulated)
    {
        using namespace VLBindingParameter;
        const auto numSlices = VLModulationData::getNumSlicesForBlock (blockSize);
        modulation = std::make_shared<VLModulationData> (numSlices, 4);

        // The values are filled in once and reused for every block, so the timing covers applying
        // modulation, not producing it.
        for (int slice = 0; slice < numSlices; ++slice)
        {
            // Runs from 0 up to just below 1. With 4 slices it would be 0, 0.25, 0.5 and 0.75, so
            // the targets differ from slice to slice within a block.
            const auto sweep = (double) slice / numSlices;
            // Halfway, at sweep 0.5, the four entries are +500 for the low-pass frequency, +1 for
            // the peak gain, a factor of 0.85 for the level and -1500 for the one-pole frequency.
            modulation->addValue (slice, makeEffectValue (FX_FILTER_FREQUENCY, 0, VLModulationMode::add, 1000.0 * sweep));
            modulation->addValue (slice, makeEffectValue (FX_FILTER_GAIN, 1, VLModulationMode::add, 2.0 * sweep));
            modulation->addValue (slice, makeEffectValue (LEVEL, 2, VLModulationMode::multiply, 1.0 - 0.3 * sweep));
            modulation->addValue (slice, makeEffectValue (FX_FILTER_FREQUENCY, 3, VLModulationMode::add, -3000.0 * sweep));
        }
    }

    const auto input = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // The chain works in place, so the noise is restored each time; otherwise the block would
        // be filtered again and again. Passing true lets the buffer keep its allocation. The copy
        // counts towards the measured time.
        buffer.makeCopyOf (input, true);
        chain.process (buffer, midi, modulation);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    vlbench::setRealtimeCounters (state, blockSize);
}

void masterLimiter (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    VLLimiterProcessor limiter (VLLimiterProcessor::defaultThresholdDecibels, VLLimiterProcessor::defaultReleaseMilliseconds);
    limiter.setNumChannels (2);
    limiter.prepareToPlay (vlbench::sampleRate, blockSize);

    auto input = makeNoise (blockSize);
    // Raises the peaks from 0.5 to about 2.0, roughly 6 dB over full scale, so the limiter is
    // measured on a loud signal.
    input.applyGain (4.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // Without a fresh copy, later iterations would feed the limiter its own output instead of
        // the loud input.
        buffer.makeCopyOf (input, true);
        limiter.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    vlbench::setRealtimeCounters (state, blockSize);
}
} // namespace

// Six runs: each of the three block sizes with modulated 0 and 1. The difference within a pair is
// the cost of modulation.
BENCHMARK (effectsChain)->Name ("Effects/chainOf5")->ArgNames ({ "block", "modulated" })
    ->ArgsProduct ({ { 64, 256, 1024 }, { 0, 1 } });
BENCHMARK (masterLimiter)->Name ("Effects/masterLimiter")->ArgName ("block")->Arg (64)->Arg (256)->Arg (1024);
