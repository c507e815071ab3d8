/*
 * Plays a snapshot by running sine partials at multiples of the note frequency and ramping their
 * amplitudes from frame to frame. setFrequency sets the rotations and lists the partials below
 * Nyquist, while deriveTiming converts the snapshot's frame positions to samples. For each output
 * sample, getNextStereoSample continues or restarts an amplitude segment, sums the listed partials
 * and lets advancePosition move through the attack, loop and release. Whatever moves the position
 * out of sequence sets refresh, so that the next sample starts a new segment there.
 */
#include "engine/oscillators/HarmonicSnapshotOscillator.h"

#include <cmath>

namespace
{
constexpr int renormInterval = 1024;
}

HarmonicSnapshotOscillator::HarmonicSnapshotOscillator (std::shared_ptr<const VLHarmonicSnapshotData> snapshot,
                                                        bool shouldLoopDuringRelease)
    : data (std::move (snapshot)),
      loopDuringRelease (shouldLoopDuringRelease)
{
    rotationCos.fill (1.0f);
    restartPartials();
    deriveTiming();
}

// Phases are left alone, so a pitch change in mid-note continues each waveform from where it was.
void HarmonicSnapshotOscillator::setFrequency (float newFrequency, float newSampleRate)
{
    if (newSampleRate > 0.0f)
        sampleRate = newSampleRate;

    // The first call always sets the partials up, whatever the frequency.
    if (frequencyIsSet && newFrequency == frequency)
        return;

    frequencyIsSet = true;
    // A negative or non-finite frequency becomes 0, which leaves no active partials: the output is
    // silent while the position still advances.
    frequency = std::isfinite (newFrequency) ? juce::jmax (0.0f, newFrequency) : 0.0f;
    numActivePartials = 0;

    for (int k = 1; k <= numPartials; ++k)
    {
        const auto index = (size_t) k - 1;
        const auto partialFrequency = (double) k * (double) frequency;

        if (partialFrequency > 0.0 && partialFrequency < (double) sampleRate * 0.5)
        {
            const auto angle = juce::MathConstants<double>::twoPi * partialFrequency / (double) sampleRate;
            rotationSin[index] = (float) std::sin (angle);
            rotationCos[index] = (float) std::cos (angle);
            // Packs the audible indices together so the render loop visits only those. At 5000 Hz
            // and 44100 Hz, partials 1 to 4 are listed and partial 5, at 25000 Hz, is not.
            activePartials[(size_t) numActivePartials++] = (int) index;
        }
        else
        {
            rotationSin[index] = 0.0f;
            rotationCos[index] = 1.0f;
        }
    }

    deriveTiming();
}

// Works out the section boundaries in samples and decides whether the oscillator is ready. Without
// frames or a usable sample rate everything is zeroed and rendering gives silence.
void HarmonicSnapshotOscillator::deriveTiming()
{
    const bool hasFrames = data != nullptr && data->frameCount > 0 && ! data->channels[0].empty();

    if (! hasFrames || ! (sampleRate > 0.0f))
    {
        frameDuration = 0.0;
        loopStartSample = loopEndSample = releaseStartSample = totalLengthSamples = 0;
        stereo = false;
        ready = false;
        return;
    }

    frameDuration = data->getFrameDuration();
    const auto samplesPerFrame = frameDuration * (double) sampleRate;
    // Rounds the whole product, so a fractional frame length does not add up an error per frame.
    // With 0.01 s frames at 44100 Hz, frame 10 falls on sample 4410.
    const auto toSamples = [samplesPerFrame] (int frames) { return (int) std::round ((double) frames * samplesPerFrame); };

    loopStartSample = toSamples (data->loopStart);
    loopEndSample = toSamples (data->loopEnd);
    releaseStartSample = toSamples (data->releaseStart);
    totalLengthSamples = toSamples (data->frameCount);
    stereo = data->numChannels > 1;
    ready = true;
}

void HarmonicSnapshotOscillator::restartPartials()
{
    sines.fill (0.0f);
    cosines.fill (1.0f);
}

void HarmonicSnapshotOscillator::reset()
{
    restartPartials();
    deriveTiming();
    time = 0.0;
    sampleIndex = 0;
    stage = beforeLoop;
    released = false;
    refresh = true;
    samplesLeftInSegment = 0;
}

// Starts from the first frame with all partials at zero phase. The timing is kept as last derived,
// and velocity has no effect.
void HarmonicSnapshotOscillator::noteOn (float)
{
    time = 0.0;
    sampleIndex = 0;
    stage = beforeLoop;
    released = false;
    restartPartials();
    refresh = true;
    samplesLeftInSegment = 0;
}

void HarmonicSnapshotOscillator::noteOff()
{
    if (! ready)
        return;

    released = true;

    // The position is not moved: playback runs on to the loop end and wraps there, even if the key
    // was let go before the loop start.
    if (loopDuringRelease)
    {
        stage = looping;
        return;
    }

    stage = releasing;
    // Jumps to the release section at once. Only the amplitudes change place; the partials keep
    // their phases.
    sampleIndex = releaseStartSample;
    time = sampleIndex / (double) sampleRate;
    refresh = true;
}

