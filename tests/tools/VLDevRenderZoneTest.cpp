/*
 * Renders one note of a sample zone with the render-zone command, once from memory and once
 * streamed, and checks that both ways give the same audio. The source is a 1000 Hz tone written
 * beside a preset with a single zone, so pitch and length can be worked out from the arguments.
 * The second test covers arguments that are refused and zones or presets that do not exist.
 */
#include "VLDevCommandRunner.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

namespace
{
struct Rendered
{
    int exitCode = -1;
    juce::String out, err;
    int channels = 0, sampleRate = 0;
    std::vector<float> left;
};

Rendered renderZone (const juce::StringArray& arguments, const juce::File& output)
{
    // Removes what an earlier render left at this path. Otherwise a run that writes nothing would
    // seem to have produced the old audio, and the check that no file exists would fail.
    output.deleteFile();
    const auto run = vltest::runVLDevCommand ("render-zone", arguments);
    const auto written = vltest::readWrittenWav (output);
    return { run.exitCode, run.out, run.err, written.channels, written.sampleRate, written.left };
}

/** Rising zero crossings per second over the samples from..to. */
double crossingRate (const std::vector<float>& samples, size_t from, size_t to, int sampleRate)
{
    int count = 0;

    // Starts one past from because it compares neighbours. The range must not be empty, and to
    // must not exceed the number of samples.
    for (size_t n = from + 1; n < to; ++n)
        if (samples[n - 1] < 0.0f && samples[n] >= 0.0f)
            ++count;

    // For example, 600 crossings in 14400 samples at 48000 Hz give 600 * 48000 / 14400 = 2000 per
    // second.
    return count * (double) sampleRate / (double) (to - from);
}

juce::File writePreset (const vltest::ScopedTempFolder& folder)
{
    // Two seconds at 44100 Hz. Played an octave up the tone is used up twice as fast and lasts one
    // second, still longer than the 0.6 s of the note.
    std::vector<float> tone (88200);

    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) k / 44100.0));

    const auto sample = folder.getChildFile ("Samples/tone.wav");
    sample.getParentDirectory().createDirectory();
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open (sample.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    sf_write_float (out, tone.data(), (sf_count_t) tone.size());
    sf_close (out);

    const auto preset = folder.getChildFile ("tone.vlpreset");
    preset.replaceWithText (R"(<Vellichordium>
  <groups>
    <group>
      <sample path="Samples/tone.wav" rootNote="60" release="0.1" releaseCurve="0"/>
    </group>
  </groups>
</Vellichordium>)");
    return preset;
}
} // namespace

TEST (VLDevRenderZone, RendersOneNoteFromMemoryAndStreamedAlike)
{
    vltest::ScopedTempFolder folder;
    const auto preset = writePreset (folder);
    const auto wav = folder.getChildFile ("note.wav");
    const auto path = preset.getFullPathName(), wavPath = wav.getFullPathName();

    // Note 72 is an octave above the root 60, so the 1000 Hz tone must sound at 2000 Hz. No sample
    // rate is given, and 48000 is expected as the default.
    const auto fromMemory = renderZone ({ path, "0", "0", "72", "127", "0.5", "memory", wavPath }, wav);
    ASSERT_EQ (fromMemory.exitCode, 0) << fromMemory.err;
    EXPECT_TRUE (fromMemory.out.contains ("from memory")) << fromMemory.out;
    EXPECT_EQ (fromMemory.channels, 2);
    EXPECT_EQ (fromMemory.sampleRate, 48000);

    // Held for half a second, then a 0.1 s release: the file ends within a block of 0.6 s.
    EXPECT_NEAR ((double) fromMemory.left.size(), 0.6 * 48000.0, 1024.0);
    // The window from 0.1 s to 0.4 s lies within the held part, clear of the note's start and of
    // its release.
    EXPECT_NEAR (crossingRate (fromMemory.left, 4800, 19200, 48000), 2000.0, 10.0);

    // Names the default rate outright, so that the storage mode is the one real difference from
    // the first render.
    const auto streamed = renderZone ({ path, "0", "0", "72", "127", "0.5", "streaming", wavPath, "48000" }, wav);
    ASSERT_EQ (streamed.exitCode, 0) << streamed.err;
    // Equal lengths have to be certain before the loop uses one index for both.
    ASSERT_EQ (streamed.left.size(), fromMemory.left.size());

    for (size_t n = 0; n < streamed.left.size(); ++n)
        ASSERT_NEAR (streamed.left[n], fromMemory.left[n], 1.0e-5f) << n;
}

TEST (VLDevRenderZone, RefusesBadArgumentsAndMissingZones)
{
    vltest::ScopedTempFolder folder;
    const auto preset = writePreset (folder);
    const auto wav = folder.getChildFile ("note.wav");
    const auto path = preset.getFullPathName(), wavPath = wav.getFullPathName();

    // The first three calls differ from a good one in the mode, in a note above 127 and in a
    // negative length; the last breaks off after the group.
    EXPECT_EQ (renderZone ({ path, "0", "0", "72", "127", "0.5", "tape", wavPath }, wav).exitCode, 2);
    EXPECT_EQ (renderZone ({ path, "0", "0", "128", "127", "0.5", "memory", wavPath }, wav).exitCode, 2);
    EXPECT_EQ (renderZone ({ path, "0", "0", "60", "127", "-1", "memory", wavPath }, wav).exitCode, 2);
    EXPECT_EQ (renderZone ({ path, "0" }, wav).exitCode, 2);

    // The arguments are well formed, but group 0 holds nothing beyond zone 0, so the exit code is
    // 1 instead of 2.
    const auto noZone = renderZone ({ path, "0", "3", "60", "127", "0.5", "memory", wavPath }, wav);
    EXPECT_EQ (noZone.exitCode, 1);
    EXPECT_TRUE (noZone.err.contains ("no zone 3 in group 0")) << noZone.err;
    EXPECT_FALSE (wav.exists());

    const auto noPreset = renderZone ({ folder.getChildFile ("none.vlpreset").getFullPathName(), "0", "0", "60", "127", "0.5",
                                        "memory", wavPath }, wav);
    EXPECT_EQ (noPreset.exitCode, 1);
}
