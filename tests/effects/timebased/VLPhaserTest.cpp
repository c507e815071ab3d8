/*
 * Checks the phaser effect against a JUCE phaser that is set up by hand with the expected
 * parameters and run over the same noise in the same blocks. The other tests look at how
 * parameters are limited, how modulation moves the applied set while the base set stays, and what
 * happens to buffers larger than the processor was prepared for.
 */
#include "VLTimeEffectTestSupport.h"
#include "effects/timebased/VLPhaserProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"

using namespace vltest;

namespace
{
using PhaserTest = EffectTest;

// The buffer is taken by value, worked on in place and returned, so the caller's input stays as it
// was for the effect to play.
juce::AudioBuffer<float> directJucePhaser (juce::AudioBuffer<float> buffer, double sampleRate, int blockSize,
                                           const VLPhaserProcessor::Parameters& p)
{
    juce::dsp::Phaser<float> phaser;
    phaser.setRate (p.rate);
    phaser.setDepth (p.depth);
    phaser.setCentreFrequency (p.centreFrequency);
    phaser.setFeedback (p.feedback);
    phaser.setMix (p.mix);
    phaser.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    // Set a second time because JUCE maps the centre frequency onto a logarithmic range whose top
    // depends on the sample rate, and the rate is known only after prepare.
    phaser.setCentreFrequency (p.centreFrequency);

    processInBlocks (buffer, blockSize, [&phaser] (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio (block);
        phaser.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });

    return buffer;
}
} // namespace

TEST_F (PhaserTest, EqualsADirectlyDrivenJucePhaserSampleForSample)
{
    // The expected values stand in the order rate, depth, centre frequency, feedback, mix.
    const struct { const char* node; double sampleRate; VLPhaserProcessor::Parameters expected; } cases[] = {
        { "type=\"phaser\"", 44100.0, { 0.2f, 0.2f, 400.0f, 0.7f, 0.8f } },
        { "type=\"phaser\" modRate=\"3\" modDepth=\"0.9\" centerFrequency=\"1500\" feedback=\"0.2\" mix=\"0.5\"", 48000.0,
          { 3.0f, 0.9f, 1500.0f, 0.2f, 0.5f } },
        // Out of range: held to 10 Hz, 0..1 and 22 kHz.
        { "type=\"phaser\" modRate=\"40\" modDepth=\"3\" centerFrequency=\"30000\" feedback=\"2\" mix=\"-3\"", 96000.0,
          { 10.0f, 1.0f, 22000.0f, 1.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        VLPhaserProcessor phaser (makeSetting (c.node));
        // Compared before any audio runs, so a wrongly limited setting is reported apart from a
        // difference in sound.
        EXPECT_TRUE (phaser.getBaseParameters() == c.expected) << c.node;

        phaser.prepareToPlay (c.sampleRate, 256);
        const auto input = makeNoise (2, 20000, 0.7f, 5);
        const auto expected = directJucePhaser (input, c.sampleRate, 256, c.expected);
        const auto actual = processedInBlocks (phaser, input, 256);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << c.node << ", sample " << i;
    }
}

TEST_F (PhaserTest, ModulationIsClampedAndABaseResultIsHandedBack)
{
    using namespace VLBindingParameter;
    VLPhaserProcessor phaser (makeSetting ("type=\"phaser\""));
    phaser.prepareToPlay (44100.0, 128);

    // The member pointer names the field that each row's parameter must move, so one loop can
    // check all five.
    const struct { int parameter; double value; float VLPhaserProcessor::Parameters::* field; float expected; } cases[] = {
        { FX_CENTER_FREQUENCY, 30000.0, &VLPhaserProcessor::Parameters::centreFrequency, 22000.0f },
        { FX_MOD_RATE, -4.0, &VLPhaserProcessor::Parameters::rate, 0.0f },
        { FX_MOD_DEPTH, 0.6, &VLPhaserProcessor::Parameters::depth, 0.6f },
        { FX_FEEDBACK, 7.0, &VLPhaserProcessor::Parameters::feedback, 1.0f },
        { FX_MIX, 0.25, &VLPhaserProcessor::Parameters::mix, 0.25f },
    };

    for (const auto& c : cases)
    {
        auto buffer = makeNoise (2, 128, 0.5f);
        processModulated (phaser, buffer, modulationOf (2, c.parameter, 0, c.value));
        EXPECT_EQ (phaser.getAppliedParameters().*c.field, c.expected) << c.parameter;

        // Mode 2 with 1.0 gives the base value again. Comparing whole sets also shows that no
        // field keeps a value from an earlier row, since the same phaser serves them all.
        processModulated (phaser, buffer, modulationOf (2, c.parameter, 2, 1.0));
        EXPECT_TRUE (phaser.getAppliedParameters() == phaser.getBaseParameters()) << c.parameter;
    }
}

TEST_F (PhaserTest, RangesLargerThanThePreparedBlockOrWithMoreChannelsAreSafe)
{
    VLPhaserProcessor phaser (makeSetting ("type=\"phaser\" mix=\"1\""));
    phaser.prepareToPlay (44100.0, 64);

    // Prepared for 64 samples, the phaser gets 1000 at once, which is 15 full blocks and 40
    // samples more, and four channels.
    auto wide = makeNoise (4, 1000, 0.5f);
    juce::MidiBuffer midi;
    phaser.processBlock (wide, midi);
    EXPECT_TRUE (allFinite (wide));

    // Channels past the prepared two pass untouched.
    const auto untouched = makeNoise (4, 1000, 0.5f);
    // makeNoise gives the same samples for the same arguments, so this second buffer stands for
    // the input before processing. The last channel is the one compared.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (wide.getSample (3, i), untouched.getSample (3, i));
}
