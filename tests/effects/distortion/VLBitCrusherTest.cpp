/*
 * Runs short buffers through a bit crusher and compares the samples, or the values its getters
 * report, with figures worked out beforehand. Each test turns attribute text into a setting with
 * makeSetting and builds its own processor from it, so no held sample or counter carries over from
 * another test. Where audio is processed, prepareToPlay comes first. Processing overwrites the
 * buffer in place, so a test that needs its input afterwards must keep a copy.
 */
#include "VLEffectTestSupport.h"
#include "effects/distortion/VLBitCrusherProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"

#include <cmath>
#include <vector>

using namespace vltest;

namespace
{
using BitCrusherTest = EffectTest;

// Writes the same samples to each channel, so one expected list serves for both, and state running
// on from one channel into the next shows up as a mismatch.
juce::AudioBuffer<float> bufferOf (const std::vector<float>& samples, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) samples.size());

    for (int channel = 0; channel < numChannels; ++channel)
        for (size_t i = 0; i < samples.size(); ++i)
            buffer.setSample (channel, (int) i, samples[i]);

    return buffer;
}

void processWhole (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// The values i / 64 are exact in a float and fall on steps of the default 24 bits, so quantising
// leaves them unchanged and a held output tells which input it came from. Counting starts at 1
// because a 0 could not be told from the silence before the first value is taken.
std::vector<float> ramp (int count)
{
    std::vector<float> samples;

    for (int i = 1; i <= count; ++i)
        samples.push_back ((float) i / 64.0f);

    return samples;
}
} // namespace

// Reference values worked out by hand: q = 2^(bits - 1), n = q·x rounded with
// halves away from zero, output n / q, recomputed once the hold counter reaches
// the reduction and held in between.
TEST_F (BitCrusherTest, QuantisesAndHoldsLikeTheReferenceTable)
{
    // Fourteen values let reduction 2.5 show its carry: the counter reaches 3 at x[2] and keeps
    // 0.5, reaches 2.5 at x[4] and keeps nothing, then goes on the same way through x[7], x[9] and
    // x[12]. Dropping the remainder would take a value at each third sample instead.
    const auto x = ramp (14);

    // The row with bitDepth 2 and reduction 2 has q = 2. The second sample gives 0.3 · 2 = 0.6,
    // rounded to 1, so 0.5 is put out and held over the 0.2. The fourth gives 1.6, rounded to 2,
    // so 1.0 is held over the -0.3, and the sixth gives -0.4, which rounds to 0.
    const struct
    {
        const char* attributes;
        // Both lists of a row need the same length: the buffer is sized from input but read at
        // each index of expected.
        std::vector<float> input, expected;
    } cases[] = {
        { "bitDepth=\"1\"", { 0.4f, 0.5f, -0.5f, 0.6f, -0.49f, 1.0f, -1.0f }, { 0.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f, -1.0f } },
        { "bitDepth=\"3\"", { 0.125f, -0.125f, 0.1f, 0.3f, 0.375f, -0.9f }, { 0.25f, -0.25f, 0.0f, 0.25f, 0.5f, -1.0f } },
        { "bitDepth=\"8\"", { 1.5f / 128.0f, -1.5f / 128.0f, 0.49f / 128.0f, 0.5f }, { 2.0f / 128.0f, -2.0f / 128.0f, 0.0f, 0.5f } },
        // 2^1.5 steps per unit: 0.5 lands on 1 / 2^1.5.
        { "bitDepth=\"2.5\"", { 0.5f, 0.6f }, { 0.35355339f, 0.70710678f } },
        // Reduction 4: the first value is taken at the fourth sample and held for four.
        { "sampleRateReduction=\"4\"", { x.begin(), x.begin() + 12 },
          { 0.0f, 0.0f, 0.0f, x[3], x[3], x[3], x[3], x[7], x[7], x[7], x[7], x[11] } },
        // Reduction 2.5: holds alternate between two and three samples.
        { "sampleRateReduction=\"2.5\"", x,
          { 0.0f, 0.0f, x[2], x[2], x[4], x[4], x[4], x[7], x[7], x[9], x[9], x[9], x[12], x[12] } },
        { "bitDepth=\"2\" sampleRateReduction=\"2\"", { 0.3f, 0.3f, 0.2f, 0.8f, -0.3f, -0.2f }, { 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f } },
        // A quarter of the crushed signal over three quarters of the dry one.
        { "bitDepth=\"1\" mix=\"0.25\"", { 0.4f, 0.6f, -0.8f }, { 0.3f, 0.7f, -0.85f } },
    };

    for (const auto& c : cases)
    {
        // A new crusher for each row starts with a held value of 0 and an empty counter, which the
        // leading zeros of the reduction rows rely on.
        VLBitCrusherProcessor crusher (makeSetting (juce::String ("type=\"bit_crusher\" ") + c.attributes));
        crusher.prepareToPlay (44100.0, 64);
        auto buffer = bufferOf (c.input);
        processWhole (crusher, buffer);

        for (int channel = 0; channel < 2; ++channel)
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_NEAR (buffer.getSample (channel, (int) i), c.expected[i], 1.0e-7f)
                    << c.attributes << ", channel " << channel << ", sample " << i;
    }
}

