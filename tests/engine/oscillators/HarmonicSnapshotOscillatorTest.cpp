/*
 * Plays harmonic snapshots through HarmonicSnapshotOscillator and checks both where it reads and
 * what it sounds like. A test describes frames in SnapshotFileContents, loadSnapshot sends them
 * through a real file, and startNote sets the frequency, resets and starts the note. Positions are
 * counted in output samples, so a 10 ms frame spans 441 of them. Playback runs from the start into
 * the loop, then on note-off either keeps looping or jumps to the release section and holds at the
 * end.
 */
#include "engine/oscillators/HarmonicSnapshotOscillator.h"
#include "support/VLSnapshotFileWriter.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
constexpr float sampleRate = 44100.0f;

// Writes the contents to a temporary folder that lasts only for this call, so the data must be
// fully in memory on return. A failed load is reported but still returns the object.
std::shared_ptr<const VLHarmonicSnapshotData> loadSnapshot (const vltest::SnapshotFileContents& contents)
{
    vltest::ScopedTempFolder folder;
    auto data = std::make_shared<VLHarmonicSnapshotData>();
    juce::String error;
    const bool loaded = data->loadFromFile (vltest::writeSnapshotFile (folder.getChildFile ("s.hsshot"), contents), &error);
    EXPECT_TRUE (loaded) << error;
    return data;
}

// 30 frames of 10 ms; the fundamental's amplitude names the frame, so the sound shows where it is.
vltest::SnapshotFileContents thirtyFrames()
{
    // At 441 samples a frame, the loop covers 4410 to 8820, the release starts at 11025 and the
    // snapshot ends at 13230. Amplitudes run from 0.01 in frame 0 to 0.30 in frame 29.
    vltest::SnapshotFileContents contents;
    contents.frameCount = 30;
    contents.loopStart = 10;
    contents.loopEnd = 20;
    contents.releaseStart = 25;
    contents.amplitude = [] (int frame, int, int partial) { return partial == 0 ? 0.01f * (float) (frame + 1) : 0.0f; };
    return contents;
}

HarmonicSnapshotOscillator startNote (std::shared_ptr<const VLHarmonicSnapshotData> data, bool loopDuringRelease, float frequency = 100.0f)
{
    HarmonicSnapshotOscillator oscillator (std::move (data), loopDuringRelease);
    oscillator.setFrequency (frequency, sampleRate);
    oscillator.reset();
    oscillator.noteOn (1.0f);
    return oscillator;
}

/** The positions (output samples into the snapshot) of the next n samples. */
std::vector<int> renderPositions (HarmonicSnapshotOscillator& oscillator, int n)
{
    std::vector<int> positions;

    for (int i = 0; i < n; ++i)
    {
        // Read before the sample is rendered, so entry i is the position from which sample i is
        // played.
        positions.push_back (oscillator.getSampleIndex());
        float l, r;
        oscillator.getNextStereoSample (l, r);
    }

    return positions;
}

// A sine of amplitude a gives a / sqrt (2) over whole periods. The list must not be empty.
double rms (const std::vector<float>& samples)
{
    double sum = 0.0;

    for (auto s : samples)
        sum += (double) s * s;

    return std::sqrt (sum / (double) samples.size());
}
} // namespace

