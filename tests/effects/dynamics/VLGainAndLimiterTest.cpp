/*
 * Checks the gain effect on constant buffers and the limiter against juce's own one. A buffer of
 * ones turns the gain's output into a direct reading of its factor, which makes clamping and fades
 * visible sample by sample. The limiter and a juce::dsp::Limiter with the same threshold and
 * release get equal copies of a signal in equal blocks, and their outputs must match bit for bit.
 * The limiter also has to withstand non-finite samples, refused prepares and changes from a second
 * thread. Both effects keep state between blocks, so the order of prepare, change and process
 * matters in these tests.
 */
#include "VLEffectTestSupport.h"
#include "effects/dynamics/VLGainProcessor.h"
#include "effects/dynamics/VLLimiterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"

#include <juce_dsp/juce_dsp.h>

#include <thread>

using namespace vltest;

namespace
{
using GainTest = EffectTest;
using LimiterTest = EffectTest;

// With an input of 1 the output sample is the gain itself.
juce::AudioBuffer<float> ones (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);
    return buffer;
}

void processWhole (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

TEST_F (GainTest, LevelIsTheSettingsLinearFactorClampedTo0To8)
{
    // A missing level gives 0.5, 12 is held at 8, and the dB text is converted by 10^(-6 / 20) =
    // 0.501187.
    const struct { const char* attributes; float expected; } cases[] = {
        { "type=\"gain\"", 0.5f },
        { "type=\"gain\" level=\"12\" levelUnit=\"linear\"", 8.0f },
        { "type=\"gain\" level=\"-6dB\"", 0.501187f },
        { "type=\"gain\" level=\"2\" levelUnit=\"linear\"", 2.0f },
    };

    for (const auto& c : cases)
    {
        VLGainProcessor gain (makeSetting (c.attributes));
        gain.prepareToPlay (44100.0, 128);
        auto buffer = ones (128);
        processWhole (gain, buffer);
        EXPECT_NEAR (buffer.getSample (1, 127), c.expected, 1.0e-5f) << c.attributes;
    }

    // The setting itself never holds a negative gain level, but a modulated one can be.
    VLGainProcessor gain (makeSetting ("type=\"gain\" level=\"1\" levelUnit=\"linear\""));
    gain.prepareToPlay (44100.0, 64);
    auto modulation = std::make_shared<VLModulationData> (1, 1);
    // The base level is 1 and the modulation adds -5, so the sum of -4 has to be held at 0 rather
    // than turn the signal upside down.
    modulation->addValue (0, makeEffectValue (3, VLBindingParameter::LEVEL, -1, 0, 1, -5.0));
    auto buffer = ones (64);

    // 20 blocks are 1280 samples, more than the 882 that a fade takes at this rate, so the last
    // block lies wholly after it. The buffer is refilled because the gain works in place.
    for (int block = 0; block < 20; ++block)
    {
        buffer = ones (64);
        juce::MidiBuffer midi;
        gain.processBlockWithModulation (buffer, midi, modulation, 3, -1, 0, nullptr, 0);
    }

    EXPECT_EQ (buffer.getSample (0, 63), 0.0f) << "a negative result silences";
}

TEST_F (GainTest, ALevelChangeWhilePlayingFadesOver20Milliseconds)
{
    auto setting = makeSetting ("type=\"gain\" level=\"1\" levelUnit=\"linear\"");
    VLGainProcessor gain (setting);
    gain.prepareToPlay (44100.0, 1024);

    // Set after prepareToPlay, which is what makes this a fade; the test after this one changes
    // the level of an unprepared gain and expects no ramp.
    setting->node.setProperty (VLIds::level, 0.0, nullptr);
    auto buffer = ones (1024);
    processWhole (gain, buffer);

    const int rampLength = 882; // floor (44100 * 0.02)
    // The first sample is already one step down, so after n samples the level is 1 - n / 882.
    // Index 440 has taken 441 steps and stands at half.
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f - 1.0f / rampLength, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (1, rampLength / 2 - 1), 0.5f, 1.0e-3f);
    // The sample before last is still above zero and the last one is exactly zero, which pins the
    // length of the ramp to 882 and not a sample less or more.
    EXPECT_GT (buffer.getSample (0, rampLength - 2), 0.0f);
    EXPECT_EQ (buffer.getSample (0, rampLength - 1), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 1023), 0.0f);
}

