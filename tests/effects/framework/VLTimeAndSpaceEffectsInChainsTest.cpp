// The time-based and spatial effects as chains hold them: made by kind, kept
// across rebuilds, skipped when neutral, allocation-free once prepared, and
// finite under extreme settings and modulation.

#include "VLEffectTestSupport.h"
#include "effects/framework/VLEffectsChain.h"
#include "effects/timebased/VLChorusProcessor.h"
#include "effects/timebased/VLDelayProcessor.h"
#include "signal/modulation/VLTempoManager.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "support/VLAllocationCounter.h"

#include <limits>

using namespace vltest;

namespace
{
using TimeAndSpaceEffectsTest = EffectTest;

// These eight nodes are audible by their settings or defaults and give the allocation test its
// chain; their number is why it asks wildModulation for eight positions.
const char* const everyKind[] = {
    "type=\"chorus\" mix=\"0.6\"",
    "type=\"delay\" delayTime=\"0.05\" feedback=\"0.6\"",
    "type=\"phaser\"",
    "type=\"reverb\" wetLevel=\"0.3\"",
    "type=\"stereo_simulator\" algorithm=\"lauridsen\"",
    "type=\"stereo_simulator\" algorithm=\"schroeder\"",
    "type=\"stereo_simulator\"",
    "type=\"pitch_shift\" pitchShift=\"-5\" mix=\"0.5\"",
};

// Every parameter of these kinds, far out of range or not a number, in every mode.
std::shared_ptr<VLModulationData> wildModulation (int numSlices, int positions)
{
    using namespace VLBindingParameter;
    const int parameters[] = { FX_MIX, FX_MOD_DEPTH, FX_MOD_RATE, FX_WET_LEVEL, FX_DELAY_TIME, FX_STEREO_OFFSET, FX_FEEDBACK,
                               FX_CENTER_FREQUENCY, FX_REVERB_WET_LEVEL, FX_REVERB_ROOM_SIZE, FX_REVERB_DAMPING, FX_WIDTH,
                               FX_PITCH_SHIFT };
    // Picked by slice, parameter and position together, so a parameter moves through the list from
    // slice to slice. The two ordinary values let normal figures follow wild ones, where damage
    // left behind by a NaN would still show.
    const double values[] = { 1.0e12, -1.0e12, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 0.0, 0.5 };

    // Room for exactly what the loops add to a slice: 13 parameters for each position, so 104
    // values with eight positions.
    auto data = std::make_shared<VLModulationData> (numSlices, (int) std::size (parameters) * positions);

    // The mode is (slice + position) % 4, so slice 5 at position 2 uses mode 3 and slice 6 there
    // goes back to mode 0.
    for (int slice = 0; slice < numSlices; ++slice)
        for (int position = 0; position < positions; ++position)
            for (const auto parameter : parameters)
                data->addValue (slice, makeEffectValue (3, parameter, -1, position, (slice + position) % 4,
                                                        values[(size_t) (slice + parameter + position) % std::size (values)]));

    return data;
}
} // namespace

