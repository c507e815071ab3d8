/*
 * Checks the stereo simulator through properties of its output rather than stored audio. The same
 * signal goes into both channels, and the sum and difference of the outputs must equal simple
 * combinations of the input and its delayed copies, which settles both channels at once. Other
 * tests cover the cases where audio passes unchanged, the limits of the moving read position, and
 * how settings and modulation combine. The delay is given in seconds as an attribute, but handled
 * in milliseconds inside the processor and counted in samples in the history.
 */
#include "VLTimeEffectTestSupport.h"
#include "effects/spatial/VLStereoSimulatorProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

using namespace vltest;

namespace
{
using StereoSimulatorTest = EffectTest;
constexpr double rate = 48000.0;

// Reads before the start give 0, matching a history that is silent at first.
float sampleAt (const juce::AudioBuffer<float>& buffer, int channel, int index)
{
    return index >= 0 ? buffer.getSample (channel, index) : 0.0f;
}
} // namespace

// Lauridsen: right − left is the input, right + left the input d samples back.
// Schroeder: the sum is the input h back, the difference the mean of the input
// and the input 3h back. adt with no depth: the sum is the input, the
// difference the input d back times the width.
TEST_F (StereoSimulatorTest, EachAlgorithmsSumAndDifferenceIdentitiesHold)
{
    // Delays are seconds times 48000: 0.01 gives 480 and 0.002 gives 96. A Lauridsen delay of 0
    // becomes one sample. The Schroeder delay of 10 seconds is held to (256 + 48000) / 2 - 1 =
    // 24127. Algorithm names match in any letter case, and a number such as "2" selects by index.
    const struct { const char* node; int algorithm, delay; } cases[] = {
        { "type=\"stereo_simulator\" algorithm=\"lauridsen\" delayTime=\"0.01\"", 0, 480 },
        { "type=\"stereo_simulator\" algorithm=\"LAURIDSEN\" delayTime=\"0\"", 0, 1 },
        { "type=\"stereo_simulator\" algorithm=\"Schroeder\" delayTime=\"0.002\"", 1, 96 },
        { "type=\"stereo_simulator\" algorithm=\"schroeder\" delayTime=\"10\"", 1, (256 + 48000) / 2 - 1 },
        { "type=\"stereo_simulator\" algorithm=\"adt\" delayTime=\"0.005\" modDepth=\"0\" width=\"0.8\"", 2, 240 },
        { "type=\"stereo_simulator\" algorithm=\"2\" delayTime=\"0.001\" modDepth=\"0\" width=\"1\"", 2, 48 },
    };

    for (const auto& c : cases)
    {
        VLStereoSimulatorProcessor simulator (makeSetting (c.node));
        ASSERT_EQ (simulator.getAlgorithm(), c.algorithm) << c.node;
        simulator.prepareToPlay (rate, 256);

        // 64000 samples, longer than the one-second history, so its reuse is covered too. For the
        // capped Schroeder case 3h is 72381, past the end of the input, so that term stays 0
        // throughout.
        auto input = makeNoise (2, 4 * 48000 / 3, 0.5f);
        // Both channels must carry the same signal, because the identities are written for a
        // single input x.
        input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
        const auto output = processedInBlocks (simulator, input, 256);
        const auto width = simulator.getWidth();

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto left = output.getSample (0, i), right = output.getSample (1, i);
            const auto x = input.getSample (0, i);
            const auto d = c.delay;

            switch (c.algorithm)
            {
                case 0:
                    // Solved for the channels, left is (delayed - x) / 2 and right is (delayed +
                    // x) / 2, so adding the two cancels the direct sound.
                    ASSERT_NEAR (right - left, x, 1.0e-6f) << c.node << ", sample " << i;
                    ASSERT_NEAR (right + left, sampleAt (input, 0, i - d), 1.0e-6f) << c.node << ", sample " << i;
                    break;
                case 1:
                    ASSERT_NEAR (right + left, sampleAt (input, 0, i - d), 1.0e-6f) << c.node << ", sample " << i;
                    ASSERT_NEAR (right - left, (x + sampleAt (input, 0, i - 3 * d)) / 2.0f, 1.0e-6f) << c.node << ", sample " << i;
                    break;
                default:
                    // The width only enters the difference. Mixing the output down to mono
                    // therefore gives back the input, whatever the width.
                    ASSERT_NEAR (left + right, x, 1.0e-6f) << c.node << ", sample " << i;
                    ASSERT_NEAR (left - right, sampleAt (input, 0, i - d) * width, 1.0e-6f) << c.node << ", sample " << i;
                    break;
            }
        }
    }
}

TEST_F (StereoSimulatorTest, MonoBuffersAndUnknownAlgorithmsAreLeftUntouched)
{
    // 7 and -1 lie outside the algorithm indices 0 to 2. Unlike the other settings, the index is
    // not pulled to the nearest valid value; the audio passes through exactly.
    const struct { const char* node; int channels; } cases[] = {
        { "type=\"stereo_simulator\"", 1 },
        { "type=\"stereo_simulator\" algorithm=\"7\"", 2 },
        { "type=\"stereo_simulator\" algorithm=\"-1\"", 2 },
    };

    for (const auto& c : cases)
    {
        VLStereoSimulatorProcessor simulator (makeSetting (c.node));
        simulator.prepareToPlay (rate, 256);
        const auto input = makeNoise (c.channels, 1024, 0.5f);
        const auto output = processedInBlocks (simulator, input, 256);

        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << c.node;
    }
}

