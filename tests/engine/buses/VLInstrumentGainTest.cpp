/*
 * Checks the gain stage that applies the instrument volume to a block, with its ramp and its
 * modulation. Blocks of ones go in, so each output sample is the gain used at that position. A
 * change of target is spread over 64 samples, and the ramp's state lives in the gain object from
 * one process call to the next.
 */
#include "engine/buses/VLInstrumentGain.h"
#include "signal/modulation/VLModulationData.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/bindings/VLBindingSettings.h"
#include "support/VLAllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> ones (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, length);

    return buffer;
}

// In these tests mode 0 sets, 1 and 3 add, and 2 multiplies.
VLModulationValue volumeValue (int mode, double value, int level = VLBindingLevel::instrument)
{
    VLModulationValue v;
    v.target.type = VLBindingType::amp;
    v.target.level = level;
    v.target.parameter = VLBindingParameter::AMP_VOLUME;
    v.mode = mode;
    v.value = value;
    return v;
}
} // namespace

TEST (InstrumentGainTest, SteadyVolumeIsOneMultiplyAndAChangeRampsLinearlyOver64Samples)
{
    VLInstrumentGain gain;
    auto block = ones (2, 100);
    gain.process (block, 100, 1.0f, nullptr);
    EXPECT_FLOAT_EQ (block.getSample (1, 99), 1.0f);

    block = ones (2, 100);
    gain.process (block, 100, 0.5f, nullptr);

    for (int i : { 0, 31, 62 })
    {
        // The first sample has already moved one step: sample 0 is 1 - 0.5 / 64, and sample 31 is
        // halfway at 0.75.
        EXPECT_NEAR (block.getSample (0, i), 1.0f - 0.5f * (float) (i + 1) / 64.0f, 1.0e-6f) << i;
        EXPECT_EQ (block.getSample (0, i), block.getSample (1, i));
    }

    EXPECT_EQ (block.getSample (0, 63), 0.5f);   // lands exactly on the target
    EXPECT_EQ (block.getSample (0, 99), 0.5f);
    EXPECT_EQ (gain.getCurrentValue(), 0.5f);
}

TEST (InstrumentGainTest, RampCarriesAcrossShortBlocks)
{
    VLInstrumentGain gain;
    juce::Array<float> seen;

    for (int blockStart = 0; blockStart < 80; blockStart += 16)
    {
        auto block = ones (1, 16);
        gain.process (block, 16, 0.0f, nullptr);

        for (int i = 0; i < 16; ++i)
            seen.add (block.getSample (0, i));
    }

    // The ramp from 1 to 0 needs four blocks of 16. Sample 31 ends the second block, at 1 - 32 /
    // 64 = 0.5, and the fifth block stays at 0.
    EXPECT_NEAR (seen[31], 0.5f, 1.0e-6f);
    EXPECT_EQ (seen[63], 0.0f);
    EXPECT_EQ (seen[79], 0.0f);
}

TEST (InstrumentGainTest, ModulationOfTheFirstSliceFoldsIntoTheVolumeByMode)
{
    struct Case { const char* name; std::vector<VLModulationValue> values; float expected; };
    const Case cases[] = {
        { "set replaces",            { volumeValue (0, 0.25) }, 0.25f },
        { "add and modulate add",    { volumeValue (1, 0.25), volumeValue (3, 0.25) }, 0.8f + 0.5f },
        { "multiply after set",      { volumeValue (0, 0.5), volumeValue (2, 0.5) }, 0.25f },
        { "group level is not ours", { volumeValue (0, 0.1, VLBindingLevel::group) }, 0.8f },
    };

    for (const auto& c : cases)
    {
        auto data = std::make_shared<VLModulationData> (2, 4);

        for (const auto& v : c.values)
            data->addValue (0, v);

        // If this slice counted, its set to 0 would silence every case.
        data->addValue (1, volumeValue (0, 0.0)); // later slices do not count

        VLInstrumentGain gain;
        // Starts at the unmodulated volume, so the ramp goes from 0.8 to the modulated target.
        gain.reset (0.8f);
        auto block = ones (2, 128);
        gain.process (block, 128, 0.8f, data);
        // Sample 127 is well past the 64-sample ramp. The add case ends at 0.8 + 0.25 + 0.25 =
        // 1.3.
        EXPECT_NEAR (block.getSample (1, 127), c.expected, 1.0e-6f) << c.name;
    }
}

TEST (InstrumentGainTest, ANearlyEqualTargetStartsNoNewRampAndProcessingAllocatesNothing)
{
    VLInstrumentGain gain;
    auto block = ones (2, 512);
    gain.process (block, 16, 0.5f, nullptr);
    const auto midRamp = gain.getCurrentValue();

    vltest::ScopedAllocationCounter counter;
    gain.process (block, 16, std::nextafter (0.5f, 1.0f), nullptr);
    EXPECT_EQ (counter.getAllocations(), 0u);
    EXPECT_EQ (gain.getTargetValue(), 0.5f);
    // The gain goes from 0.875 to 0.75 on the old slope. A restarted ramp would cover only a
    // quarter of the remaining 0.375 and stand at about 0.781.
    EXPECT_NEAR (gain.getCurrentValue(), midRamp - 16.0f * 0.5f / 64.0f, 1.0e-6f);
}
