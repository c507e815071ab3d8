/*
 * Checks the chorus effect against STK choruses driven by hand, mainly by exact sample comparison.
 * The reference comes from directStkChorus, the effect plays the same input in blocks, and
 * expectSameSamples compares the two. STK's sample rate is one value for the whole process, so the
 * reference sets it under the guard's lock, and one test changes it between blocks on purpose.
 * Another test listens for what a prepare leaves in the delay lines.
 */
#include "VLTimeEffectTestSupport.h"
#include "effects/timebased/VLChorusProcessor.h"
#include "effects/timebased/VLStkGuard.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <stk/Chorus.h>

#include <vector>

using namespace vltest;

namespace
{
using ChorusTest = EffectTest;

// What STK's own chorus, built and driven by hand at the rate, makes of the
// input: channel k takes output k of a chorus of its own. The parameters are
// floats, as effect settings hold them.
juce::AudioBuffer<float> directStkChorus (const juce::AudioBuffer<float>& input, double sampleRate,
                                          float mix, float depth, float rate)
{
    auto output = input;
    const std::scoped_lock lock (VLStkGuard::getLock());
    // Set before a chorus is built, because STK uses the rate of that moment to turn a modulation
    // frequency into an oscillator step, and an earlier test may have left another rate in force.
    // The lock stays held until both channels have run.
    stk::Stk::setSampleRate (sampleRate);

    for (int channel = 0; channel < 2; ++channel)
    {
        // 20 ms in samples: 882 at 44.1 kHz, 1920 at 96 kHz. A new chorus for each channel starts
        // with an empty line.
        stk::Chorus chorus (0.02 * sampleRate);
        chorus.setModDepth (depth);
        chorus.setModFrequency (rate);
        chorus.setEffectMix (mix);

        for (int i = 0; i < output.getNumSamples(); ++i)
            output.setSample (channel, i, (float) chorus.tick (output.getSample (channel, i), (unsigned int) channel));
    }

    return output;
}

// The assertion leaves this helper at the first difference, so a wrong signal gives one message
// and the calling test goes on. The loops follow the size of expected, so actual must be at least
// as large.
void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, const char* what)
{
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                << what << ", channel " << channel << ", sample " << i;
}
} // namespace

TEST_F (ChorusTest, ANodeWithoutAttributesTakesTheDefaults)
{
    VLChorusProcessor chorus (makeSetting ("type=\"chorus\""));

    EXPECT_FLOAT_EQ (chorus.getMix(), 0.5f);
    EXPECT_FLOAT_EQ (chorus.getModDepth(), 0.2f);
    EXPECT_FLOAT_EQ (chorus.getModRate(), 0.2f);
    EXPECT_EQ (VLChorusProcessor::baseDelaySeconds, 0.02);
    EXPECT_EQ (chorus.getBuiltSampleRate(), 44100.0);
}

TEST_F (ChorusTest, EqualsDirectlyDrivenStkChorusesSampleForSample)
{
    // The last row is out of range on purpose: mix 2 is held to 1, depth -2 to 0 and rate 50 to
    // 10.
    const struct { const char* node; double sampleRate; float mix, depth, rate; } cases[] = {
        { "type=\"chorus\"", 44100.0, 0.5f, 0.2f, 0.2f },
        { "type=\"chorus\" mix=\"0.8\" modDepth=\"0.9\" modRate=\"4.5\"", 48000.0, 0.8f, 0.9f, 4.5f },
        { "type=\"chorus\" mix=\"2\" modDepth=\"-2\" modRate=\"50\"", 96000.0, 1.0f, 0.0f, 10.0f },
    };

    for (const auto& c : cases)
    {
        const auto input = makeNoise (2, 30000, 0.8f, 7);
        const auto expected = directStkChorus (input, c.sampleRate, c.mix, c.depth, c.rate);

        VLChorusProcessor chorus (makeSetting (c.node));
        chorus.prepareToPlay (c.sampleRate, 256);
        expectSameSamples (processedInBlocks (chorus, input, 256), expected, c.node);
    }
}

