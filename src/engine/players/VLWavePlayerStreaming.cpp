#include "engine/players/VLWavePlayer.h"
#include "engine/players/VLSliceGainRamp.h"

#include "engine/players/VLPlainFrameLoop.h"
#include "engine/samples/VLSamplerSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
/** One channel's frames of a block in one run of memory, indexed from the block's first frame. */
struct OneRun
{
    const float* frames;

    float operator[] (juce::int64 index) const noexcept    { return frames[index]; }
};

/** One channel's frames of a block in two runs: the end of one buffer, then the start of the next. */
struct TwoRuns
{
    const float* first;
    const float* second;
    int split;      // frames in the first run

    float operator[] (juce::int64 index) const noexcept    { return index < split ? first[index] : second[index - split]; }
};

/** A block's frames indexed by their stream positions, as the plain loop reads them. */
template <typename Frames>
struct AtStreamPositions
{
    AtStreamPositions (const Frames& blockFrames, juce::int64 blockFirstFrame) noexcept
        : frames (blockFrames), firstFrame (blockFirstFrame) {}

    float operator[] (juce::int64 position) const noexcept  { return frames[position - firstFrame]; }

    Frames frames;
    juce::int64 firstFrame;
};

/** One run's frames indexed by their stream positions from the address where position 0
    would lie, so that each read is a single indexed load, as in memory mode, instead of a
    subtraction per frame. That address may lie before the run: it is kept as an integer
    and only positions inside the run are ever read through it. */
template <>
struct AtStreamPositions<OneRun>
{
    AtStreamPositions (const OneRun& run, juce::int64 firstFrame) noexcept
        : origin (reinterpret_cast<std::uintptr_t> (run.frames) - (std::uintptr_t) firstFrame * sizeof (float)) {}

    float operator[] (juce::int64 position) const noexcept  { return reinterpret_cast<const float*> (origin)[position]; }

    std::uintptr_t origin;
};
} // namespace

template <typename Writer, typename Frames>
int VLWavePlayer::renderStreamedFrames (const Writer& out, int from, int to, const Frames& sourceLeft, const Frames& sourceRight,
                                        bool isMono, juce::int64 firstFrame, int need, double& position, bool& ended) noexcept
{
    const auto looping = blockSettings.loopEnabled;
    const auto end = (juce::int64) blockSettings.end;
    // Positions never go below the block's first frame, so truncation is the floor.
    const auto first = (double) firstFrame;
    auto written = 0;

    for (int s = 0; s < numSlices && ! ended; ++s)
    {
        // Copied out, so that the loop keeps them in registers: its stores could otherwise
        // change the slice, as far as the compiler can tell, and it would read them again.
        const auto slice = slices[(size_t) s];
        const auto increment = (double) slice.increment;
        const auto sliceOut = out.from (slice.start);

        const auto kFrom = juce::jmax (0, from - slice.start);
        const auto kTo = juce::jmin (slice.length, to - slice.start);
        auto k = kFrom;

        // Most samples read two frames well inside the block's, short of the zone's end,
        // with a gain that is not silent: the tight loop below does only their
        // arithmetic, which is the general loop's to the bit. Positions are summed one
        // sample at a time, not where a product puts them: a frame to spare covers that.
        if (kTo > kFrom && increment > 0.0
            && ! (VLSliceGainRamp::mayBeSilent (slice.leftFrom, slice.leftStep, kFrom, kTo)
                  && VLSliceGainRamp::mayBeSilent (slice.rightFrom, slice.rightStep, kFrom, kTo)))
        {
            auto room = ((double) (need - 1) - (position - first)) / increment;

            if (! looping)
                room = juce::jmin (room, ((double) end - position) / increment);

            const auto kFast = room > 0.0 ? kFrom + (int) juce::jmin ((double) (kTo - kFrom), room) : kFrom;

            VLPlainFrameLoop::render (! isMono, sliceOut, AtStreamPositions<Frames> { sourceLeft, firstFrame },
                                      AtStreamPositions<Frames> { sourceRight, firstFrame }, increment, slice.leftFrom,
                                      slice.leftStep, slice.rightFrom, slice.rightStep, kFrom, kFast, position);

            k = kFast;
            written += k - kFrom;
        }

        for (; k < kTo; ++k)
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
                sliceOut.put (k, l * leftGain, r * rightGain);
            }
            else
            {
                sliceOut.put (k, 0.0f, 0.0f);
            }

            position = next;
            ++written;

            if (ended)
                break;
        }
    }

    return written;
}

int VLWavePlayer::renderStreamedPiece (const VLPlayerOutput& out, int from, int to, juce::int64 firstFrame, double span,
                                       int maxFrames, bool& ended) noexcept
{
    auto need = juce::jmin ((int) span + historyFrames, maxFrames);

    const auto looping = blockSettings.loopEnabled;
    const auto end = (juce::int64) blockSettings.end;
    const auto insideSample = looping || (source.file->isOpen.load() && firstFrame + need < end);

    // The stream ends among these frames: what lies past the end is silence.
    if (! insideSample)
        need = (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxFrames, end - firstFrame + 1);

    // Mostly the loader holds the frames in one buffer, or at the end of one and the start
    // of the next: they are read where they lie.
    VLSampleLoader::HeldRun runs[2];
    const auto numRuns = insideSample ? loader.peekFrames (firstFrame, need, runs) : 0;
    // A mono file's frames are the same on both channels: interpolated once.
    const auto isMono = source.file->numChannels == 1;
    const float* frames[2] {};

    if (numRuns == 0)
    {
        auto* const* copied = scratch->getStream();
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
    const auto play = [&] (const auto& writer)
    {
        return numRuns == 2
            ? renderStreamedFrames (writer, from, to, TwoRuns { runs[0].channels[0], runs[1].channels[0], runs[0].numFrames },
                                    TwoRuns { runs[0].channels[rightChannel], runs[1].channels[rightChannel], runs[0].numFrames },
                                    isMono, firstFrame, need, position, ended)
            : renderStreamedFrames (writer, from, to, OneRun { frames[0] }, OneRun { frames[rightChannel] }, isMono, firstFrame,
                                    need, position, ended);
    };
    const auto written = withOutputWriter (out, play);

    streamPosition = position;

    // A block that copied its frames may have used up a loader buffer, which has then
    // handed over: the frames from the next block's first on are kept, so that the next
    // block need not read them again. Read in place, the buffer hands over only once the
    // stream has left it, and the loader still holds them.
    const auto nextFirstFrame = (juce::int64) position;
    historyStart = nextFirstFrame;
    historyLength = 0;

    if (numRuns == 0)
    {
        const auto kept = (int) juce::jmin ((juce::int64) need, nextFirstFrame - firstFrame);
        historyLength = juce::jlimit (0, historyCapacity, need - kept);

        for (int channel = 0; channel < 2; ++channel)
            std::copy_n (frames[channel] + kept, historyLength, history[channel]);
    }

    if (numRuns > 0)
    {
        framesAhead = loader.finishPeek (firstFrame, (int) (nextFirstFrame - firstFrame), to - from, need, isMono ? 1 : 2);
        framesAhead.prefetch();
    }
    else
    {
        framesAhead.clear();
    }

    return written;
}