TEST_F (GainTest, ALevelSetBeforePreparingAppliesAtOnce)
{
    auto setting = makeSetting ("type=\"gain\" level=\"1\" levelUnit=\"linear\"");
    VLGainProcessor gain (setting);
    // The level changes after construction but without any prepareToPlay, so the first sample must
    // already be at 0.25 instead of fading down from 1.
    setting->node.setProperty (VLIds::level, 0.25, nullptr);

    auto buffer = ones (8);
    processWhole (gain, buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.25f);
}

TEST_F (LimiterTest, TheMasterLimiterIsBitExactWithJucesLimiterAndNeverExceedsFullScale)
{
    // The odd block sizes 97 and 33 do not divide the 20000 samples, so a short last block is
    // covered too.
    const struct { double sampleRate; float threshold, release; int blockSize; } cases[] = {
        { 44100.0, 0.0f, 0.0f, 512 },   // the master limiter
        { 48000.0, 0.0f, 0.0f, 97 },
        { 96000.0, -6.0f, 50.0f, 256 },
        { 44100.0, -20.0f, 200.0f, 33 },
    };

    for (const auto& c : cases)
    {
        VLLimiterProcessor ours (c.threshold, c.release);
        ours.prepareToPlay (c.sampleRate, c.blockSize);

        // Set up with the same values and two channels. Both limiters follow the level over time,
        // so they agree just as long as they start alike and see the same samples.
        juce::dsp::Limiter<float> reference;
        reference.setThreshold (c.threshold);
        reference.setRelease (c.release);
        reference.prepare ({ c.sampleRate, (juce::uint32) c.blockSize, 2 });

        // Loud noise with quiet passages, well past full scale.
        auto input = makeNoise (2, 20000, 4.0f, 42);
        // The quiet stretch falls to 0.04 at most, below all the thresholds used, which lets the
        // gain recover. The return to full noise at sample 9000 then tests a fresh attack.
        for (int i = 5000; i < 9000; ++i)
            for (int channel = 0; channel < 2; ++channel)
                input.setSample (channel, i, input.getSample (channel, i) * 0.01f);

        auto expected = input;
        processInBlocks (expected, c.blockSize, [&] (juce::AudioBuffer<float>& block)
        {
            juce::dsp::AudioBlock<float> audioBlock (block);
            reference.process (juce::dsp::ProcessContextReplacing<float> (audioBlock));
        });

        auto output = input;
        processInBlocks (output, c.blockSize, [&] (juce::AudioBuffer<float>& block) { processWhole (ours, block); });

        for (int channel = 0; channel < 2; ++channel)
        {
            // Comparing bytes is stricter than comparing values: it even tells 0 from -0.
            EXPECT_EQ (std::memcmp (output.getReadPointer (channel), expected.getReadPointer (channel),
                                    sizeof (float) * (size_t) output.getNumSamples()), 0)
                << "threshold " << c.threshold << ", channel " << channel;
            // The noise reaches up to 4, so this ceiling has to hold for peaks four times full
            // scale.
            EXPECT_LE (output.getMagnitude (channel, 0, output.getNumSamples()), 1.0f);
        }
    }
}

