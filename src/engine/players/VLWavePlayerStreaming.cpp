#include "engine/players/VLWavePlayer.h"

#include "engine/samples/VLSamplerSound.h"

#include <cmath>

int VLWavePlayer::renderStreaming (int count, const std::shared_ptr<VLModulationData>& modulation)
{
    workBuffer.setSize (2, count, false, false, true);
    workBuffer.clear();

    blockSettings = source.zone->getReadSettings();
    computeSliceControls (count, modulation);

    const auto firstFrame = (juce::int64) std::floor (streamPosition);
    auto span = streamPosition - (double) firstFrame;

    for (int i = 0; i < count; ++i)
        span += (double) increments[(size_t) i];

    auto need = (int) std::floor (span) + historyFrames;

    if (streamBuffer.getNumSamples() < need)
        streamBuffer.setSize (2, need, false, false, true);

    const auto looping = blockSettings.loopEnabled;
    const auto end = (juce::int64) blockSettings.end;

    if (! (looping || (source.file->isOpen.load() && firstFrame + need < end)))
    {
        // The stream ends among these frames: what lies past the end is silence.
        streamBuffer.clear();
        need = (int) juce::jmax ((juce::int64) 0, end - firstFrame + 1);
    }

    if (need >= 1)
    {
        auto fromHistory = 0;

        if (historyLength > 0 && historyStart <= firstFrame && firstFrame < historyStart + historyLength)
            fromHistory = juce::jmin (need, (int) (historyStart + historyLength - firstFrame));

        if (fromHistory > 0)
            for (int channel = 0; channel < 2; ++channel)
                streamBuffer.copyFrom (channel, 0, historyBuffer, channel, (int) (firstFrame - historyStart), fromHistory);

        if (need > fromHistory)
            loader.readSamples (streamBuffer, fromHistory, need - fromHistory, firstFrame + fromHistory);
    }

    const auto* sourceLeft = streamBuffer.getReadPointer (0);
    const auto* sourceRight = streamBuffer.getReadPointer (1);
    auto* left = workBuffer.getWritePointer (0);
    auto* right = workBuffer.getWritePointer (1);
    auto written = 0;
    auto ended = false;

    for (int i = 0; i < count; ++i)
    {
        const auto offset = streamPosition - (double) firstFrame;
        const auto next = streamPosition + (double) increments[(size_t) i];
        const auto frame = (int) std::floor (offset);
        auto second = frame + 1;

        if (! looping && (juce::int64) std::floor (next) > end)
        {
            second = frame;
            ended = true;
        }

        const auto leftGain = leftGains[(size_t) i];
        const auto rightGain = rightGains[(size_t) i];

        if (frame >= 0 && frame < need && (leftGain != 0.0f || rightGain != 0.0f))
        {
            second = juce::jlimit (0, need - 1, second);
            const auto fraction = (float) (offset - (double) frame);
            left[i] = ((1.0f - fraction) * sourceLeft[frame] + fraction * sourceLeft[second]) * leftGain;
            right[i] = ((1.0f - fraction) * sourceRight[frame] + fraction * sourceRight[second]) * rightGain;
        }

        streamPosition = next;
        ++samplesPlayed;
        written = i + 1;

        if (ended)
            break;
    }

    // The last frames of this block start the next one, so none is read twice.
    if (need < historyFrames + 1)
    {
        historyBuffer.clear();
        historyStart = historyLength = 0;
    }
    else
    {
        for (int channel = 0; channel < 2; ++channel)
            historyBuffer.copyFrom (channel, 0, streamBuffer, channel, need - historyFrames, historyFrames);

        historyStart = (int) (firstFrame + need - historyFrames);
        historyLength = historyFrames;
    }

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
