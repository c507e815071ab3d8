/*
 * Drives effect chains with input chosen to upset them: settings far out of range, wild
 * modulation, NaN samples, property changes from a second thread and a malformed frequency. Each
 * test calls rebuild with settings, then prepare, then process on noise. The checks are about
 * survival, not sound: samples stay finite, processing allocates nothing, and two threads can work
 * on the same settings. The wild modulation comes from one shared helper that cycles through
 * extreme values.
 */
#include "VLEffectTestSupport.h"
#include "effects/framework/VLEffectsChain.h"
#include "effects/dynamics/VLLimiterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/ids/VLIds.h"
#include "support/VLAllocationCounter.h"

#include <cmath>
#include <thread>

using namespace vltest;

namespace
{
using EffectRobustnessTest = EffectTest;

// Each string is the attribute list of one effect node. At a sample rate of 100 Hz half the rate
// is 50 Hz, so even the 60 Hz entries lie above the usable range there, while 22040 sits just 10
// Hz below half of 44100.
const char* const extremeNodes[] = {
    "type=\"gain\" level=\"8\" levelUnit=\"linear\"",
    "type=\"lowpass\" frequency=\"1e9\" resonance=\"5\"",
    "type=\"lowpass\" frequency=\"60\" resonance=\"0.01\"",
    "type=\"bandpass\" frequency=\"-5\" resonance=\"1e9\"",
    "type=\"highpass\" frequency=\"22040\" resonance=\"5\"",
    "type=\"lowpass_1pl\" frequency=\"0\"",
    "type=\"lowpass_1pl\" frequency=\"1e12\"",
    "type=\"peak\"",
    "type=\"peak\" frequency=\"60\" q=\"18\" gain=\"10\"",
    "type=\"peak\" frequency=\"1e9\" q=\"0.01\" gain=\"0\"",
    "type=\"notch\" frequency=\"60\" q=\"18\"",
    "type=\"notch\" frequency=\"1e9\" q=\"0.01\"",
};

// Every modulatable effect parameter, pushed far out of range, in every mode.
std::shared_ptr<VLModulationData> wildModulation (int numSlices, int position)
{
    using namespace VLBindingParameter;
    const int parameters[] = { LEVEL, FX_FILTER_FREQUENCY, FX_FILTER_RESONANCE, FX_FILTER_Q, FX_FILTER_GAIN, FX_THRESHOLD, 36 };
    const double values[] = { 1.0e12, -1.0e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0 };

    auto data = std::make_shared<VLModulationData> (numSlices, 7);

    // The value index is (slice + parameter) % 5, so a parameter moves to the next extreme on
    // every slice. Parameter 36 gets -1e12 in slice 0, NaN in slice 1, infinity in slice 2, 0 in
    // slice 3 and 1e12 in slice 4. The mode runs on its own cycle of 4, so 20 slices are needed
    // before a pair of mode and value repeats.
    for (int slice = 0; slice < numSlices; ++slice)
        for (const auto parameter : parameters)
            data->addValue (slice, makeEffectValue (3, parameter, -1, position, slice % 4,
                                                    values[(size_t) (slice + parameter) % std::size (values)]));

    return data;
}
} // namespace

// Modulation that jumps between extremes every slice rings high-Q filters
// hard, but the output must stay finite and bounded: no blow-up.
TEST_F (EffectRobustnessTest, NoEffectEverOutputsNaNOrInfinity)
{
    for (const auto sampleRate : { 100.0, 8000.0, 22050.0, 44100.0, 192000.0 })
    {
        for (const auto* node : extremeNodes)
        {
            // A new chain for every node and rate, so filter state left by one combination cannot
            // affect the next.
            VLEffectsChain chain (nullptr);
            chain.rebuild (makeSettings ({ node }));
            chain.prepare (sampleRate, 300, 2, false);

            juce::MidiBuffer midi;
            for (int block = 0; block < 20; ++block)
            {
                auto buffer = makeNoise (2, 300, 1.0f, block);
                // Even blocks carry the wild modulation and odd ones none, so an effect must also
                // return to its own settings from whatever state the extremes left behind.
                // Position 0 is the chain's single effect.
                chain.process (buffer, midi, block % 2 == 0 ? wildModulation (5, 0) : nullptr);
                // Finiteness is checked before the peak, because a peak search built on
                // comparisons can pass over a NaN.
                ASSERT_TRUE (allFinite (buffer)) << node << " at " << sampleRate << " Hz, block " << block;
                ASSERT_LT (buffer.getMagnitude (0, 300), 1.0e5f) << node << " at " << sampleRate << " Hz, block " << block;
            }
        }
    }
}

TEST_F (EffectRobustnessTest, ANaNInTheInputDoesNotSilenceAnEffectForGood)
{
    for (const auto* node : { "type=\"gain\"", "type=\"lowpass\" frequency=\"500\"", "type=\"highpass\"",
                              "type=\"lowpass_1pl\" frequency=\"500\"", "type=\"peak\" frequency=\"500\" gain=\"2\"",
                              "type=\"notch\" frequency=\"500\"" })
    {
        VLEffectsChain chain (nullptr);
        chain.rebuild (makeSettings ({ node }));
        chain.prepare (44100.0, 64, 2, false);
        juce::MidiBuffer midi;

        // A recursive filter feeds its past output into the next sample, so one NaN kept in its
        // state would spoil everything after it. The left channel gets a NaN and the right an
        // infinity, to try both.
        auto poisoned = makeNoise (2, 64, 0.5f);
        poisoned.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
        poisoned.setSample (1, 3, std::numeric_limits<float>::infinity());
        chain.process (poisoned, midi, nullptr);

        // Only this second block is checked. The poisoned block may contain anything, as long as
        // the effect has recovered by the start of the next one.
        auto next = makeNoise (2, 64, 0.5f, 3);
        chain.process (next, midi, nullptr);
        EXPECT_TRUE (allFinite (next)) << node;
    }
}

