/*
 * Checks the stereo delay by sending impulses and noise through it and by reading back its times
 * in seconds and samples. The first tests work with fixed times: where echoes fall, how loud they
 * are, and how times and feedback are limited. The later ones attach a tempo manager, directly or
 * through an effects chain, so that the delay time follows the tempo or is overridden by
 * modulation. The last test counts allocations while an already prepared delay is prepared again.
 */
#include "VLTimeEffectTestSupport.h"
#include "effects/framework/VLEffectsChain.h"
#include "effects/timebased/VLDelayProcessor.h"
#include "signal/modulation/VLTempoManager.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "support/VLAllocationCounter.h"

#include <cmath>

using namespace vltest;

namespace
{
using DelayTest = EffectTest;
constexpr double rate = 44100.0;
} // namespace

TEST_F (DelayTest, DefaultsSetTheChannelsApartByTheStereoOffset)
{
    VLDelayProcessor delay (nullptr, makeSetting ("type=\"delay\""));
    delay.prepareToPlay (rate, 512);

    // Half the offset is taken from the left time and added to the right one, so a negative offset
    // makes the left channel later. The defaults act as 0.5 s with an offset of -0.02: 0.5 + 0.01
    // = 0.51 and 0.5 - 0.01 = 0.49, which is 22491 and 21609 samples at 44.1 kHz.
    EXPECT_FLOAT_EQ (delay.getLeftSeconds(), 0.51f);
    EXPECT_FLOAT_EQ (delay.getRightSeconds(), 0.49f);
    EXPECT_FLOAT_EQ (delay.getWet(), 0.5f);
    EXPECT_FLOAT_EQ (delay.getFeedback(), 0.5f);
    EXPECT_FLOAT_EQ (delay.getChannelDelaySamples (0), 22491.0f);
    EXPECT_FLOAT_EQ (delay.getChannelDelaySamples (1), 21609.0f);
}

// Echo k of an impulse of height a comes k·d samples later at e_k·wet, where
// e_1 = tanh (a) and e_k = tanh (feedback·e_(k-1)): the line holds the
// saturated sum of input and fed-back echo.
TEST_F (DelayTest, EchoesFallWhereAndHowLoudTheFeedbackFormulaSays)
{
    // In the first row the impulse of 1 enters the line as tanh (1), about 0.762, and is heard at
    // sample 4410. It is fed back at half level, so the second echo at 8820 is tanh (0.381), about
    // 0.363.
    const struct { const char* node; double left, right; float impulse, feedback, wet; } cases[] = {
        { "type=\"delay\" delayTime=\"0.1\" stereoOffset=\"0\" feedback=\"0.5\" wetLevel=\"1\"", 0.1, 0.1, 1.0f, 0.5f, 1.0f },
        { "type=\"delay\" delayTime=\"0.05\" stereoOffset=\"0.02\" feedback=\"0.9\" wetLevel=\"0.3\"", 0.04, 0.06, 0.25f, 0.9f, 0.3f },
        { "type=\"delay\" delayTime=\"0.02\" stereoOffset=\"-0.02\" feedback=\"1\" wetLevel=\"0.7\"", 0.03, 0.01, 2.0f, 1.0f, 0.7f },
    };

    for (const auto& c : cases)
    {
        VLDelayProcessor delay (nullptr, makeSetting (c.node));
        delay.prepareToPlay (rate, 512);
        const auto output = processedInBlocks (delay, makeImpulse (2, 30000, c.impulse), 512);

        for (int channel = 0; channel < 2; ++channel)
        {
            // The times in the table are whole numbers of samples at this rate, such as 0.04 s =
            // 1764, and rounding only removes floating-point error. An echo thus falls on a single
            // sample, which is why its neighbours can be compared with exact zero.
            const auto spacing = (int) std::lround ((channel == 0 ? c.left : c.right) * rate);
            auto echo = std::tanh (c.impulse);

            // The wet signal is added to the dry one and does not replace it, so the impulse keeps
            // its full height even at wetLevel 1.
            EXPECT_FLOAT_EQ (output.getSample (channel, 0), c.impulse) << c.node;

            // Echo 0 is the dry impulse checked above. The highest position reached is 29988,
            // which leaves room in the buffer for the check one sample after the echo.
            for (int k = 1; k * spacing < output.getNumSamples(); ++k)
            {
                EXPECT_NEAR (output.getSample (channel, k * spacing), echo * c.wet, 1.0e-6) << c.node << ", echo " << k;
                EXPECT_EQ (output.getSample (channel, k * spacing - 1), 0.0f) << c.node << ", before echo " << k;
                EXPECT_EQ (output.getSample (channel, k * spacing + 1), 0.0f) << c.node << ", after echo " << k;
                echo = std::tanh (c.feedback * echo);
            }
        }
    }
}