TEST (HarmonicSnapshotOscillator, loopsBetweenLoopStartAndEndToTheSampleUntilNoteOff)
{
    for (bool loopDuringRelease : { false, true })
    {
        auto oscillator = startNote (loadSnapshot (thirtyFrames()), loopDuringRelease);
        // Reaches the loop end, makes one full pass and goes 100 samples further, so the note-off
        // falls inside the loop at position 4510.
        const auto positions = renderPositions (oscillator, 8820 + 4410 + 100);

        for (int i = 0; i < 8820; ++i)
            ASSERT_EQ (positions[(size_t) i], i);

        // Frame 10 starts at 4410 and frame 20 at 8820, so the loop covers samples 4410..8819.
        EXPECT_EQ (positions[8820], 4410);
        EXPECT_EQ (positions[8820 + 4409], 8819);
        EXPECT_EQ (positions[8820 + 4410], 4410);
        EXPECT_EQ (oscillator.getStage(), HarmonicSnapshotOscillator::looping);

        oscillator.noteOff();
        // 5000 samples are more than one loop of 4410, so a loop that goes on during release has
        // to wrap at least once here.
        const auto afterRelease = renderPositions (oscillator, 5000);

        if (loopDuringRelease)
        {
            EXPECT_EQ (oscillator.getStage(), HarmonicSnapshotOscillator::looping);
            EXPECT_GE (*std::min_element (afterRelease.begin(), afterRelease.end()), 4410);
            EXPECT_LE (*std::max_element (afterRelease.begin(), afterRelease.end()), 8819);
        }
        else
        {
            // The release section starts at frame 25, sample 11025, and runs to the end (13230), then holds.
            EXPECT_EQ (afterRelease[0], 11025);
            // 11025 + 2205 = 13230, the end of the snapshot. The position then stays there and
            // does not run on or wrap.
            EXPECT_EQ (afterRelease[2205], 13230);
            EXPECT_EQ (afterRelease[4999], 13230);
            EXPECT_EQ (oscillator.getStage(), HarmonicSnapshotOscillator::releasing);
        }
    }
}

TEST (HarmonicSnapshotOscillator, noteOffBeforeTheLoopJumpsStraightToTheRelease)
{
    auto oscillator = startNote (loadSnapshot (thirtyFrames()), false);
    // Position 1000 lies well before the loop start at 4410, so the release can't depend on having
    // entered the loop.
    renderPositions (oscillator, 1000);
    oscillator.noteOff();
    EXPECT_EQ (renderPositions (oscillator, 1)[0], 11025);
}

TEST (HarmonicSnapshotOscillator, equalLoopPointsPlayThroughAndHoldTheLastFrame)
{
    auto contents = thirtyFrames();
    // An empty loop must count as no loop, even though looping during release is requested.
    contents.loopStart = contents.loopEnd = 12;
    auto oscillator = startNote (loadSnapshot (contents), true, 1000.0f);
    const auto positions = renderPositions (oscillator, 20000);

    for (int i = 0; i <= 13230; ++i)
        ASSERT_EQ (positions[(size_t) i], i);

    EXPECT_EQ (positions[19999], 13230);

    // Held on the last frame: a steady sine of that frame's amplitude (0.30).
    std::vector<float> tail;

    // 4410 samples are exactly 100 periods of 1000 Hz, so the RMS is not skewed by a cut period.
    for (int i = 0; i < 4410; ++i)
        tail.push_back (oscillator.getNextSample());

    EXPECT_NEAR (rms (tail), 0.30 / std::sqrt (2.0), 1.0e-3);
}

TEST (HarmonicSnapshotOscillator, amplitudesFollowTheFramesSampleBySample)
{
    // Partial 1 rises linearly frame to frame; the output must be that ramp times a sine.
    auto data = loadSnapshot (thirtyFrames());
    const auto frequency = 220.0f;
    auto oscillator = startNote (data, true, frequency);

    double worstError = 0.0;

    // Covers frames 0 to 9 and so stays ahead of the loop, where position and sample number are
    // still equal.
    for (int n = 0; n < 4410; ++n)
    {
        float frame[64];
        data->getInterpolatedFrame (n / (double) sampleRate, 0, frame);
        // The phase uses n + 1 because the oscillator steps its phase before it produces a sample,
        // while the amplitude is taken at position n.
        const auto expected = std::sin (juce::MathConstants<double>::twoPi * frequency * (n + 1) / sampleRate) * frame[0];
        worstError = std::max (worstError, std::abs (oscillator.getNextSample() - expected));
    }

    EXPECT_LT (worstError, 1.0e-4);
}