TEST_F (BitCrusherTest, DefaultsOnlyQuantiseToStepsOfTwoToTheMinus23)
{
    VLBitCrusherProcessor crusher (makeSetting ("type=\"bit_crusher\""));
    crusher.prepareToPlay (44100.0, 512);
    // The noise is kept beside the processed copy because the error bound below compares the two
    // sample by sample.
    const auto input = makeNoise (2, 512, 0.9f);
    auto buffer = input;
    processWhole (crusher, buffer);

    // This is q for the default depth of 24 bits. Scaling by a power of two in double is exact, so
    // the whole-number check can use plain equality.
    constexpr double steps = 8388608.0;     // 2^23

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto scaled = (double) buffer.getSample (channel, i) * steps;
            ASSERT_EQ (scaled, std::round (scaled)) << "sample " << i;
            // Rounding to the nearest step moves a sample by at most half a step, here 2^-24.
            ASSERT_LE (std::abs (buffer.getSample (channel, i) - input.getSample (channel, i)), 0.5 / steps) << "sample " << i;
        }
    }
}

TEST_F (BitCrusherTest, AttributesOutsideTheirRangesClamp)
{
    // The rows pin the ranges 0 to 1 for mix, 1 to 24 for bitDepth and 1 to 32 for
    // sampleRateReduction. An infinity goes to the nearer end, while a NaN mix ends at 0.
    const struct
    {
        const char* attributes;
        float mix, bitDepth, reduction;
    } cases[] = {
        { "", 1.0f, 24.0f, 1.0f },
        { "mix=\"2\" bitDepth=\"40\" sampleRateReduction=\"100\"", 1.0f, 24.0f, 32.0f },
        { "mix=\"-0.5\" bitDepth=\"0\" sampleRateReduction=\"0.2\"", 0.0f, 1.0f, 1.0f },
        // Text that is no number reads as 0.
        { "mix=\"loud\" bitDepth=\"many\" sampleRateReduction=\"x\"", 0.0f, 1.0f, 1.0f },
        { "mix=\"nan\" bitDepth=\"inf\" sampleRateReduction=\"-inf\"", 0.0f, 24.0f, 1.0f },
        { "mix=\"0.3\" bitDepth=\"12.5\" sampleRateReduction=\"7.25\"", 0.3f, 12.5f, 7.25f },
    };

    for (const auto& c : cases)
    {
        // There is no prepareToPlay here: the clamped values must already be in place once the
        // constructor returns.
        VLBitCrusherProcessor crusher (makeSetting (juce::String ("type=\"bit_crusher\" ") + c.attributes));
        EXPECT_FLOAT_EQ (crusher.getMix(), c.mix) << c.attributes;

        // Depth and reduction are read per channel, while mix is one value for the whole crusher.
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_FLOAT_EQ (crusher.getBitDepth (channel), c.bitDepth) << c.attributes;
            EXPECT_FLOAT_EQ (crusher.getReduction (channel), c.reduction) << c.attributes;
        }
    }
}