TEST_F (DelayTest, TimesOutsideTheLineAreHeldTo10SecondsAndOneMillisecond)
{
    // Each channel is limited after the offset has been applied. In the third row the left time is
    // 9.99 + 0.49 = 10.48 and is held to 10, while the right one is 9.99 - 0.49 = 9.5 and stays.
    const struct { const char* node; float left, right; } cases[] = {
        { "type=\"delay\" delayTime=\"20\" stereoOffset=\"0\"", 10.0f, 10.0f },
        { "type=\"delay\" delayTime=\"0\" stereoOffset=\"0\"", 0.001f, 0.001f },
        { "type=\"delay\" delayTime=\"9.99\" stereoOffset=\"-0.98\"", 10.0f, 9.5f },
        { "type=\"delay\" delayTime=\"-3\"", 0.001f, 0.001f },
    };

    for (const auto& c : cases)
    {
        VLDelayProcessor delay (nullptr, makeSetting (c.node));
        delay.prepareToPlay (rate, 512);
        EXPECT_FLOAT_EQ (delay.getLeftSeconds(), c.left) << c.node;
        EXPECT_FLOAT_EQ (delay.getRightSeconds(), c.right) << c.node;
    }

    // Ten seconds is the longest echo the line gives back.
    VLDelayProcessor longest (nullptr, makeSetting ("type=\"delay\" delayTime=\"20\" stereoOffset=\"0\" wetLevel=\"1\""));
    // The low rate keeps the buffer short: ten seconds are 80000 samples, and 80010 just cover the
    // first echo.
    longest.prepareToPlay (8000.0, 512);
    const auto output = processedInBlocks (longest, makeImpulse (2, 80010, 0.5f));
    EXPECT_FLOAT_EQ (output.getSample (0, 80000), std::tanh (0.5f));
    EXPECT_FLOAT_EQ (output.getSample (1, 80000), std::tanh (0.5f));
}

TEST_F (DelayTest, FullFeedbackSaturatesInsteadOfGrowing)
{
    VLDelayProcessor delay (nullptr, makeSetting ("type=\"delay\" delayTime=\"0.003\" stereoOffset=\"0\" feedback=\"1\" wetLevel=\"1\""));
    delay.prepareToPlay (rate, 512);

    // Five seconds are more than 1600 trips round a 3 ms line, enough for any growth to show.
    auto buffer = makeNoise (2, (int) rate * 5, 1.0f);
    buffer = processedInBlocks (delay, buffer);
    EXPECT_TRUE (allFinite (buffer));
    // What leaves the line is a tanh and so at most 1. Added to dry noise of at most 1, it cannot
    // pass 2.
    EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 2.0f);
}

TEST_F (DelayTest, MusicalTimeFollowsTheTempoAndGlidesOver200Milliseconds)
{
    VLTempoManager tempo;
    tempo.setSampleRate (rate);
    // Set before the delay is prepared, so that it starts settled at one beat of 0.5 s, or 22050
    // samples.
    tempo.setBpm (120.0f);

    // Division 13 is one beat.
    VLDelayProcessor delay (&tempo, makeSetting ("type=\"delay\" delayTimeFormat=\"musical_time\" delayTime=\"13\" stereoOffset=\"0\""));
    // The glide lasts 8820 samples, which is 20 blocks of 441, so ten blocks end exactly at its
    // middle and twenty at its end.
    delay.prepareToPlay (rate, 441);
    EXPECT_TRUE (delay.isMusicalTime());
    EXPECT_FLOAT_EQ (delay.getDelayTime(), 0.5f);
    EXPECT_FLOAT_EQ (delay.getChannelDelaySamples (0), 22050.0f);

    tempo.setBpm (60.0f);
    const auto rampSamples = (int) std::floor (rate * 0.2);

    // Halfway through the glide, then at its end.
    for (int done = 0; done < rampSamples / 2; done += 441)
    {
        auto block = makeNoise (2, 441, 0.1f);
        juce::MidiBuffer midi;
        delay.processBlock (block, midi);
    }

    // The nominal time and the target change at once; only the point where the line is read
    // glides.
    EXPECT_FLOAT_EQ (delay.getDelayTime(), 1.0f);
    EXPECT_FLOAT_EQ (delay.getChannelTargetSamples (0), 44100.0f);
    // Halfway from 22050 to 44100 samples is 33075. The tolerance of one sample covers rounding in
    // the ramp.
    EXPECT_NEAR (delay.getChannelDelaySamples (0), 22050.0f + 22050.0f * 4410.0f / (float) rampSamples, 1.0f);

    for (int done = rampSamples / 2; done < rampSamples; done += 441)
    {
        auto block = makeNoise (2, 441, 0.1f);
        juce::MidiBuffer midi;
        delay.processBlock (block, midi);
    }

    EXPECT_FLOAT_EQ (delay.getChannelDelaySamples (0), 44100.0f);
    EXPECT_FLOAT_EQ (delay.getChannelDelaySamples (1), 44100.0f);
}

