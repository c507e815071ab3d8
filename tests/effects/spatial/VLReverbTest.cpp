/*
 * Checks the reverb processor against a JUCE reverb and gain stage driven directly with the same
 * settings, then its behaviour at the edges: no wet level, extreme modulation and silence.
 * Settings come from XML-like attribute text, prepareToPlay follows, and audio then runs through
 * in blocks. The exact comparison fixes the signal path, while the later tests watch the held
 * parameters, the output peak and the sleep gate.
 */
#include "VLTimeEffectTestSupport.h"
#include "effects/spatial/VLReverbProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

using namespace vltest;

namespace
{
using ReverbTest = EffectTest;

// The reference chain: reverb first, then a fixed gain, both in place. The buffer is taken by
// value, so the caller's input stays intact for the processor under test.
juce::AudioBuffer<float> directJuceReverb (juce::AudioBuffer<float> buffer, double sampleRate, int blockSize,
                                           float roomSize, float damping, float wetLevel)
{
    juce::Reverb reverb;
    reverb.setParameters (VLReverbProcessor::makeParameters (roomSize, damping, wetLevel));
    reverb.setSampleRate (sampleRate);

    juce::dsp::Gain<float> gain;
    // 10^-0.3 is about 0.501, or -6 dB.
    gain.setGainLinear ((float) std::pow (10.0, -0.3));
    // With no ramp the gain applies in full from the first sample. A fade would break the
    // sample-for-sample match.
    gain.setRampDurationSeconds (0.0);
    gain.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    processInBlocks (buffer, blockSize, [&] (juce::AudioBuffer<float>& block)
    {
        reverb.processStereo (block.getWritePointer (0), block.getWritePointer (1), block.getNumSamples());
        juce::dsp::AudioBlock<float> audio (block);
        gain.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });

    return buffer;
}
} // namespace

TEST_F (ReverbTest, EqualsADirectlyDrivenJuceReverbAndGainSampleForSample)
{
    // The first case leaves out room size and damping, which pins their defaults of 0.7 and 0.3.
    // The second gives the wet level as dryWet, which is accepted in place of wetLevel.
    const struct { const char* node; double sampleRate; float roomSize, damping, wetLevel; } cases[] = {
        { "type=\"reverb\" wetLevel=\"0.3\"", 44100.0, 0.7f, 0.3f, 0.3f },
        { "type=\"reverb\" roomSize=\"0.95\" damping=\"0.1\" dryWet=\"0.8\"", 48000.0, 0.95f, 0.1f, 0.8f },
        // Out of range: held to 0..1, where the reverb cannot blow up.
        { "type=\"reverb\" roomSize=\"5\" damping=\"-2\" wetLevel=\"3\"", 44100.0, 1.0f, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        VLReverbProcessor reverb (makeSetting (c.node));
        EXPECT_EQ (reverb.getRoomSize(), c.roomSize) << c.node;
        EXPECT_EQ (reverb.getDamping(), c.damping) << c.node;
        EXPECT_EQ (reverb.getWetLevel(), c.wetLevel) << c.node;

        reverb.prepareToPlay (c.sampleRate, 512);
        const auto input = makeNoise (2, 30000, 0.5f, 2);
        // Both paths must use the same sample rate and parameters, since the results are compared
        // for exact equality and even a rounding difference would fail.
        const auto expected = directJuceReverb (input, c.sampleRate, 512, c.roomSize, c.damping, c.wetLevel);
        const auto actual = processedInBlocks (reverb, input);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << c.node << ", sample " << i;
    }
}

TEST_F (ReverbTest, WithoutAWetLevelItPassesTheDrySignalOrIsSkipped)
{
    const auto input = makeNoise (2, 4096, 0.5f);

    VLReverbProcessor reverb (makeSetting ("type=\"reverb\""));
    reverb.prepareToPlay (44100.0, 512);
    EXPECT_EQ (reverb.getWetLevel(), 0.0f);

    // Twice the dry path, then -6 dB: about unity.
    const auto output = processedInBlocks (reverb, input);
    // The factor is 2 x 0.5012 = 1.0024, so an input of 0.5 comes out near 0.5012.
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i) * 2.0f * std::pow (10.0f, -0.3f), 1.0e-6f);

    reverb.setDisableWhenNotInUse (true);
    const auto skipped = processedInBlocks (reverb, input);
    // Skipping leaves the samples exactly as they were, without the 1.0024 factor, hence the exact
    // comparison here and the tolerance above.
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (skipped.getSample (1, i), input.getSample (1, i));
}