TEST_F (BitCrusherTest, ModulationFoldsFromTheBasesAndClamps)
{
    using namespace VLBindingParameter;
    VLBitCrusherProcessor crusher (makeSetting ("type=\"bit_crusher\" mix=\"0.8\" bitDepth=\"8\" sampleRateReduction=\"2\""));
    crusher.prepareToPlay (44100.0, 128);

    auto modulation = std::make_shared<VLModulationData> (2, 4);
    // The 3, -1 and 0 are the same numbers that are passed to processBlockWithModulation below. In
    // the first slice the depth set to 40 clamps to 24, the reduction becomes 2 + 3.5 = 5.5 and
    // the mix 0.8 · 0.5 = 0.4.
    modulation->addValue (0, makeEffectValue (3, FX_BIT_DEPTH, -1, 0, VLModulationMode::set, 40.0));
    modulation->addValue (0, makeEffectValue (3, FX_SAMPLE_RATE_REDUCTION, -1, 0, VLModulationMode::add, 3.5));
    modulation->addValue (0, makeEffectValue (3, FX_MIX, -1, 0, VLModulationMode::multiply, 0.5));
    // The second slice starts from the bases again.
    modulation->addValue (1, makeEffectValue (3, FX_BIT_DEPTH, -1, 0, VLModulationMode::add, -20.0));
    // From the base 2 this gives 200, which clamps to 32. The depth is what proves the restart: 8
    // - 20 clamps to 1, whereas going on from the first slice's 24 would give 4.
    modulation->addValue (1, makeEffectValue (3, FX_SAMPLE_RATE_REDUCTION, -1, 0, VLModulationMode::multiply, 100.0));
    modulation->addValue (1, makeEffectValue (3, FX_MIX, -1, 0, VLModulationMode::add, 1.0));

    juce::MidiBuffer midi;
    auto buffer = makeNoise (2, 64, 0.5f);
    // A block of 64 samples uses up the first slice only, so the getters afterwards show that
    // slice's values.
    crusher.processBlockWithModulation (buffer, midi, modulation, 3, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (crusher.getBitDepth (0), 24.0f);
    EXPECT_FLOAT_EQ (crusher.getReduction (1), 5.5f);
    EXPECT_FLOAT_EQ (crusher.getMix(), 0.4f);

    // With 128 samples both slices run, and the getters show the second one, the last to be
    // applied.
    juce::AudioBuffer<float> twoSlices (2, 128);
    twoSlices.clear();
    crusher.processBlockWithModulation (twoSlices, midi, modulation, 3, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (crusher.getBitDepth (1), 1.0f);
    EXPECT_FLOAT_EQ (crusher.getReduction (0), 32.0f);
    EXPECT_FLOAT_EQ (crusher.getMix(), 1.0f);
}

// Mix 0 only skips the work when the sampler allows effects to switch off:
// a skipped crusher leaves even a NaN in place, a running one reads it as 0.
TEST_F (BitCrusherTest, MixZeroSkipsTheWorkOnlyWhenEffectsMayRestWhileNotInUse)
{
    for (const auto disableWhenNotInUse : { true, false })
    {
        VLBitCrusherProcessor crusher (makeSetting ("type=\"bit_crusher\" mix=\"0\" bitDepth=\"1\""));
        crusher.setDisableWhenNotInUse (disableWhenNotInUse);
        crusher.prepareToPlay (44100.0, 64);

        // At mix 0 a running crusher puts out the dry signal too, so the ordinary samples look
        // alike in both cases and only the NaN tells them apart.
        auto buffer = bufferOf ({ 0.3f, std::numeric_limits<float>::quiet_NaN(), -0.7f });
        processWhole (crusher, buffer);

        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.3f);
        EXPECT_EQ (std::isnan (buffer.getSample (0, 1)), disableWhenNotInUse);
        EXPECT_FLOAT_EQ (buffer.getSample (1, 2), -0.7f);
    }
}

TEST_F (BitCrusherTest, NonFiniteInputNeverStaysInTheHeldValue)
{
    VLBitCrusherProcessor crusher (makeSetting ("type=\"bit_crusher\" bitDepth=\"4\" sampleRateReduction=\"3\""));
    crusher.prepareToPlay (44100.0, 64);

    // With reduction 3 the values at indices 2, 5 and 8 are the ones taken, so the NaN and the
    // infinity stand exactly where they would enter the hold and be repeated for three samples.
    auto buffer = bufferOf ({ 0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f,
                              std::numeric_limits<float>::infinity(), 0.25f, 0.25f, 0.25f });
    processWhole (crusher, buffer);

    ASSERT_TRUE (allFinite (buffer));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 2), 0.0f) << "NaN taken as silence";
    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 0.0f) << "infinity taken as silence";
    // The next value taken replaces the silence: at 4 bits q is 8, and 0.25 · 8 = 2 is already
    // whole, so it comes out unchanged.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 8), 0.25f);
}

TEST_F (BitCrusherTest, AMonoBufferCrushesItsOneChannel)
{
    VLBitCrusherProcessor crusher (makeSetting ("type=\"bit_crusher\" bitDepth=\"1\""));
    crusher.prepareToPlay (44100.0, 64);
    auto buffer = bufferOf ({ 0.4f, 0.6f, -0.6f }, 1);
    processWhole (crusher, buffer);

    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 1), 1.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 2), -1.0f);
}

// A setting edited on the message thread reaches the crusher at its next slice.
TEST_F (BitCrusherTest, SettingChangesApplyAtTheNextSlice)
{
    auto setting = makeSetting ("type=\"bit_crusher\" bitDepth=\"16\"");
    VLBitCrusherProcessor crusher (setting);
    crusher.prepareToPlay (44100.0, 64);

    // The crusher was built from this same setting object, so the edit needs no further call to
    // reach it.
    setting->node.setProperty (VLIds::bitDepth, 1, nullptr);
    EXPECT_FLOAT_EQ (crusher.getBitDepth (0), 16.0f) << "not before the audio thread runs";

    auto buffer = bufferOf ({ 0.6f });
    processWhole (crusher, buffer);
    EXPECT_FLOAT_EQ (crusher.getBitDepth (0), 1.0f);
    // At depth 1 the 0.6 rounds up to 1.0, while at 16 bits it would stay near 0.6. The new depth
    // must therefore be in use before the block's first sample is crushed.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f);
}
