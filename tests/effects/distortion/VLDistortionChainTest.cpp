/*
 * Runs the distortion effects together in an effects chain and checks what holds for the chain as
 * a whole: which processors it keeps, that it allocates nothing once prepared, that its output
 * stays finite, and that settings can be edited while another thread processes. A test first calls
 * rebuild with a list of settings, then prepare, then process as often as it likes. The chain
 * keeps its state between blocks until it is reset or prepared again, and several tests depend on
 * that.
 */
#include "VLEffectTestSupport.h"
#include "effects/framework/VLEffectsChain.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "support/VLAllocationCounter.h"

#include <thread>

using namespace vltest;

namespace
{
using DistortionChainTest = EffectTest;

// The order matters: tests address these nodes by index when they compare slots or edit a setting.
// At namespace scope the list's backing array lasts as long as the program, so the list can be
// passed around freely.
const std::initializer_list<const char*> distortionNodes = {
    "type=\"bit_crusher\" bitDepth=\"6\" sampleRateReduction=\"3.5\" mix=\"0.7\"",
    "type=\"wave_folder\" drive=\"3\" threshold=\"0.4\"",
    "type=\"wave_shaper\" drive=\"4\" driveBoost=\"0.5\" outputLevel=\"0.8\" highQuality=\"1\"",
    "type=\"wave_shaper\" drive=\"2\"",
};

// Every modulatable parameter of the three effects, far out of range and
// non-finite, in every mode, at every position.
std::shared_ptr<VLModulationData> wildModulation (int numSlices)
{
    using namespace VLBindingParameter;
    const int parameters[] = { FX_MIX, FX_BIT_DEPTH, FX_SAMPLE_RATE_REDUCTION, FX_DRIVE, FX_THRESHOLD, FX_OUTPUT_LEVEL, FX_DRIVE_BOOST };
    const double values[] = { 1.0e12, -1.0e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, 3.0 };

    // Each slice receives 4 positions times 7 parameters, which makes the 28 values given here. A
    // longer parameter list needs a larger number.
    auto data = std::make_shared<VLModulationData> (numSlices, 28);

    // The mode moves on with slice + position, so the four positions of one slice use four
    // different modes. The value moves on likewise: five slices make slice + position run from 0
    // to 7, enough for each parameter to meet all six values.
    for (int slice = 0; slice < numSlices; ++slice)
        for (int position = 0; position < 4; ++position)
            for (const auto parameter : parameters)
                data->addValue (slice, makeEffectValue (3, parameter, -1, position, (slice + position) % 4,
                                                        values[(size_t) (slice + parameter + position) % std::size (values)]));

    return data;
}

// Works on a copy, so the same input can be sent through a second chain for comparison. The chain
// itself is changed by the call and carries its state into the next one.
juce::AudioBuffer<float> renderThrough (VLEffectsChain& chain, const juce::AudioBuffer<float>& input,
                                        const std::shared_ptr<VLModulationData>& modulation = nullptr)
{
    auto buffer = input;
    juce::MidiBuffer midi;
    chain.process (buffer, midi, modulation);
    return buffer;
}
} // namespace

TEST_F (DistortionChainTest, TheChainMakesEachDistortionAndKeepsItWhileTheKindStays)
{
    VLEffectsChain chain (nullptr);
    chain.rebuild (makeSettings (distortionNodes));
    ASSERT_EQ (chain.getActiveCount(), 4);

    const char* names[] = { "BitCrusher", "WaveFolder", "WaveShaper", "WaveShaper" };
    // These addresses are kept to show that the second rebuild reuses the same objects rather than
    // making equal new ones.
    VLModulatableProcessorBase* made[4] {};

    for (int i = 0; i < 4; ++i)
    {
        made[i] = chain.getProcessor (i);
        ASSERT_NE (made[i], nullptr);
        EXPECT_EQ (made[i]->getName(), names[i]);
        EXPECT_TRUE (made[i]->hasNoTail());
    }

    // The first three slots keep their kind but lose their attributes, so a change of values alone
    // must not replace a processor. Only the last slot changes kind.
    chain.rebuild (makeSettings ({ "type=\"bit_crusher\"", "type=\"wave_folder\"", "type=\"wave_shaper\"", "type=\"bit_crusher\"" }));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (chain.getProcessor (i), made[i]) << "slot " << i;

    // This slot is checked by name, because a new object may be given the address of a freed one
    // and a pointer comparison would prove nothing.
    EXPECT_EQ (chain.getProcessor (3)->getName(), "BitCrusher");
}

// A player resets its chain, or prepares it again unchanged, at every note
// start on the audio thread: that must allocate nothing and leave every effect
// as a fresh one would be.
TEST_F (DistortionChainTest, PreparingAgainUnchangedOnlyResetsAndAllocatesNothing)
{
    const auto settings = makeSettings (distortionNodes);
    // Both chains share the same settings, so they can differ only in what has been played through
    // them.
    VLEffectsChain played (nullptr), fresh (nullptr);
    played.rebuild (settings);
    fresh.rebuild (settings);
    played.prepare (48000.0, 256, 2, true);
    fresh.prepare (48000.0, 256, 2, true);

    const auto earlier = makeNoise (2, 256, 0.8f, 4);
    const auto note = makeNoise (2, 256, 0.8f, 5);
    // Only the played chain hears this block, which leaves it with state that the next prepare has
    // to clear.
    renderThrough (played, earlier);

    std::uint64_t allocations = 0;
    {
        const ScopedAllocationCounter counter;
        played.prepare (48000.0, 256, 2, true);
        played.prepare (48000.0, 128, 2, true);     // a smaller block fits the buffers too
        // Going back to 256 after 128 shows that the smaller prepare did not give up the larger
        // buffers.
        played.prepare (48000.0, 256, 2, true);
        // The count is taken inside the scope, which leaves the assertion's own work out of it.
        allocations = counter.getAllocations();
    }
    EXPECT_EQ (allocations, 0u);

    const auto afterPrepare = renderThrough (played, note);
    const auto expected = renderThrough (fresh, note);

    // Exact equality is meant: the same code on the same input and state gives the same floats, so
    // a tolerance would only hide leftovers.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (afterPrepare.getSample (channel, i), expected.getSample (channel, i)) << "sample " << i;

    renderThrough (played, earlier);
    played.reset();
    // The fresh chain has played one note by now, so it has to be reset as well before it can
    // serve as the reference again.
    fresh.reset();
    const auto afterReset = renderThrough (played, note);
    const auto expectedAfterReset = renderThrough (fresh, note);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (afterReset.getSample (1, i), expectedAfterReset.getSample (1, i)) << "sample " << i;
}