TEST_F (TimeAndSpaceEffectsTest, EachKindGetsItsProcessorAndARebuildKeepsIt)
{
    // Declared before the chain, which holds a pointer to it, so that it is destroyed after the
    // chain.
    VLTempoManager tempo;
    VLEffectsChain chain (&tempo);
    chain.rebuild (makeSettings ({ "type=\"chorus\"", "type=\"delay\"", "type=\"phaser\"", "type=\"reverb\"",
                                   "type=\"stereo_simulator\"", "type=\"pitch_shift\"" }));

    const char* names[] = { "Chorus", "Delay", "Phaser", "Reverb", "StereoSimulator", "PitchShift" };
    // Asserted rather than expected, because the loops below index six processors without
    // checking.
    ASSERT_EQ (chain.getActiveCount(), 6);

    // Raw addresses are kept to prove identity: equal names alone would also hold for newly built
    // processors.
    std::vector<VLModulatableProcessorBase*> before;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (chain.getProcessor (i)->getName(), juce::String (names[i]));
        before.push_back (chain.getProcessor (i));
    }

    // The settings are new objects of the same kinds in the same order, two of them with changed
    // attributes. Processors must therefore be matched by kind, not by the setting they came from.
    chain.rebuild (makeSettings ({ "type=\"chorus\" mix=\"0.1\"", "type=\"delay\" delayTime=\"2\"", "type=\"phaser\"",
                                   "type=\"reverb\"", "type=\"stereo_simulator\"", "type=\"pitch_shift\"" }));

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (chain.getProcessor (i), before[(size_t) i]) << names[i];

    // Keeping a processor must not keep its old values. The cast to a reference throws on a wrong
    // type, so a mix-up of kinds fails the test instead of reading through a null pointer.
    EXPECT_FLOAT_EQ (dynamic_cast<VLChorusProcessor&> (*chain.getProcessor (0)).getMix(), 0.1f);
    EXPECT_FLOAT_EQ (dynamic_cast<VLDelayProcessor&> (*chain.getProcessor (1)).getDelayTime(), 2.0f);
}

// A skipped effect neither changes the signal nor takes it in: once it is
// made audible, silence in gives silence out, where an effect that ran while
// neutral gives back what it took in.
TEST_F (TimeAndSpaceEffectsTest, NeutralEffectsAreSkippedWhenNotInUse)
{
    // Each node starts neutral, and the property beside it is the one that makes it audible later.
    // The delay's 0.01 s is 441 samples at 44100 Hz, so the end of the first block would come out
    // within the second.
    const struct { const char* node; const juce::Identifier& property; } cases[] = {
        { "type=\"chorus\" mix=\"0\"", VLIds::mix },
        { "type=\"delay\" wetLevel=\"0\" delayTime=\"0.01\"", VLIds::wetLevel },
        { "type=\"reverb\"", VLIds::wetLevel },
        { "type=\"pitch_shift\" mix=\"0\"", VLIds::mix },
    };

    for (const auto& c : cases)
    {
        // Both runs use a fresh chain. The run without skipping is the control: it shows that the
        // effect really holds sound that the skipped one must not have taken in.
        for (const auto skip : { true, false })
        {
            auto setting = makeSetting (c.node);
            VLEffectsChain chain (nullptr);
            chain.rebuild ({ setting });
            chain.setDisableEffectsWhenNotInUse (skip);
            chain.prepare (44100.0, 2048, 2, true);
            juce::MidiBuffer midi;

            const auto input = makeNoise (2, 2048, 0.5f);
            // The input stays untouched for the comparison, since the chain works in place.
            auto buffer = input;
            chain.process (buffer, midi, nullptr);

            if (skip)
            {
                // Compared exactly, because a skipped effect does no arithmetic on the samples;
                // even a multiplication by nearly one would show.
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 2048; ++i)
                        ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << c.node;
            }

            setting->node.setProperty (c.property, 1.0, nullptr);
            // From here both runs process alike, so a difference in the second block can only come
            // from what the first one left in the effect.
            chain.setDisableEffectsWhenNotInUse (false);
            // With silence going in, anything heard was stored during the first block.
            buffer.clear();
            chain.process (buffer, midi, nullptr);

            if (skip)
                EXPECT_EQ (buffer.getMagnitude (0, 2048), 0.0f) << c.node;
            else
                EXPECT_GT (buffer.getMagnitude (0, 2048), 0.01f) << c.node;
        }
    }
}