TEST_F (DelayTest, AChainGivesItsDelaysTheTempoManager)
{
    VLTempoManager tempo;
    tempo.setSampleRate (48000.0);
    tempo.setBpm (90.0f);

    VLEffectsChain chain (&tempo);
    chain.rebuild (makeSettings ({ "type=\"delay\" delayTimeFormat=\"musical_time\" delayTime=\"10\"" }));
    chain.prepare (48000.0, 256, 2, true);

    auto* delay = dynamic_cast<VLDelayProcessor*> (chain.getProcessor (0));
    // Stops the test here if the chain built another kind of processor, because the pointer is
    // used below.
    ASSERT_NE (delay, nullptr);
    EXPECT_FLOAT_EQ (delay->getBpm(), 90.0f);
    EXPECT_FLOAT_EQ (delay->getDelayTime(), 60.0f / 90.0f / 2.0f); // an eighth

    tempo.setBpm (150.0f);
    auto buffer = makeNoise (2, 256, 0.1f);
    juce::MidiBuffer midi;
    chain.process (buffer, midi, nullptr);
    // An eighth at 150 BPM is 60 / 150 / 2 = 0.2 s. The chain has to process a block before this
    // is checked.
    EXPECT_FLOAT_EQ (delay->getDelayTime(), 0.2f);
}

TEST_F (DelayTest, ModulatedTimeIsInSecondsAndABaseResultRestoresTheTempoDivision)
{
    using namespace VLBindingParameter;
    VLTempoManager tempo;
    VLDelayProcessor delay (&tempo, makeSetting ("type=\"delay\" delayTimeFormat=\"musical_time\" delayTime=\"13\""));
    delay.prepareToPlay (rate, 256);

    // The last row comes after three overrides, so it also shows that none of them changed the
    // stored division. No tempo is set in this test, so 120 BPM is what the manager starts with.
    const struct { int mode; double value; float seconds; } steps[] = {
        { 0, 0.25, 0.25f },     // set: seconds, without tempo conversion
        { 0, 50.0, 10.0f },     // held to the line
        { 0, 0.0, 0.001f },
        { 1, 0.0, 0.5f },       // add 0: the base, one beat at 120 BPM
    };

    for (const auto& step : steps)
    {
        auto buffer = makeNoise (2, 256, 0.1f);
        processModulated (delay, buffer, modulationOf (4, FX_DELAY_TIME, step.mode, step.value));
        EXPECT_FLOAT_EQ (delay.getDelayTime(), step.seconds) << step.mode << " " << step.value;
    }

    // The offset is held to 0..5 under modulation.
    auto buffer = makeNoise (2, 256, 0.1f);
    // A node may give a negative offset, as the echo test does with -0.02, but a modulated result
    // below 0 ends at 0.
    processModulated (delay, buffer, modulationOf (4, FX_STEREO_OFFSET, 0, -3.0));
    EXPECT_FLOAT_EQ (delay.getStereoOffset(), 0.0f);
    processModulated (delay, buffer, modulationOf (4, FX_STEREO_OFFSET, 0, 9.0));
    EXPECT_FLOAT_EQ (delay.getStereoOffset(), 5.0f);
}

TEST_F (DelayTest, PreparingAgainForTheSameSetUpClearsTheLineWithoutAllocating)
{
    VLDelayProcessor delay (nullptr, makeSetting ("type=\"delay\" delayTime=\"0.01\" stereoOffset=\"0\" wetLevel=\"1\""));
    delay.prepareToPlay (rate, 512);
    // The delay is 441 samples, shorter than this block, so the line is full of noise that would
    // be heard if it were not cleared.
    auto buffer = makeNoise (2, 512, 0.5f);
    juce::MidiBuffer midi;
    delay.processBlock (buffer, midi);

    {
        // Made after the first prepareToPlay, so only the repeated prepare and the reset are
        // counted.
        const ScopedAllocationCounter counter;
        delay.prepareToPlay (rate, 512);
        delay.reset();
        EXPECT_EQ (counter.getAllocations(), 0u);
    }

    // The line was cleared: silence in gives silence out.
    buffer.clear();
    delay.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}
