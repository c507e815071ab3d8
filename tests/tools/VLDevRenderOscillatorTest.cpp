/*
 * Renders oscillators of a preset to a WAV file with the render-oscillator command and measures
 * the result instead of comparing it with stored audio. Pitch is read from the number of rising
 * zero crossings, level from the highest absolute sample, and length from the frame count. The
 * preset and its wavetable are written anew for each test, and the expected numbers follow from
 * the volumes, tunings and key tracking set there.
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
    juce::String err;
    int channels = 0, sampleRate = 0;
    std::vector<float> left;
};

// Runs the command first and then reads the file it should have written, so one value carries both
// the outcome and the audio.
Rendered render (const juce::StringArray& arguments, const juce::File& output)
{
    const auto run = vltest::runVLDevCommand ("render-oscillator", arguments);
    const auto written = vltest::readWrittenWav (output);
    return { run.exitCode, run.err, written.channels, written.sampleRate, written.left };
}

// Counts the steps from below zero to zero or above. A sample of exactly zero belongs to the upper
// side, so one passage is not counted twice. A tone that starts at zero has no crossing for its
// first cycle, which can make the count one lower than the number of cycles.
int countRisingZeroCrossings (const std::vector<float>& samples)
{
    int count = 0;
    for (size_t n = 1; n < samples.size(); ++n)
        if (samples[n - 1] < 0.0f && samples[n] >= 0.0f)
            ++count;
    return count;
}

juce::File writePreset (const vltest::ScopedTempFolder& folder)
{
    // One cycle of a sine in a table beside the preset, named with a Windows separator.
    std::vector<float> cycle (2048);
    // The amplitude of 0.8 is what the wavetable case later expects as its peak.
    for (size_t k = 0; k < cycle.size(); ++k)
        cycle[k] = (float) (0.8 * std::sin (juce::MathConstants<double>::twoPi * (double) k / 2048.0));

    const auto table = folder.getChildFile ("tables/one-cycle.wav");
    table.getParentDirectory().createDirectory();
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 1;
    // Float samples keep the table's values without rounding them to integer steps.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open (table.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    sf_write_float (out, cycle.data(), (sf_count_t) cycle.size());
    sf_close (out);

    const auto preset = folder.getChildFile ("osc.vlpreset");
    // Group 0 is a plain sine as a reference. Group 1 has a volume of its own and two oscillators,
    // one for key tracking and one for tuning, attack and volume. Group 2 reads the table written
    // above.
    preset.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Vellichordium>
  <groups volume="1">
    <group>
      <oscillator waveform="sine"/>
    </group>
    <group volume="0.5">
      <oscillator waveform="saw" rootNote="60" pitchKeyTrack="0.5"/>
      <oscillator waveform="sine" tuning="12" attack="0.5" volume="0.5"/>
    </group>
    <group>
      <oscillator waveform="wavetable" wavetableFile="tables\one-cycle.wav" wavetableFrameSize="2048"/>
    </group>
  </groups>
</Vellichordium>
)");
    return preset;
}
} // namespace

TEST (VLDevRenderOscillator, RendersTheNoteAtItsPitchLengthAndLevel)
{
    vltest::ScopedTempFolder folder;
    const auto preset = writePreset (folder);
    const auto wav = folder.getChildFile ("out.wav");

    // A negative expectedPeak means that the level is not checked, as for the saw.
    struct Case
    {
        const char* group;
        const char* oscillator;
        const char* note;
        double expectedHz;
        float expectedPeak;
    };

    // In the second case note 57 is 220 Hz, 12 semitones of tuning make it 440 Hz, and the peak is
    // 1 * 0.5 * 0.5 = 0.25. In the third, note 72 lies 12 keys above the root, which at half
    // tracking gives 6 semitones: 261.63 Hz * 1.4142 is about 370 Hz.
    const Case cases[] = {
        { "0", "0", "69", 440.0, 1.0f },
        { "1", "1", "57", 440.0, 0.25f }, // an octave up by tuning; group and sound volumes halve it twice
        { "1", "0", "72", 440.0 * std::pow (2.0, (60.0 - 69.0) / 12.0) * std::pow (2.0, 0.5), -1.0f }, // half a semitone per key
        { "2", "0", "69", 440.0, 0.8f }, // the wavetable beside the preset
    };

    for (const auto& c : cases)
    {
        const auto result = render ({ preset.getFullPathName(), c.group, c.oscillator, c.note, "1", wav.getFullPathName() }, wav);
        ASSERT_EQ (result.exitCode, 0) << result.err;
        EXPECT_EQ (result.channels, 2);
        EXPECT_EQ (result.sampleRate, 48000);
        ASSERT_EQ (result.left.size(), 48000u);
        // The render lasts one second, so the count of crossings is the frequency in Hz. The
        // tolerance covers a cycle cut off at either end.
        EXPECT_NEAR (countRisingZeroCrossings (result.left), c.expectedHz, 1.5) << c.group << "/" << c.oscillator;

        if (c.expectedPeak > 0.0f)
        {
            // The peak is taken over the whole second, so the oscillator with the 0.5 s attack has
            // time to reach its full level.
            float peak = 0.0f;
            for (float x : result.left)
                peak = std::max (peak, std::abs (x));
            EXPECT_NEAR (peak, c.expectedPeak, 0.01f);
        }
    }

    // The attack of 0.5 s: a quiet start.
    const auto slow = render ({ preset.getFullPathName(), "1", "1", "57", "0.5", wav.getFullPathName(), "44100" }, wav);
    // The optional last argument sets the sample rate, and half a second at 44100 Hz is 22050
    // frames.
    ASSERT_EQ (slow.exitCode, 0);
    EXPECT_EQ (slow.sampleRate, 44100);
    EXPECT_EQ (slow.left.size(), 22050u);
}

TEST (VLDevRenderOscillator, RefusesBadArguments)
{
    vltest::ScopedTempFolder folder;
    const auto preset = writePreset (folder).getFullPathName();
    const auto wav = folder.getChildFile ("out.wav").getFullPathName();

    // The first five are wrong in themselves and give 2: a missing output path, a group that is no
    // number, a note above 127, a length of zero and a rate of 10. The last three are well formed
    // but name a group, an oscillator or a preset that is not there, and give 1.
    const struct { juce::StringArray arguments; int exitCode; } cases[] = {
        { { preset, "0", "0", "69", "1" }, 2 },
        { { preset, "x", "0", "69", "1", wav }, 2 },
        { { preset, "0", "0", "128", "1", wav }, 2 },
        { { preset, "0", "0", "60", "0", wav }, 2 },
        { { preset, "0", "0", "60", "1", wav, "10" }, 2 },
        { { preset, "5", "0", "60", "1", wav }, 1 },
        { { preset, "0", "1", "60", "1", wav }, 1 },
        { { folder.getChildFile ("missing.vlpreset").getFullPathName(), "0", "0", "60", "1", wav }, 1 },
    };

    for (const auto& c : cases)
    {
        // No output is expected here, so an empty File is handed over and just the exit code and
        // the error text are looked at.
        const auto result = render (c.arguments, juce::File());
        EXPECT_EQ (result.exitCode, c.exitCode) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.err.isNotEmpty());
    }
}