TEST_F (DistortionChainTest, ProcessingAllocatesNothingOncePrepared)
{
    VLEffectsChain chain (nullptr);
    chain.rebuild (makeSettings (distortionNodes));
    chain.prepare (48000.0, 512, 2, true);

    // Eight slices of 64 samples cover the stereo block of 512.
    const auto modulated = wildModulation (8);
    auto stereo = makeNoise (2, 512, 1.0f);
    // This buffer has fewer channels and samples than were prepared for, and switching to it must
    // not resize anything.
    auto mono = makeNoise (1, 300, 1.0f);
    juce::MidiBuffer midi;

    // Counting starts after the buffers and the modulation exist, since building those allocates.
    // Copying the shared pointer in the loop only raises its reference count.
    const ScopedAllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        chain.process (stereo, midi, block % 2 == 0 ? modulated : nullptr);
        chain.process (mono, midi, modulated);
    }
    chain.reset();
    EXPECT_EQ (counter.getAllocations(), 0u);
}

TEST_F (DistortionChainTest, NoSettingOrModulationMakesANaNOrInfinity)
{
    // There are six nodes, while wildModulation makes values for positions 0 to 3 only.
    const std::initializer_list<const char*> extremeNodes = {
        "type=\"bit_crusher\" bitDepth=\"1\" sampleRateReduction=\"32\" mix=\"0.5\"",
        "type=\"bit_crusher\" bitDepth=\"1e9\" sampleRateReduction=\"-1e9\" mix=\"nan\"",
        "type=\"wave_folder\" drive=\"100\" threshold=\"0\"",
        "type=\"wave_folder\" drive=\"1e30\" threshold=\"1e30\"",
        "type=\"wave_shaper\" drive=\"1000\" driveBoost=\"1\" outputLevel=\"10\" highQuality=\"1\"",
        "type=\"wave_shaper\" drive=\"0\" outputLevel=\"0\"",
    };

    for (const auto sampleRate : { 100.0, 22050.0, 192000.0 })
    {
        VLEffectsChain chain (nullptr);
        chain.rebuild (makeSettings (extremeNodes));
        chain.prepare (sampleRate, 300, 2, false);

        // The blocks go through one chain, so a NaN caught in a held value or a filter would still
        // show in the blocks after the one that brought it in.
        for (int block = 0; block < 12; ++block)
        {
            auto buffer = makeNoise (2, 300, 1.0f, block);

            if (block == 3)
                buffer.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());

            // Blocks with and without modulation alternate, and block 3 with its NaN is one
            // without. Five slices are needed for 300 samples, as four cover only 256.
            buffer = renderThrough (chain, buffer, block % 2 == 0 ? wildModulation (5) : nullptr);
            ASSERT_TRUE (allFinite (buffer)) << sampleRate << " Hz, block " << block;
        }
    }
}

TEST_F (DistortionChainTest, SettingChangesOnTheMessageThreadRaceNothingOnTheAudioThread)
{
    auto settings = makeSettings (distortionNodes);
    VLEffectsChain chain (nullptr);
    chain.rebuild (settings);
    chain.prepare (44100.0, 128, 2, false);

    std::atomic<bool> done { false };
    // The lambda uses chain and done by reference, so the thread must be joined before either goes
    // out of scope.
    std::thread audioThread ([&]
    {
        auto buffer = makeNoise (2, 128, 0.5f);
        const auto modulation = wildModulation (2);
        juce::MidiBuffer midi;

        while (! done.load())
        {
            chain.process (buffer, midi, modulation);
            // Processing overwrites the buffer, so new noise keeps the chain from being fed its
            // own output.
            buffer = makeNoise (2, 128, 0.5f);
        }
    });

    // No values are compared: the test passes if it neither crashes nor hangs, and a thread
    // sanitizer can report races while it runs.
    for (int i = 0; i < 300; ++i)
    {
        settings[0]->node.setProperty (VLIds::bitDepth, 1 + i % 24, nullptr);
        settings[0]->node.setProperty (VLIds::mix, (i % 10) / 10.0, nullptr);
        settings[1]->node.setProperty (VLIds::threshold, (i % 7) / 7.0, nullptr);
        settings[2]->node.setProperty (VLIds::drive, i % 50, nullptr);
        settings[2]->node.setProperty (VLIds::highQuality, i % 3 == 0, nullptr);
        settings[3]->node.setProperty (VLIds::outputLevel, (i % 5) / 2.0, nullptr);
        // Since 4 and 5 share no factor, each node is switched both off and on: node 0 goes off at
        // i = 0 and comes back at i = 4.
        settings[i % 4]->node.setProperty (VLIds::enabled, i % 5 != 0, nullptr);
    }

    // The flag has to be set before the join, or the loop would never end.
    done = true;
    audioThread.join();
}
