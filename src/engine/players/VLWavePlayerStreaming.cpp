#include "engine/players/VLWavePlayer.h"

#include "engine/samples/VLSamplerSound.h"

#include <algorithm>
#include <cmath>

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

    auto need = (int) span + 1 + historyFrames;

    const auto looping = blockSettings.loopEnabled;
    const auto end = (juce::int64) blockSettings.end;
    const auto insideSample = looping || (source.file->isOpen.load() && firstFrame + need < end);

    // The stream ends among these frames: what lies past the end is silence.
    if (! insideSample)
        need = (int) juce::jmax ((juce::int64) 0, end - firstFrame + 1);

    // Mostly the loader holds all the frames in one buffer: they are read where they lie.
    int heldIndex = 0;
    const auto* held = insideSample ? loader.peekFrames (firstFrame, need, heldIndex) : nullptr;
    const float* frames[2] {};

    if (held != nullptr)
    {
        frames[0] = held->getReadPointer (0, heldIndex);
        frames[1] = held->getReadPointer (1, heldIndex);
    }
    else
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

    // A mono file's frames are the same on both channels: interpolated once.
    const auto isMono = source.file->numChannels == 1;
    const auto* sourceLeft = frames[0];
    const auto* sourceRight = frames[isMono ? 0 : 1];
    auto* left = out[0];
    auto* right = out[1];
    // Positions never go below the block's first frame, so truncation is the floor.
    const auto first = (double) firstFrame;
    auto position = streamPosition;
    auto written = 0;
    auto ended = false;

    for (int s = 0; s < numSlices && ! ended; ++s)
    {
        const auto& slice = slices[(size_t) s];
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

    streamPosition = position;
    samplesPlayed += written;

    // The frames the next block starts with, so none is read twice.
    const auto nextFirstFrame = (juce::int64) position;
    historyStart = nextFirstFrame;
    historyLength = (int) juce::jlimit ((juce::int64) 0, (juce::int64) historyFrames, (juce::int64) need - (nextFirstFrame - firstFrame));

    if (historyLength > 0)
        for (int channel = 0; channel < 2; ++channel)
            std::copy_n (frames[channel] + (nextFirstFrame - firstFrame), historyLength, history[channel]);

    if (held != nullptr)
        loader.finishPeek (firstFrame, need);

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
