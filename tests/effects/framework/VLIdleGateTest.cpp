/*
 * Checks when an idle gate lets an effect stop working: after one second of silence at both its
 * input and its output. An effect asks beginRange before processing and calls endRange afterwards,
 * so the gate sees the samples on both sides. Sound at the input or a reset wakes it again.
 */
#include "effects/framework/VLIdleGate.h"

#include <gtest/gtest.h>

namespace
{
// Runs one range through the gate the way a gated effect does, with an "effect"
// that adds 1 to every sample, and reports whether it ran.
bool runRange (VLIdleGate& gate, juce::AudioBuffer<float>& buffer, int start, int count, bool effectOutputsSilence)
{
    // When the gate refuses, the buffer stays as it is and endRange is not called. The two calls
    // belong together only for ranges that ran.
    if (! gate.beginRange (buffer, start, count))
        return false;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < start + count; ++i)
            buffer.setSample (channel, i, effectOutputsSilence ? 0.0f : buffer.getSample (channel, i) + 1.0f);

    gate.endRange (buffer, start, count);
    return true;
}
} // namespace

TEST (VLIdleGate, SleepsAfterOneSecondOfSilenceInAndOutAndWakesOnInput)
{
    VLIdleGate gate;
    gate.prepare (1000.0);
    juce::AudioBuffer<float> buffer (2, 100);

    // Nine blocks of 100 samples make 900, still short of the 1000 that one second takes at this
    // rate.
    for (int block = 0; block < 9; ++block)
    {
        buffer.clear();
        EXPECT_TRUE (runRange (gate, buffer, 0, 100, true));
    }
    EXPECT_FALSE (gate.isAsleep());

    buffer.clear();
    EXPECT_TRUE (runRange (gate, buffer, 0, 100, true));
    EXPECT_TRUE (gate.isAsleep()) << "1000 silent samples in and out at 1000 Hz";

    buffer.clear();
    EXPECT_FALSE (runRange (gate, buffer, 0, 64, true));

    // A sound in the second range of the same block wakes the effect there.
    buffer.setSample (1, 70, 0.5f);
    EXPECT_TRUE (runRange (gate, buffer, 64, 36, false));
    EXPECT_FALSE (gate.isAsleep());
    EXPECT_FLOAT_EQ (buffer.getSample (1, 70), 1.5f);
}

TEST (VLIdleGate, StaysAwakeWhileTheOutputStillRings)
{
    VLIdleGate gate;
    gate.prepare (1000.0);
    juce::AudioBuffer<float> buffer (2, 100);

    for (int block = 0; block < 30; ++block)
    {
        // Clearing keeps the input silent in each of the 30 blocks, so only the output of 1.0
        // holds the gate open, for 3 seconds in all.
        buffer.clear();
        EXPECT_TRUE (runRange (gate, buffer, 0, 100, false)) << "a tail keeps the output above the threshold";
    }
    EXPECT_FALSE (gate.isAsleep());
}

TEST (VLIdleGate, SilenceIsAtMostTheThresholdAndNaNIsNotSilence)
{
    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();
    buffer.setSample (1, 3, VLIdleGate::silenceThreshold);
    EXPECT_TRUE (VLIdleGate::isSilent (buffer, 0, 4));

    // A negative sample is judged by its size, so -2 times the threshold is sound. It sits at
    // index 3, just outside the three-sample range checked next.
    buffer.setSample (1, 3, -2.0f * VLIdleGate::silenceThreshold);
    EXPECT_FALSE (VLIdleGate::isSilent (buffer, 0, 4));
    EXPECT_TRUE (VLIdleGate::isSilent (buffer, 0, 3)) << "only the asked range counts";

    buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (VLIdleGate::isSilent (buffer, 0, 1));

    juce::AudioBuffer<float> noChannels;
    EXPECT_TRUE (VLIdleGate::isSilent (noChannels, 0, 0));
}

TEST (VLIdleGate, ResetWakesTheGate)
{
    VLIdleGate gate;
    gate.prepare (100.0);
    juce::AudioBuffer<float> buffer (1, 200);
    buffer.clear();
    // 200 samples at 100 Hz are two seconds, so a single long range is enough to put the gate to
    // sleep.
    runRange (gate, buffer, 0, 200, true);
    ASSERT_TRUE (gate.isAsleep());

    gate.reset();
    EXPECT_FALSE (gate.isAsleep());
    // The range is silent, so it runs only because of the reset, not because of any input.
    EXPECT_TRUE (runRange (gate, buffer, 0, 50, true));
}