TEST_F (ChorusTest, AChorusKeepsItsOwnRateWhenSTKsProcessWideRateChanges)
{
    const auto input = makeNoise (2, 20000, 0.5f, 3);
    const auto expected = directStkChorus (input, 44100.0, 0.5f, 0.9f, 3.0f);

    VLChorusProcessor chorus (makeSetting ("type=\"chorus\" modDepth=\"0.9\" modRate=\"3\""));
    chorus.prepareToPlay (44100.0, 512);

    // Another chain at another rate, and a plain rate change, while this one plays.
    auto output = input;
    processInBlocks (output, 512, [&] (juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        chorus.processBlock (block, midi);
        VLChorusProcessor other (makeSetting ("type=\"chorus\""));
        other.prepareToPlay (96000.0, 512);
        // The next block of the playing chorus therefore starts with the process-wide rate at half
        // its own. If it followed that rate, its modulation would drift away from the reference.
        VLStkGuard::setSampleRate (22050.0);
    });

    expectSameSamples (output, expected, "after rate changes elsewhere");
}

TEST_F (ChorusTest, PreparingAtTheSameRateKeepsTheDelayLinesAndANewRateRebuildsThem)
{
    VLChorusProcessor chorus (makeSetting ("type=\"chorus\" mix=\"1\""));
    chorus.prepareToPlay (48000.0, 512);

    // An impulse, then silence after a prepare: what comes out is its echo.
    auto tailAfterPrepare = [&chorus] (double sampleRate)
    {
        // The 20 ms base delay is 960 samples at 48 kHz and only 64 are played, so the impulse is
        // still inside the line when prepareToPlay is called. With mix 1 the dry impulse is not
        // heard.
        auto impulse = makeImpulse (2, 64, 1.0f);
        processedInBlocks (chorus, impulse);
        chorus.prepareToPlay (sampleRate, 1024);
        return processedInBlocks (chorus, makeImpulse (2, 4096, 0.0f)).getMagnitude (0, 4096);
    };

    EXPECT_GT (tailAfterPrepare (48000.0), 0.1f);
    EXPECT_EQ (chorus.getBuiltSampleRate(), 48000.0);

    // Exactly zero, since the new impulse was played into the 48 kHz choruses and the rebuilt ones
    // start empty.
    EXPECT_EQ (tailAfterPrepare (44100.0), 0.0f);
    EXPECT_EQ (chorus.getBuiltSampleRate(), 44100.0);
    EXPECT_EQ (chorus.getChorus (0)->getSampleRate(), 44100.0);
    EXPECT_EQ (chorus.getChorus (1)->getSampleRate(), 44100.0);
}

TEST_F (ChorusTest, ModulatedMixMovesBothChorusesAndReturnsToTheBase)
{
    using namespace VLBindingParameter;
    VLChorusProcessor chorus (makeSetting ("type=\"chorus\" mix=\"0.6\""));
    chorus.prepareToPlay (44100.0, 256);

    // Set to 0: the chorus passes its input exactly.
    const auto input = makeNoise (2, 256, 0.5f);
    auto buffer = input;
    processModulated (chorus, buffer, modulationOf (4, FX_MIX, 0, 0.0));
    expectSameSamples (buffer, input, "mix modulated to 0");

    // A slice whose result is the base again hands the base back: the next
    // block sounds as an unmodulated chorus fed the same input would.
    const auto next = makeNoise (2, 256, 0.5f, 9);
    // The reference plays both blocks in one run at the base mix, so its lines and modulators
    // stand where the effect's do when the second block begins. Only samples 256 to 511 are
    // compared.
    juce::AudioBuffer<float> both (2, 512);
    for (int channel = 0; channel < 2; ++channel)
    {
        both.copyFrom (channel, 0, input, channel, 0, 256);
        both.copyFrom (channel, 256, next, channel, 0, 256);
    }
    const auto direct = directStkChorus (both, 44100.0, 0.6f, 0.2f, 0.2f);
    juce::AudioBuffer<float> expected (2, 256);
    for (int channel = 0; channel < 2; ++channel)
        expected.copyFrom (channel, 0, direct, channel, 256, 256);

    buffer = next;
    processModulated (chorus, buffer, modulationOf (4, FX_MIX, 2, 1.0));
    expectSameSamples (buffer, expected, "mix back at its base");
}