TEST_F (EffectRobustnessTest, ProcessingAllocatesNothingOnceTheChainIsPrepared)
{
    VLEffectsChain chain (nullptr);
    chain.rebuild (makeSettings ({ "type=\"gain\" level=\"0.5\"", "type=\"lowpass\" frequency=\"800\"", "type=\"limiter\"",
                                   "type=\"bandpass\"", "type=\"lowpass_1pl\" frequency=\"500\"", "type=\"peak\" gain=\"2\" frequency=\"900\"",
                                   "type=\"notch\" frequency=\"3000\"" }));
    chain.prepare (48000.0, 1024, 2, true);

    // A limiter node leaves an empty slot in a chain, so the limiter is created directly here to
    // be measured too.
    VLLimiterProcessor masterLimiter (0.0f, 0.0f);
    masterLimiter.prepareToPlay (48000.0, 1024);

    auto modulated = wildModulation (16, 1);
    auto buffer = makeNoise (2, 1024, 1.0f);
    juce::MidiBuffer midi;

    // Counting starts once the chain, limiter, noise and modulation exist, so their allocations
    // stay out of the total. What is counted is process with and without modulation, the limiter's
    // processBlock, and reset.
    const ScopedAllocationCounter counter;
    for (int position = 0; position < 7; ++position)
    {
        chain.process (buffer, midi, nullptr);
        chain.process (buffer, midi, modulated);
        masterLimiter.processBlock (buffer, midi);
    }
    chain.reset();
    EXPECT_EQ (counter.getAllocations(), 0u);
}

TEST_F (EffectRobustnessTest, SettingChangesOnTheMessageThreadRaceNothingOnTheAudioThread)
{
    // The chain shares these setting objects, so changing their nodes below reaches the chain
    // while the other thread is processing.
    auto settings = makeSettings ({ "type=\"gain\" level=\"1\" levelUnit=\"linear\"", "type=\"lowpass\" frequency=\"800\"",
                                    "type=\"lowpass_1pl\"", "type=\"peak\" frequency=\"1000\" gain=\"2\"" });
    VLEffectsChain chain (nullptr);
    chain.rebuild (settings);
    chain.prepare (44100.0, 128, 2, false);

    std::atomic<bool> done { false };
    std::thread audioThread ([&]
    {
        auto buffer = makeNoise (2, 128, 0.5f);
        auto modulation = wildModulation (2, 1);
        juce::MidiBuffer midi;

        while (! done.load())
        {
            chain.process (buffer, midi, modulation);
            // The same buffer goes through the chain again and again, so halving it offsets the
            // boost of the peak filter.
            buffer.applyGain (0.5f);
        }
    });

    // There are no expectations here: the test passes by finishing, and a race would show up as a
    // crash or in a thread checker. Every third step disables one setting, and i % 4 picks which:
    // 0 at step 0, 3 at step 3, 2 at step 6, 1 at step 9.
    for (int i = 0; i < 300; ++i)
    {
        settings[0]->node.setProperty (VLIds::level, 0.1 * (i % 10), nullptr);
        settings[1]->node.setProperty (VLIds::frequency, 100 + i, nullptr);
        settings[2]->node.setProperty (VLIds::frequency, 200 + i, nullptr);
        settings[3]->node.setProperty (VLIds::gain, (i % 5), nullptr);
        settings[i % 4]->node.setProperty (VLIds::enabled, i % 3 != 0, nullptr);
    }

    done = true;
    // The thread uses the chain and the flag by reference, so it must end before they go out of
    // scope.
    audioThread.join();
}

// A chain file a fuzzer made: the frequency's exponent overflowed the int JUCE adds it up in,
// so the value read was whatever the wrapped exponent gave. It now saturates as "0e400" does,
// and a filter given the same text stays finite.
TEST_F (EffectRobustnessTest, AnExponentTooLongForAnIntSaturatesAndAFilterGivenItStaysFinite)
{
    const juce::String exponent = "000000000e0999999999999999999999999999999999999999999999999999999999999999990=0*00000`"
                                  "00000000001761932095i";
    const juce::String reproducer = "<ets><effect type=\"filter\" fterType=\"l%owpass\" frequency=\"" + exponent
                                    + "\" bitDepthpe=\"phaser\"/></effects>";
    juce::String error;
    // The closing tag does not match the opening one, yet a document must still come back, as it
    // is dereferenced below.
    const auto xml = VLGuardedFileReader::parseXml (reproducer, "chain", error);
    ASSERT_NE (xml, nullptr) << error;

    const auto node = juce::ValueTree::fromXml (*xml).getChild (0);
    const auto setting = std::make_shared<VLEffectSetting> (processor.fileManager, node);
    EXPECT_EQ (setting->frequency, std::numeric_limits<float>::infinity());

    VLEffectsChain chain (nullptr);
    // The exponent has far more digits than an int can hold. The type here is one the chain builds
    // a filter for, so the infinite frequency reaches real processing.
    chain.rebuild (makeSettings ({ "type=\"lowpass\" frequency=\"1e99999999999999999999\"" }));
    chain.prepare (44100.0, 64, 2, false);
    auto buffer = makeNoise (2, 64, 0.5f);
    juce::MidiBuffer midi;
    chain.process (buffer, midi, nullptr);
    EXPECT_TRUE (allFinite (buffer));
}