TEST_F (ReverbTest, ExtremeModulationNeverBlowsTheReverbUp)
{
    using namespace VLBindingParameter;
    VLReverbProcessor reverb (makeSetting ("type=\"reverb\" wetLevel=\"0.5\""));
    reverb.prepareToPlay (44100.0, 512);

    auto modulation = std::make_shared<VLModulationData> (8, 4);
    for (int slice = 0; slice < 8; ++slice)
    {
        // Each slice pushes room size and wet level far above 1 and feeds damping a NaN. The
        // parameters must end at 1, 1 and 0: a NaN that reached the filters would stay in their
        // feedback and spoil all later output.
        modulation->addValue (slice, makeEffectValue (3, FX_REVERB_ROOM_SIZE, -1, 0, 0, 40.0));
        modulation->addValue (slice, makeEffectValue (3, FX_REVERB_WET_LEVEL, -1, 0, 1, 1.0e9));
        modulation->addValue (slice, makeEffectValue (3, FX_REVERB_DAMPING, -1, 0, 0, std::nan ("")));
    }

    auto peak = 0.0f;
    for (int block = 0; block < 400; ++block)
    {
        // Twenty blocks of noise load the reverb, then 380 silent blocks let it ring at the
        // largest room size. Feedback that grew instead of decaying would show up in this stretch.
        auto buffer = block < 20 ? makeNoise (2, 512, 1.0f, block) : makeImpulse (2, 512, 0.0f);
        processModulated (reverb, buffer, modulation);
        ASSERT_TRUE (allFinite (buffer)) << "block " << block;
        peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
    }

    const auto& held = reverb.getReverbParameters();
    EXPECT_EQ (held.roomSize, 1.0f);
    EXPECT_EQ (held.wetLevel, 1.0f);
    EXPECT_EQ (held.damping, 0.0f);
    // A loose bound: it catches runaway growth and says nothing about the normal level.
    EXPECT_LT (peak, 100.0f);
}

TEST_F (ReverbTest, SleepsAfterASecondOfSilenceAndAModulationSliceWakesIt)
{
    using namespace VLBindingParameter;
    VLReverbProcessor reverb (makeSetting ("type=\"reverb\" wetLevel=\"0.4\" roomSize=\"0.2\""));
    reverb.prepareToPlay (44100.0, 512);

    processedInBlocks (reverb, makeNoise (2, 512, 0.5f));
    EXPECT_FALSE (reverb.getGate().isAsleep());

    // The tail dies away, then a second of silence in and out.
    for (int block = 0; block < 400 && ! reverb.getGate().isAsleep(); ++block)
        processedInBlocks (reverb, makeImpulse (2, 512, 0.0f));

    // The loop allows up to 400 blocks of 512 samples, about 4.6 seconds, which leaves room for
    // the tail and the second of silence, itself about 87 blocks.
    ASSERT_TRUE (reverb.getGate().isAsleep());

    auto silence = makeImpulse (2, 64, 0.0f);
    // The buffer is silent and the modulation value is 0, so it is the presence of the slice that
    // wakes the gate, not a sound or a changed setting.
    processModulated (reverb, silence, modulationOf (1, FX_REVERB_WET_LEVEL, 1, 0.0));
    EXPECT_FALSE (reverb.getGate().isAsleep());
}