// Sets up a linear amplitude ramp per partial, from the current time to the next frame boundary.
// The ramp is taken from the time itself, so it also works when a jump lands in the middle of a
// frame.
void HarmonicSnapshotOscillator::startSegment()
{
    // Amplitudes ramp linearly from the spectrum now to the spectrum at the next frame boundary.
    std::array<float, numPartials> leftFrom, leftTo, rightFrom, rightTo;
    const auto framePosition = time / frameDuration;
    const auto frameIndex = (int) framePosition;
    const auto nextFrameTime = (frameIndex + 1) * frameDuration;

    data->getInterpolatedFrame (time, 0, leftFrom.data());
    data->getInterpolatedFrame (nextFrameTime, 0, leftTo.data());

    if (stereo)
    {
        data->getInterpolatedFrame (time, 1, rightFrom.data());
        data->getInterpolatedFrame (nextFrameTime, 1, rightTo.data());
    }
    else
    {
        // Filled even for mono, since the loop below reads both sides.
        rightFrom = leftFrom;
        rightTo = leftTo;
    }

    // With 0.01 s frames at 44100 Hz and time 0.025, half a frame is left: 220 samples. The
    // current sample uses the first, so 219 remain.
    const auto samplesToBoundary = (int) ((1.0 - (framePosition - frameIndex)) * frameDuration * (double) sampleRate);
    samplesLeftInSegment = samplesToBoundary < 2 ? 0 : samplesToBoundary - 1;
    // At least 1, so that a position right before a boundary does not divide by zero.
    const auto rampLength = (float) juce::jmax (1, samplesToBoundary);

    for (size_t k = 0; k < (size_t) numPartials; ++k)
    {
        leftAmplitude[k] = leftFrom[k];
        leftIncrement[k] = (leftTo[k] - leftFrom[k]) / rampLength;
        rightAmplitude[k] = rightFrom[k];
        rightIncrement[k] = (rightTo[k] - rightFrom[k]) / rampLength;
    }

    refresh = false;
}

// Restores unit length after rounding drift, so amplitudes stay true to the snapshot. Inactive
// partials are not rotated and need no correction.
void HarmonicSnapshotOscillator::renormalise()
{
    for (int n = 0; n < numActivePartials; ++n)
    {
        const auto k = (size_t) activePartials[(size_t) n];
        const auto length = std::sqrt (sines[k] * sines[k] + cosines[k] * cosines[k]);

        if (length > 0.0f)
        {
            sines[k] /= length;
            cosines[k] /= length;
        }
    }
}

// Folds the position back into the loop, keeping any overshoot: with a loop from 4410 to 8820,
// sample 8822 becomes 4412. Callers must check first that the loop length is above 0, as the
// remainder divides by it.
void HarmonicSnapshotOscillator::wrapIntoLoop()
{
    const auto loopLength = loopEndSample - loopStartSample;
    sampleIndex = loopStartSample + (sampleIndex - loopStartSample) % loopLength;
    refresh = true;
}

void HarmonicSnapshotOscillator::advancePosition()
{
    ++sampleIndex;
    const auto loopLength = loopEndSample - loopStartSample;
    bool moved = false;

    if (stage == beforeLoop && loopLength > 0 && sampleIndex >= loopStartSample && ! released)
    {
        stage = looping;
        wrapIntoLoop();
        moved = true;
    }
    else if (stage == looping && released && ! loopDuringRelease)
    {
        stage = releasing;
        sampleIndex = releaseStartSample;
        refresh = true;
        moved = true;
    }
    else if (stage == looping && loopLength > 0 && sampleIndex >= loopEndSample)
    {
        wrapIntoLoop();
        moved = true;
    }

    // The end holds the last frame until the player's envelope ends the note.
    if (! moved && sampleIndex >= totalLengthSamples)
        sampleIndex = totalLengthSamples;

    // Derived from the integer index rather than summed up, so long notes gather no rounding
    // error.
    time = sampleIndex / (double) sampleRate;
}

void HarmonicSnapshotOscillator::getNextStereoSample (float& left, float& right)
{
    // Cleared before the checks, so the caller gets silence rather than stale values when the
    // oscillator is not ready.
    left = right = 0.0f;

    if (! ready || ! (sampleRate > 0.0f))
        return;

    if (! refresh && samplesLeftInSegment > 0)
        --samplesLeftInSegment;
    else if (frameDuration > 0.0)
        startSegment();

    for (int n = 0; n < numActivePartials; ++n)
    {
        const auto k = (size_t) activePartials[(size_t) n];
        // Both new values are computed from the old pair before either is stored.
        const auto s = sines[k] * rotationCos[k] + cosines[k] * rotationSin[k];
        const auto c = cosines[k] * rotationCos[k] - sines[k] * rotationSin[k];
        sines[k] = s;
        cosines[k] = c;

        left += s * leftAmplitude[k];
        leftAmplitude[k] += leftIncrement[k];

        if (stereo)
        {
            right += s * rightAmplitude[k];
            rightAmplitude[k] += rightIncrement[k];
        }
    }

    if (! stereo)
        right = left;

    if (++renormCounter >= renormInterval)
    {
        renormCounter = 0;
        renormalise();
    }

    advancePosition();
}

// Averages the two sides, which for a mono snapshot gives back the same signal.
float HarmonicSnapshotOscillator::getNextSample()
{
    float left, right;
    getNextStereoSample (left, right);
    return (left + right) * 0.5f;
}