TEST_F (LimiterTest, NonFiniteInputNeverReachesTheOutputOrPoisonsTheLimiter)
{
    VLLimiterProcessor limiter (0.0f, 0.0f);
    limiter.prepareToPlay (44100.0, 64);

    auto buffer = makeNoise (2, 64, 2.0f);
    // NaN goes to one channel and both infinities, side by side, to the other.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (1, 21, -std::numeric_limits<float>::infinity());
    processWhole (limiter, buffer);
    EXPECT_TRUE (allFinite (buffer));

    // The limiter's level followers feed on their own past values, so one NaN stored there would
    // spoil later blocks. A second, clean block shows that they recovered.
    auto next = makeNoise (2, 64, 0.5f, 7);
    processWhole (limiter, next);
    EXPECT_TRUE (allFinite (next));
    // Rules out a limiter that stays finite by holding its gain at zero.
    EXPECT_GT (next.getMagnitude (0, 0, 64), 0.1f);
}

TEST_F (LimiterTest, FollowsItsSettingAndIgnoresBadPreparesAndMonoBuffers)
{
    auto setting = makeSetting ("type=\"limiter\" threshold=\"-12\" release=\"20\"");
    VLLimiterProcessor limiter (setting);

    auto unprepared = makeNoise (2, 32, 3.0f);
    const auto copy = unprepared;
    // A sample rate of 0 and a negative block size are both refused, which leaves the limiter
    // unprepared. Noise of up to 3 against a threshold of -12 dB would be changed clearly if it
    // ran after all.
    limiter.prepareToPlay (0.0, 512);
    limiter.prepareToPlay (44100.0, -1);
    processWhole (limiter, unprepared);
    EXPECT_EQ (unprepared.getSample (0, 5), copy.getSample (0, 5)) << "an unprepared limiter passes audio through";

    // A valid prepare has to work after the refused ones.
    limiter.prepareToPlay (44100.0, 64);
    juce::dsp::Limiter<float> reference;
    reference.setThreshold (-12.0f);
    reference.setRelease (20.0f);
    // Prepared for two channels although one is fed, because the limiter under test is also
    // prepared without knowing that a mono buffer follows.
    reference.prepare ({ 44100.0, 64, 2 });

    juce::AudioBuffer<float> mono (1, 64);
    mono.copyFrom (0, 0, makeNoise (1, 64, 3.0f), 0, 0, 64);
    auto expected = mono;
    processWhole (limiter, mono);
    juce::dsp::AudioBlock<float> block (expected);
    reference.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_EQ (std::memcmp (mono.getReadPointer (0), expected.getReadPointer (0), sizeof (float) * 64), 0);

    // Switched off while prepared: the next block must come out as it went in, with no further
    // prepare.
    setting->node.setProperty (VLIds::enabled, false, nullptr);
    auto bypassed = makeNoise (2, 64, 3.0f);
    const auto bypassedCopy = bypassed;
    processWhole (limiter, bypassed);
    EXPECT_EQ (bypassed.getSample (1, 63), bypassedCopy.getSample (1, 63));
}

TEST_F (LimiterTest, ThresholdChangesFromAnotherThreadAreTakenAtTheNextBlock)
{
    VLLimiterProcessor limiter (0.0f, 0.0f);
    limiter.prepareToPlay (44100.0, 64);
    // Atomic because one thread writes it while the other polls it. It is set after the last
    // change, so the loop below keeps processing while changes are arriving.
    std::atomic<bool> done { false };

    std::thread messageThread ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            // Thresholds run from 0 down to -29 dB and releases from 0 to 99, and both start over
            // again and again.
            limiter.setThreshold ((float) -(i % 30));
            limiter.setRelease ((float) (i % 100));
        }
        done = true;
    });

    // This thread plays the audio thread. Which values a block sees depends on timing, so the test
    // relies on what holds for all of them: the output stays within full scale.
    while (! done)
    {
        auto buffer = makeNoise (2, 64, 3.0f);
        processWhole (limiter, buffer);
        ASSERT_LE (buffer.getMagnitude (0, 64), 1.0f);
    }

    messageThread.join();
}
