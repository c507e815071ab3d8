#pragma once

#include "engine/players/VLWavePlayer.h"
#include "engine/players/VLWavePlayerSliceControls.h"

#include "engine/players/VLPlainFrameLoop.h"
#include "engine/samples/VLSamplerSound.h"

#include <cmath>

/*  The memory-mode render of a wave player, inlined into the player's render: every
    player calls it every block, and as a call its entry and exit were a good part of
    the block's fixed cost. Only the player's render file includes this. */

/** The frames one memory-mode block reads: the whole-file buffer's channels and the
    loop crossfade. Frames before the fade and inside the buffer (nearly all of them)
    are plain array reads that the render loop inlines. */
struct VLMemoryFrames
{
    VLMemoryFrames (const juce::AudioBuffer<float>& buffer, const VLLoopCrossfade& crossfade, bool equalPowerFade) noexcept
        : numFrames (buffer.getNumSamples()),
          fade (crossfade),
          equalPower (equalPowerFade),
          plainEnd (crossfade.isActive() ? juce::jmin (numFrames, crossfade.fadeStart) : numFrames)
    {
    }

    float read (const float* channel, juce::int64 frame) const noexcept
    {
        if ((juce::uint64) frame < (juce::uint64) plainEnd)
            return channel[frame];

        return readOutsidePlainRange (channel, frame);
    }

    float readOutsidePlainRange (const float* channel, juce::int64 frame) const noexcept
    {
        if (frame < 0 || frame >= numFrames)
            return 0.0f;

        const auto value = channel[frame];

        if (! fade.contains (frame))
            return value;

        const auto sourceFrame = fade.getSourceFrame (frame);
        const auto before = (sourceFrame >= 0 && sourceFrame < numFrames) ? channel[sourceFrame] : 0.0f;
        return fade.blend (value, before, frame - fade.fadeStart, equalPower);
    }

    const juce::int64 numFrames;
    const VLLoopCrossfade fade;
    const bool equalPower;
    const juce::int64 plainEnd;
};

forcedinline int VLWavePlayer::renderMemory (const VLPlayerOutput& out, int count, const std::shared_ptr<VLModulationData>& modulation)
{
    const auto* frames = source.file->preloadLoaded.load() ? source.file->preloadBuffer.get() : nullptr;

    if (frames == nullptr || frames->getNumChannels() < 1)
    {
        // The sampler loads the whole file for every memory-mode zone; without it there is nothing to play.
        stopAfterBlock = true;
        return 0;
    }

    computeSliceControls (count, modulation);

    auto ended = false;
    const auto written = withOutputWriter (out, [&] (const auto& writer) { return playMemorySlices (writer, *frames, ended); });
    endModeBlock (written, ended);
    return written;
}

template <typename Writer>
int VLWavePlayer::playMemorySlices (const Writer& out, const juce::AudioBuffer<float>& frames, bool& ended) noexcept
{
    const VLMemoryFrames reader (frames, blockFade, blockSettings.isEqualPower());
    const auto isStereo = frames.getNumChannels() >= 2;
    const auto* sourceLeft = frames.getReadPointer (0);
    const auto* sourceRight = frames.getReadPointer (isStereo ? 1 : 0);
    const auto looping = blockSettings.loopEnabled;
    const auto loopStart = memoryBounds.loopStart;
    const auto loopLength = memoryBounds.loopLength;
    const auto loopEnd = memoryBounds.loopEnd;
    const auto end = memoryBounds.end;
    const auto plain = juce::jmin (reader.numFrames, memoryBounds.plainLimit);

    auto position = memoryPosition;
    const auto firstFrame = (juce::int64) position;
    auto written = 0;

    // Positions never go below 0, so truncation is the floor.
    for (int s = 0; s < numSlices && ! ended; ++s)
    {
        // Copied out, so that the loop keeps them in registers: its stores could otherwise
        // change the slice, as far as the compiler can tell, and it would read them again.
        const auto slice = slices[(size_t) s];
        const auto increment = (double) slice.increment;
        const auto sliceOut = out.from (slice.start);
        auto k = 0;

        // Most samples read two frames inside the plain range, short of the loop end
        // and the zone's end, with a gain that is not silent: the tight loop below
        // does only their arithmetic, which is the general loop's to the bit.
        if (increment > 0.0
            && ! (VLSliceGainRamp::mayBeSilent (slice.leftFrom, slice.leftStep, 0, slice.length)
                  && VLSliceGainRamp::mayBeSilent (slice.rightFrom, slice.rightStep, 0, slice.length)))
        {
            // Positions are summed one sample at a time, so a sample's frames are not
            // exactly where a product puts them: a frame to spare covers that.
            const auto room = ((double) plain - 1.0 - position) / increment;
            const auto fast = room > 0.0 ? (int) juce::jmin ((double) slice.length, room) : 0;

            VLPlainFrameLoop::render (isStereo, sliceOut, sourceLeft, sourceRight, increment, slice.leftFrom, slice.leftStep,
                                      slice.rightFrom, slice.rightStep, 0, fast, position);
            k = fast;
            written += k;
        }

        for (; k < slice.length; ++k)
        {
            auto next = position + increment;
            const auto nextFrame = (juce::int64) next;
            const auto frame = (juce::int64) position;
            auto first = frame, second = frame + 1;

            if (looping)
            {
                // The overshoot past the loop end carries over, so short loops stay in
                // tune and the positions match the streamed ones, which are unrolled.
                if (nextFrame > loopEnd)
                    next = loopStart + std::fmod (next - loopStart, loopLength);

                if (second > loopEnd)
                {
                    first = blockSettings.foldIntoLoop (frame);
                    second = blockSettings.foldIntoLoop (frame + 1);
                }
            }
            else if (end < nextFrame)
            {
                ended = true;
                second = frame;
            }
            else if (second > end)
            {
                // The zone's last frame is not blended with the audio that follows it in the file.
                second = end;
            }

            const auto leftGain = VLSliceGainRamp::gainAt (slice.leftFrom, slice.leftStep, k);
            const auto rightGain = VLSliceGainRamp::gainAt (slice.rightFrom, slice.rightStep, k);

            if (leftGain != 0.0f || rightGain != 0.0f)
            {
                const auto fraction = (float) (position - (double) frame);
                const auto l = (1.0f - fraction) * reader.read (sourceLeft, first) + fraction * reader.read (sourceLeft, second);
                const auto r = isStereo ? (1.0f - fraction) * reader.read (sourceRight, first) + fraction * reader.read (sourceRight, second)
                                        : l;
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

    memoryPosition = position;

    // The next block's first frames are asked for now, while the other players render, and
    // noted to be asked for again just before this player renders when many players sound
    // (see VLFramesAhead): a note that reads frames of its own (a file per zone, or a pitch
    // no other note plays) would otherwise wait for them at its next block's start, and
    // for those past the first lines: the next block reads about as many frames as this one.
    if (const auto next = (juce::int64) position; ! ended && next >= 0 && next < reader.numFrames)
    {
        framesAhead.set (sourceLeft + next, isStereo ? sourceRight + next : nullptr, reader.numFrames - next);
        framesAhead.setFramesToRead (next - firstFrame + 2);
        framesAhead.prefetch();
    }
    else
    {
        framesAhead.clear();
    }

    return written;
}