TEST_F (TimeAndSpaceEffectsTest, APreparedChainProcessesResetsAndPreparesAgainWithoutAllocating)
{
    VLTempoManager tempo;
    VLEffectsChain chain (&tempo);
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;
    for (const auto* node : everyKind)
        settings.add (makeSetting (node));

    chain.rebuild (settings);
    chain.prepare (48000.0, 512, 2, true);

    // Built before counting starts, as are the noise and the MIDI buffer, because they allocate. A
    // block of 512 samples has 512 / 64 = 8 slices, hence the first argument.
    auto modulation = wildModulation (8, 8);
    auto buffer = makeNoise (2, 512, 0.8f);
    juce::MidiBuffer midi;

    const ScopedAllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        // Alternating covers the sliced and the undivided path as well as the change between them.
        // Copying the shared pointer raises a count but takes no memory.
        chain.process (buffer, midi, block % 2 == 0 ? modulation : nullptr);

        if (block == 10)
        {
            // A tempo change halfway through reaches effects that have been running, where
            // recomputing a time must not make a buffer grow.
            tempo.setBpm (97.0f);
            chain.reset();                                  // a note start
            chain.prepare (48000.0, 512, 2, true);          // a forced prepare of the same set-up
        }
    }
    EXPECT_EQ (counter.getAllocations(), 0u);
}

TEST_F (TimeAndSpaceEffectsTest, ExtremeSettingsAndModulationStayFiniteAndBounded)
{
    // Values are far too large, negative or zero where a rate, time or frequency is expected, and
    // they include delay times given in musical form as well as in seconds.
    const char* const extremeNodes[] = {
        "type=\"chorus\" mix=\"1e9\" modDepth=\"1e9\" modRate=\"1e9\"",
        "type=\"chorus\" mix=\"-5\" modDepth=\"-5\" modRate=\"-5\"",
        "type=\"delay\" delayTime=\"1e30\" stereoOffset=\"-1e30\" feedback=\"1e9\" wetLevel=\"1e9\"",
        "type=\"delay\" delayTimeFormat=\"musical_time\" delayTime=\"1e20\" feedback=\"1\"",
        "type=\"delay\" delayTimeFormat=\"musical_time\" delayTime=\"-7\" stereoOffset=\"9\"",
        "type=\"phaser\" modRate=\"1e9\" modDepth=\"9\" centerFrequency=\"1e9\" feedback=\"9\" mix=\"9\"",
        "type=\"phaser\" centerFrequency=\"0\" feedback=\"1\"",
        "type=\"reverb\" roomSize=\"1e9\" damping=\"-1e9\" wetLevel=\"1e9\"",
        "type=\"stereo_simulator\" algorithm=\"0\" delayTime=\"1e9\" width=\"9\"",
        "type=\"stereo_simulator\" algorithm=\"1\" delayTime=\"-1e9\"",
        "type=\"stereo_simulator\" delayTime=\"1e9\" modDepth=\"1e9\" modRate=\"1e9\"",
        "type=\"pitch_shift\" pitchShift=\"1e9\" mix=\"1e9\"",
        "type=\"pitch_shift\" pitchShift=\"-1e9\"",
    };

    // A time turns into 24 times as many samples at 192000 Hz as at 8000 Hz, while a frequency
    // lies much closer to the upper limit at the low rate, so both ends are tried.
    for (const auto sampleRate : { 8000.0, 44100.0, 192000.0 })
    {
        for (const auto* node : extremeNodes)
        {
            VLTempoManager tempo;
            VLEffectsChain chain (&tempo);
            chain.rebuild (makeSettings ({ node }));
            chain.prepare (sampleRate, 300, 2, false);
            juce::MidiBuffer midi;

            for (int block = 0; block < 30; ++block)
            {
                auto buffer = makeNoise (2, 300, 1.0f, block);
                // 300 samples make four slices of 64 and one of 44, hence five. Two blocks without
                // modulation follow each modulated one, so a NaN caught in a feedback path would
                // still be seen there.
                chain.process (buffer, midi, block % 3 == 0 ? wildModulation (5, 1) : nullptr);
                ASSERT_TRUE (allFinite (buffer)) << node << " at " << sampleRate << " Hz, block " << block;
                // The limit is 40 dB above full-scale noise: loose enough for resonance and high
                // feedback, but a runaway loop crosses it within the 30 blocks.
                ASSERT_LT (buffer.getMagnitude (0, 300), 100.0f) << node << " at " << sampleRate << " Hz, block " << block;
            }
        }
    }
}
