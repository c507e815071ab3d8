/*
 * Runs the "unroll" command on a small preset and checks the audio it writes. A fixture puts a
 * stereo loop file and a two-zone preset into a temporary folder; the tests then run the command
 * on them and judge the exit code, the printed text and the decoded output. Zone 0 loops without a
 * crossfade, so its output can be predicted frame by frame. Zone 1 has a crossfade, so there the
 * two modes are compared with each other instead.
 */
#include "VLDevCommandRunner.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
using vltest::CommandResult;

CommandResult runUnroll (const juce::StringArray& arguments)
{
    return vltest::runVLDevCommand ("unroll", arguments);
}

struct UnrollFixture
{
    UnrollFixture()
    {
        // Loop 200..899 of 1000 frames, from the file's own metadata (libsndfile's end is exclusive).
        EXPECT_TRUE (vltest::writeAudioFile (temp.getChildFile ("loop.wav"), { SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 1000, 200, 900 }));
        // Decoded with the same helper as the command's output, so both sides of a comparison have
        // gone through the same reader.
        source = vltest::decodeAudioFile (temp.getChildFile ("loop.wav"));

        preset = temp.getChildFile ("unroll.vlpreset");
        // The sample paths are relative, so the preset has to lie in the same folder as loop.wav.
        // Zone 1 starts at frame 50, which leaves 200 - 50 = 150 frames before the loop, exactly
        // the length of its crossfade.
        preset.replaceWithText ("<Vellichordium><groups><group>"
                                "<sample path='loop.wav' loopEnabled='1'/>"
                                "<sample path='loop.wav' loopEnabled='1' loopCrossfade='150' loopCrossfadeMode='linear' start='50'/>"
                                "</group></groups></Vellichordium>");
    }

    CommandResult unroll (int zone, int frames, const char* mode, const juce::String& outName) const
    {
        return runUnroll ({ preset.getFullPathName(), "0", juce::String (zone), juce::String (frames), mode,
                            temp.getChildFile (outName).getFullPathName() });
    }

    vltest::DecodedAudio decode (const juce::String& name) const { return vltest::decodeAudioFile (temp.getChildFile (name)); }

    vltest::ScopedTempFolder temp;
    vltest::DecodedAudio source;
    juce::File preset;
};

// Compares bit patterns, not values: 0.0f and -0.0f count as different.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The shapes must match first, because the comparison below reads a's channel and sample
    // counts from both buffers.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace

// Both modes write the zone's loop unrolled from its start; for a loop without a
// crossfade that is the file's own frames, repeated.
TEST (VLDevUnroll, WritesTheUnrolledLoopInBothModes)
{
    UnrollFixture fixture;
    constexpr int frames = 100000;

    for (const auto* mode : { "memory", "streaming" })
    {
        const auto result = fixture.unroll (0, frames, mode, juce::String (mode) + ".wav");
        ASSERT_EQ (result.exitCode, 0) << result.err;
        EXPECT_TRUE (result.out.contains ("loop 200..899")) << result.out;

        const auto written = fixture.decode (juce::String (mode) + ".wav");
        // Fatal on purpose: the loop below reads this many frames from the output.
        ASSERT_EQ (written.frames, frames);
        EXPECT_EQ (written.sampleRate, 44100);

        for (int i = 0; i < frames; ++i)
        {
            // The first pass runs from frame 0 to 899, then the 700 loop frames repeat: output 900
            // is frame 200, output 1599 is frame 899, and output 1600 is frame 200 again.
            const auto frame = i < 900 ? i : 200 + (i - 900) % 700;

            for (int channel = 0; channel < 2; ++channel)
                ASSERT_EQ (written.samples.getSample (channel, i), fixture.source.samples.getSample (channel, frame))
                    << mode << " frame " << i;
        }
    }
}

TEST (VLDevUnroll, MemoryAndStreamingAgreeOnACrossfadedLoop)
{
    UnrollFixture fixture;
    ASSERT_EQ (fixture.unroll (1, 120000, "memory", "m.wav").exitCode, 0);
    const auto streamed = fixture.unroll (1, 120000, "streaming", "s.wav");
    ASSERT_EQ (streamed.exitCode, 0) << streamed.err;
    EXPECT_TRUE (streamed.out.contains ("crossfade 150 linear")) << streamed.out;

    EXPECT_TRUE (sameBits (fixture.decode ("m.wav").samples, fixture.decode ("s.wav").samples));
}

TEST (VLDevUnroll, RefusesBadArguments)
{
    UnrollFixture fixture;

    EXPECT_EQ (fixture.unroll (0, 100, "disk", "x.wav").exitCode, 2);
    EXPECT_EQ (fixture.unroll (0, 0, "memory", "x.wav").exitCode, 2);
    // Three arguments instead of six. Malformed calls end with status 2, while a well-formed call
    // for a zone the preset lacks ends with 1.
    EXPECT_EQ (runUnroll ({ fixture.preset.getFullPathName(), "0", "0" }).exitCode, 2);

    const auto missingZone = fixture.unroll (5, 100, "memory", "x.wav");
    EXPECT_EQ (missingZone.exitCode, 1);
    EXPECT_TRUE (missingZone.err.contains ("no zone 5")) << missingZone.err;
    // The refused calls above share this name, so a file left by any of those that name it would
    // fail here.
    EXPECT_FALSE (fixture.temp.getChildFile ("x.wav").exists());
}