TEST_F (StereoSimulatorTest, TheAdtReadPositionSwingsAroundTheDelayAndStaysInsideTheHistory)
{
    constexpr auto halfPi = juce::MathConstants<double>::halfPi;
    // The history holds one block plus one second, 48256 samples, so the furthest valid offset is
    // 48255.
    const auto length = 256 + (int) rate;

    // delayTime 0.005 and modDepth 0.3: between 3.5 and 6.5 ms behind.
    EXPECT_NEAR (VLStereoSimulatorProcessor::adtReadOffset (halfPi, 0.3f, 5.0f, rate, length), 0.0065 * rate, 1.0e-3);
    // The offset is the delay times (1 + depth x sin(phase)). The sine is -1 here, so 5 x 0.7 =
    // 3.5 ms or 168 samples; at the opposite peak it is 6.5 ms or 312.
    EXPECT_NEAR (VLStereoSimulatorProcessor::adtReadOffset (3.0 * halfPi, 0.3f, 5.0f, rate, length), 0.0035 * rate, 1.0e-3);

    // In the first row 900 ms x (1 + 5) is 5.4 seconds, or 259200 samples, and is cut to 48255. In
    // the second, 1 - 5 makes the offset negative, which would mean reading ahead of the write, so
    // it becomes 0. A NaN depth also ends at 0.
    const struct { double phase; float depth, ms; double expected; } extremes[] = {
        { halfPi, 5.0f, 900.0f, length - 1.0 },        // deeper than the history
        { 3.0 * halfPi, 5.0f, 900.0f, 0.0 },            // a negative swing reads no later than the write
        { halfPi, 0.3f, -20.0f, 0.0 },                  // a negative delay acts as 0
        { 0.0, 0.0f, 1.0e30f, length - 1.0 },
        { 0.0, std::nanf (""), 5.0f, 0.0 },
    };

    for (const auto& e : extremes)
        EXPECT_EQ (VLStereoSimulatorProcessor::adtReadOffset (e.phase, e.depth, e.ms, rate, length), e.expected)
            << e.depth << ", " << e.ms;

    // Played, with the delay and depth modulated far outside: ASan watches the reads.
    using namespace VLBindingParameter;
    VLStereoSimulatorProcessor simulator (makeSetting ("type=\"stereo_simulator\" modDepth=\"4\" delayTime=\"3\" modRate=\"30\""));
    simulator.prepareToPlay (rate, 256);

    auto modulation = std::make_shared<VLModulationData> (4, 4);
    for (int slice = 0; slice < 4; ++slice)
    {
        // Alternating signs throw the targets from one extreme to the other between slices, so the
        // ramps cross the whole range and not just one end.
        modulation->addValue (slice, makeEffectValue (3, FX_DELAY_TIME, -1, 0, 0, slice % 2 == 0 ? 1.0e7 : -1.0e7));
        modulation->addValue (slice, makeEffectValue (3, FX_MOD_DEPTH, -1, 0, 0, slice % 2 == 0 ? 50.0 : -50.0));
    }

    // 200 blocks of 256 are 51200 samples, more than the history holds, so reads near the wrap
    // point are exercised as well.
    for (int block = 0; block < 200; ++block)
    {
        auto buffer = makeNoise (2, 256, 0.5f, block);
        processModulated (simulator, buffer, modulation);
        ASSERT_TRUE (allFinite (buffer));
        // Each output is half of the input plus or minus the delayed input times a width of at
        // most 1, so it cannot exceed the input's own peak. A larger value means a read of
        // something other than past input.
        ASSERT_LE (buffer.getMagnitude (0, 256), 1.0f);
    }
}

TEST_F (StereoSimulatorTest, SettingsAndModulationMoveTheRampsAndWidth)
{
    using namespace VLBindingParameter;
    // With no attributes set, these are the defaults, including adt as the algorithm. The 5 ms
    // base corresponds to a delayTime of 0.005.
    VLStereoSimulatorProcessor simulator (makeSetting ("type=\"stereo_simulator\""));
    EXPECT_EQ (simulator.getAlgorithm(), VLStereoSimulatorProcessor::adt);
    EXPECT_FLOAT_EQ (simulator.getDelayMsBase(), 5.0f);
    EXPECT_FLOAT_EQ (simulator.getWidth(), 0.5f);
    EXPECT_FLOAT_EQ (simulator.getModRateBase(), 0.5f);
    EXPECT_FLOAT_EQ (simulator.getModDepthBase(), 0.3f);

    simulator.prepareToPlay (rate, 256);
    EXPECT_EQ (simulator.getHistoryLength(), 256 + 48000);

    auto buffer = makeNoise (2, 128, 0.5f);
    processModulated (simulator, buffer, modulationOf (2, FX_WIDTH, 0, 3.0));
    // The modulated width is held at 1, the top of its range.
    EXPECT_EQ (simulator.getWidth(), 1.0f);

    processModulated (simulator, buffer, modulationOf (2, FX_DELAY_TIME, 1, 2.0));
    // The modulation adds to the base: 5 + 2 = 7 ms. If the value were taken in seconds like the
    // attribute, it would be 2005 ms.
    EXPECT_FLOAT_EQ (simulator.getDelayMsTarget(), 7.0f); // milliseconds here
}