TEST (HarmonicSnapshotOscillator, monoIsIdenticalOnBothSidesAndStereoKeepsItsChannels)
{
    vltest::SnapshotFileContents mono;
    mono.amplitude = [] (int, int, int partial) { return partial < 3 ? 0.3f : 0.0f; };
    auto monoOscillator = startNote (loadSnapshot (mono), true, 300.0f);

    vltest::SnapshotFileContents stereo = mono;
    stereo.channelCount = 2;
    stereo.amplitude = [] (int, int channel, int partial) { return partial == 0 ? (channel == 0 ? 0.8f : 0.2f) : 0.0f; };
    auto stereoOscillator = startNote (loadSnapshot (stereo), true, 300.0f);

    // A mono snapshot still plays on two channels, with the same signal on each.
    EXPECT_EQ (monoOscillator.getNumChannels(), 2);
    std::vector<float> left, right;

    for (int i = 0; i < 1000; ++i)
    {
        float l, r;
        monoOscillator.getNextStereoSample (l, r);
        ASSERT_EQ (l, r);

        stereoOscillator.getNextStereoSample (l, r);
        left.push_back (l);
        right.push_back (r);
    }

    // 1000 samples are not whole periods of 300 Hz, but both sides share the same window and wave,
    // so the ratio is still 0.8 / 0.2 = 4.
    EXPECT_NEAR (rms (left) / rms (right), 4.0, 1.0e-3);
}

TEST (HarmonicSnapshotOscillator, everyFrequencySoundsIncluding440)
{
    vltest::SnapshotFileContents steady;
    steady.frameCount = 100;
    steady.amplitude = [] (int, int, int partial) { return partial == 0 ? 0.5f : 0.0f; };
    const auto data = loadSnapshot (steady);

    // 439 and 441 are close neighbours for comparison with 440. They do not fill whole periods in
    // 4410 samples (43.9 and 44.1), hence the wider tolerance.
    for (float frequency : { 439.0f, 440.0f, 441.0f, 1000.0f })
    {
        auto oscillator = startNote (data, true, frequency);
        std::vector<float> samples;

        for (int i = 0; i < 4410; ++i)
            samples.push_back (oscillator.getNextSample());

        EXPECT_NEAR (rms (samples), 0.5 / std::sqrt (2.0), 2.0e-3) << frequency << " Hz";
    }
}

TEST (HarmonicSnapshotOscillator, partialsAtOrAboveNyquistStaySilent)
{
    vltest::SnapshotFileContents allPartials;
    allPartials.frameCount = 100;
    // Only partial 2 has any level, so whatever is heard must come from it, and exact zeros prove
    // it is dropped.
    allPartials.amplitude = [] (int, int, int partial) { return partial == 1 ? 0.5f : 0.0f; };

    // Partial 2 of 11025 Hz sits exactly at Nyquist.
    auto oscillator = startNote (loadSnapshot (allPartials), true, 11025.0f);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (oscillator.getNextSample(), 0.0f);
}

TEST (HarmonicSnapshotOscillator, withoutSnapshotItIsSilentAndNeverReady)
{
    auto oscillator = startNote (nullptr, true, 440.0f);
    EXPECT_FALSE (oscillator.isReady());
    // Releasing a note without data must be harmless too.
    oscillator.noteOff();

    for (int i = 0; i < 100; ++i)
    {
        // Preset to 1 so that the zeros below prove both outputs were written.
        float l = 1.0f, r = 1.0f;
        oscillator.getNextStereoSample (l, r);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (HarmonicSnapshotOscillator, timingScalesToTheOutputRate)
{
    // Analysed at 48 kHz with a 480-sample hop: still 10 ms per frame when played at 44.1 kHz.
    auto contents = thirtyFrames();
    contents.sampleRate = 48000.0f;
    contents.hopSize = 480;
    auto oscillator = startNote (loadSnapshot (contents), false);
    // The loop end is reached after 20 x 441 = 8820 output samples. Counted in samples of the 48
    // kHz source it would be 9600, and the last position would still read 8820.
    const auto positions = renderPositions (oscillator, 8821);
    EXPECT_EQ (positions[8820], 4410);
}
