/*
 * Plays a note from its file's whole-file buffer, blending neighbouring frames linearly.
 * renderMemory limits the zone's settings to the frames loaded, derives the loop crossfade from
 * them, then moves memoryPosition through the buffer and writes into workBuffer. readFrame fetches
 * the samples and mixes in the crossfade, so blockSettings and blockFade have to be up to date
 * before it is called. A note that ends inside the block returns fewer samples than asked for and
 * sets waitingForRetrigger or stopAfterBlock.
 */
#include "engine/players/VLWavePlayer.h"

#include "engine/samples/VLSamplerSound.h"

#include <cmath>

float VLWavePlayer::readFrame (const juce::AudioBuffer<float>& frames, int channel, juce::int64 frame) const noexcept
{
    const auto numFrames = (juce::int64) frames.getNumSamples();

    // Compared in 64 bits, before the cast to int below, so a huge frame number cannot wrap round
    // to a valid index.
    if (frame < 0 || frame >= numFrames)
        return 0.0f;

    const auto value = frames.getSample (channel, (int) frame);

    if (! blockFade.contains (frame))
        return value;

    const auto sourceFrame = blockFade.getSourceFrame (frame);
    // The frame to fade with may lie outside the buffer; it then counts as silence.
    const auto before = (sourceFrame >= 0 && sourceFrame < numFrames) ? frames.getSample (channel, (int) sourceFrame) : 0.0f;
    return blockFade.blend (value, before, frame - blockFade.fadeStart, blockSettings.isEqualPower());
}

int VLWavePlayer::renderMemory (int count, const std::shared_ptr<VLModulationData>& modulation)
{
    // The last argument keeps the present storage when it is large enough, so a block no longer
    // than earlier ones allocates nothing.
    workBuffer.setSize (2, count, false, false, true);
    // Needed because the loop leaves samples unwritten where both gains are 0, and may stop before
    // count.
    workBuffer.clear();

    const auto* frames = source.file->preloadLoaded.load() ? source.file->preloadBuffer.get() : nullptr;

    if (frames == nullptr || frames->getNumChannels() < 1)
    {
        // The sampler loads the whole file for every memory-mode zone; without it there is nothing to play.
        stopAfterBlock = true;
        return 0;
    }

    // A copy, so limiting the end below leaves the zone's own settings alone. The end is
    // inclusive: with 1000 frames loaded, an end of 1000 or more becomes 999.
    blockSettings = source.zone->getReadSettings();

    // The whole-file buffer holds at most the file's first 100 seconds; the note ends there.
    if (const auto loaded = source.file->loadedLength.load(); loaded > 0 && blockSettings.end >= loaded)
        blockSettings.end = loaded - 1;

    // Worked out after the end has been limited, and before the loop calls readFrame.
    blockFade = VLLoopCrossfade::of (blockSettings);
    computeSliceControls (count, modulation);

    const auto isStereo = frames->getNumChannels() >= 2;
    const auto looping = blockSettings.loopEnabled;
    const auto loopStart = (double) blockSettings.loopStart;
    const auto loopLength = (double) blockSettings.getLoopLength();
    const auto end = (juce::int64) blockSettings.end;

    auto* left = workBuffer.getWritePointer (0);
    auto* right = workBuffer.getWritePointer (1);
    auto written = 0;
    auto ended = false;

    for (int i = 0; i < count; ++i)
    {
        const auto position = memoryPosition;
        auto next = position + (double) increments[(size_t) i];
        const auto nextFrame = (juce::int64) std::floor (next);
        const auto frame = (juce::int64) std::floor (position);
        juce::int64 first, second;

        // With loopStart 100, loopEnd 199 and a loop length of 100, a next position of 200.5 wraps
        // to 100 + fmod (100.5, 100) = 100.5.
        if (looping)
        {
            // The overshoot past the loop end carries over, so short loops stay in
            // tune and the positions match the streamed ones, which are unrolled.
            if (nextFrame > blockSettings.loopEnd)
                next = loopStart + std::fmod (next - loopStart, loopLength);

            first = blockSettings.foldIntoLoop (frame);
            // The neighbour of the loop's last frame lies past loopEnd, so it is folded as well
            // and the blend stays inside the loop.
            second = blockSettings.foldIntoLoop (frame + 1);
        }
        else if (end < nextFrame)
        {
            // This sample is still played, from its own frame unblended. With an end of 999,
            // position 998.6 and increment 1.5, next is 1000.1, so frame 998 is the last one
            // heard.
            ended = true;
            first = second = frame;
        }
        else
        {
            // The zone's last frame is not blended with the audio that follows it in the file.
            first = frame;
            second = juce::jmin (frame + 1, end);
        }

        const auto leftGain = leftGains[(size_t) i];
        const auto rightGain = rightGains[(size_t) i];

        // Silent samples skip the reads, but the position below still moves on, so the note keeps
        // its place.
        if (leftGain != 0.0f || rightGain != 0.0f)
        {
            // At position 12.25 the fraction is 0.25: three quarters of frame 12 and one quarter
            // of frame 13.
            const auto fraction = (float) (position - (double) frame);
            const auto l = (1.0f - fraction) * readFrame (*frames, 0, first) + fraction * readFrame (*frames, 0, second);
            const auto r = isStereo ? (1.0f - fraction) * readFrame (*frames, 1, first) + fraction * readFrame (*frames, 1, second)
                                    : l;
            left[i] = l * leftGain;
            right[i] = r * rightGain;
        }

        memoryPosition = next;
        ++samplesPlayed;
        written = i + 1;

        if (ended)
            break;
    }

    if (ended)
    {
        // A retriggering note keeps its player and waits for the next repeat.
        if (retriggerEnabled)
            waitingForRetrigger = true;
        else
            stopAfterBlock = true;
    }

    // A finished envelope does not stop a retriggering note, since applyZoneTiming starts the
    // envelope again.
    if (ampEnvEnabled && ! ampEnvelope.isActive() && ! retriggerEnabled)
        stopAfterBlock = true;

    return written;
}
