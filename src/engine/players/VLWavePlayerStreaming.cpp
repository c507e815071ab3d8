#include "engine/players/VLWavePlayer.h"

#include "engine/samples/VLSamplerSound.h"

#include <algorithm>
#include <cmath>

namespace
{
/** One channel's frames of a block in one run of memory, indexed from the block's first frame. */
struct OneRun
{
    const float* frames;

    float operator[] (int index) const noexcept    { return frames[index]; }
};

/** One channel's frames of a block in two runs: the end of one buffer, then the start of the next. */
struct TwoRuns
{
    const float* first;
    const float* second;
    int split;      // frames in the first run

    float operator[] (int index) const noexcept    { return index < split ? first[index] : second[index - split]; }
};
} // namespace

template <typename Frames>
int VLWavePlayer::renderStreamedFrames (float* const* out, const Frames& sourceLeft, const Frames& sourceRight, bool isMono,
                                        juce::int64 firstFrame, int need, double& position, bool& ended) noexcept
{
    const auto looping = blockSettings.loopEnabled;
    const auto end = (juce::int64) blockSettings.end;
    auto* left = out[0];
    auto* right = out[1];
    // Positions never go below the block's first frame, so truncation is the floor.
    const auto first = (double) firstFrame;
    auto written = 0;

    for (int s = 0; s < numSlices && ! ended; ++s)
    {
        // Copied out, so that the loop keeps them in registers: its stores could otherwise
        // change the slice, as far as the compiler can tell, and it would read them again.
        const auto slice = slices[(size_t) s];
        const auto increment = (double) slice.increment;
        auto* outLeft = left + slice.start;
        auto* outRight = right + slice.start;

        for (int k = 0; k < slice.length; ++k)
        {
            const auto offset = position - first;
            const auto next = position + increment;
            const auto frame = (int) offset;
            auto second = frame + 1;

            if (! looping && (juce::int64) next > end)
            {
                second = frame;
                ended = true;
            }

            const auto leftGain = VLSliceGainRamp::gainAt (slice.leftFrom, slice.leftStep, k);
            const auto rightGain = VLSliceGainRamp::gainAt (slice.rightFrom, slice.rightStep, k);

            if (frame >= 0 && frame < need && (leftGain != 0.0f || rightGain != 0.0f))
            {
                second = juce::jlimit (0, need - 1, second);
                const auto fraction = (float) (offset - (double) frame);
                const auto l = (1.0f - fraction) * sourceLeft[frame] + fraction * sourceLeft[second];
                const auto r = isMono ? l : (1.0f - fraction) * sourceRight[frame] + fraction * sourceRight[second];
                outLeft[k] = l * leftGain;
                outRight[k] = r * rightGain;
            }
            else
            {
                outLeft[k] = outRight[k] = 0.0f;
            }

            position = next;
            ++written;

            if (ended)
                break;
        }
    }

    return written;
}

int VLWavePlayer::renderStreaming (float* const* out, int count, const std::shared_ptr<VLModulationData>& modulation)
{
    blockSettings = source.zone->getReadSettings();
    computeSliceControls (count, modulation);

    const auto firstFrame = (juce::int64) std::floor (streamPosition);

    // The frames this block reads. The render below sums its positions sample by sample;
    // one product per slice differs from that sum by far less than the frame added here.
    auto span = streamPosition - (double) firstFrame;

    for (int s = 0; s < numSlices; ++s)
        span += (double) slices[(size_t) s].increment * (double) slices[(size_t) s].length;

    auto need = (int) span + historyFrames;

    const auto looping = blockSettings.loopEnabled;
    const auto end = (juce::int64) blockSettings.end;
    const auto insideSample = looping || (source.file->isOpen.load() && firstFrame + need < end);

    // The stream ends among these frames: what lies past the end is silence.
    if (! insideSample)
        need = (int) juce::jmax ((juce::int64) 0, end - firstFrame + 1);

    // Mostly the loader holds the frames in one buffer, or at the end of one and the start
    // of the next: they are read where they lie.
    VLSampleLoader::HeldRun runs[2];
    const auto numRuns = insideSample ? loader.peekFrames (firstFrame, need, runs) : 0;
    // A mono file's frames are the same on both channels: interpolated once.
    const auto isMono = source.file->numChannels == 1;
    const float* frames[2] {};

    if (numRuns == 0)
    {
        auto* const* copied = scratch->getStream (need);
        frames[0] = copied[0];
        frames[1] = copied[1];

        if (need >= 1)
        {
            auto fromHistory = 0;

            if (historyLength > 0 && historyStart <= firstFrame && firstFrame < historyStart + historyLength)
                fromHistory = juce::jmin (need, (int) (historyStart + historyLength - firstFrame));

            if (fromHistory > 0)
                for (int channel = 0; channel < 2; ++channel)
                    std::copy_n (history[channel] + (firstFrame - historyStart), fromHistory, copied[channel]);

            if (need > fromHistory)
            {
                juce::AudioBuffer<float> destination (copied, 2, need);
                loader.readSamples (destination, fromHistory, need - fromHistory, firstFrame + fromHistory);
            }
        }
    }
    else
    {
        frames[0] = runs[0].channels[0];
        frames[1] = runs[0].channels[1];
    }

    const auto rightChannel = isMono ? 0 : 1;
    auto position = streamPosition;
    auto ended = false;
    const auto written = numRuns == 2
        ? renderStreamedFrames (out, TwoRuns { runs[0].channels[0], runs[1].channels[0], runs[0].numFrames },
                                TwoRuns { runs[0].channels[rightChannel], runs[1].channels[rightChannel], runs[0].numFrames },
                                isMono, firstFrame, need, position, ended)
        : renderStreamedFrames (out, OneRun { frames[0] }, OneRun { frames[rightChannel] }, isMono, firstFrame, need, position, ended);

    streamPosition = position;
    samplesPlayed += written;

    // A block that copied its frames may have used up a loader buffer, which has then
    // handed over: the frames from the next block's first on are kept, so that the next
    // block need not read them again. Read in place, the buffer hands over only once the
    // stream has left it, and the loader still holds them.
    const auto nextFirstFrame = (juce::int64) position;
    historyStart = nextFirstFrame;
    historyLength = 0;

    if (numRuns == 0)
    {
        const auto from = (int) juce::jmin ((juce::int64) need, nextFirstFrame - firstFrame);
        historyLength = juce::jlimit (0, historyCapacity, need - from);

        for (int channel = 0; channel < 2; ++channel)
            std::copy_n (frames[channel] + from, historyLength, history[channel]);
    }

    if (numRuns > 0)
        loader.finishPeek (firstFrame, (int) (nextFirstFrame - firstFrame));

    if (ended)
    {
        if (retriggerEnabled)
        {
            endReached = true;
            waitingForRetrigger = true;
        }
        else
        {
            stopAfterBlock = true;
        }
    }

    if (ampEnvEnabled && ! ampEnvelope.isActive() && ! retriggerEnabled)
        stopAfterBlock = true;

    return written;
}
