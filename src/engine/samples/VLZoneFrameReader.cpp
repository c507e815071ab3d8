/*
 * Reads a zone's frames, taking each range from the preload, a whole-file buffer or the file, and
 * giving silence when there is no source. The calls form layers: readStream applies the zone's
 * end, readFramesLooped wraps at the loop's end, readFrames blends the loop crossfade, and
 * plainRead picks the source. Positions are frames in the file, not offsets into the zone. The
 * preload and whole-file buffer are kept as plain pointers, so they must outlive their use here.
 */
#include "engine/samples/VLZoneFrameReader.h"

VLZoneFrameReader::VLZoneFrameReader (const VLZoneReadSettings& settingsToUse, VLWaveCacheFile* fileToRead, Scratch& scratchToUse) noexcept
    : settings (settingsToUse),
      fade (VLLoopCrossfade::of (settingsToUse)),
      file (fileToRead),
      scratch (scratchToUse)
{
}

void VLZoneFrameReader::setPreload (const juce::AudioBuffer<float>* newPreload, int newPreloadLength) noexcept
{
    preload = newPreload;
    // Capped at the buffer's real size, because plainRead trusts this length when it copies.
    preloadLength = newPreload != nullptr ? juce::jmin (newPreloadLength, newPreload->getNumSamples()) : 0;
}

void VLZoneFrameReader::setWholeFileBuffer (const juce::AudioBuffer<float>* frames) noexcept
{
    wholeFile = frames;
}

//==============================================================================
void VLZoneFrameReader::readFrames (juce::AudioBuffer<float>& destination, int count, juce::int64 position, int destStart, bool crossfade)
{
    if (count <= 0)
        return;

    if (! crossfade || ! fade.isActive())
    {
        plainRead (destination, destStart, count, position);
        return;
    }

    // The request splits into frames before the fade, inside it and after it. With a fade of 100
    // frames starting at 900, a read of 200 from 850 gives 50 plain, 100 blended and 50 plain.
    const auto before = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, fade.fadeStart - position);

    if (before > 0)
        plainRead (destination, destStart, before, position);

    if (before == count)
        return;

    const auto fadePosition = position + before;
    const auto offset = fadePosition - fade.fadeStart;
    const auto blended = (int) juce::jlimit ((juce::int64) 0, (juce::int64) (count - before), fade.length - offset);
    const auto blendStart = destStart + before;

    if (blended > 0)
    {
        // The loop's own frames go straight to the destination; the frames before the
        // loop start come through the scratch a piece at a time and are blended in.
        plainRead (destination, blendStart, blended, fadePosition);

        const auto numChannels = juce::jmin (2, destination.getNumChannels());
        const auto equalPower = settings.isEqualPower();

        for (int done = 0; done < blended;)
        {
            const auto piece = juce::jmin (blended - done, scratch.getNumFrames());
            // Each round overwrites the scratch, so a piece must be blended before the next one is
            // read.
            plainRead (scratch.beforeLoop, 0, piece, fade.getSourceFrame (fadePosition + done));

            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* loopTail = destination.getWritePointer (channel, blendStart + done);
                const auto* beforeLoop = scratch.beforeLoop.getReadPointer (channel);

                // The fade index counts from the start of the fade, not of the piece, so the curve
                // runs on unbroken from piece to piece.
                for (int i = 0; i < piece; ++i)
                    loopTail[i] = fade.blend (loopTail[i], beforeLoop[i], offset + done + i, equalPower);
            }

            done += piece;
        }
    }

    if (before + blended < count)
        plainRead (destination, blendStart + blended, count - before - blended, fadePosition + blended);
}

// Fills the destination across as many loop passes as it needs and returns the position where the
// next call should carry on. Progress depends on the folded position being no later than loopEnd.
juce::int64 VLZoneFrameReader::readFramesLooped (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position)
{
    if (count <= 0)
        return position;

    int filled = 0;

    while (filled < count)
    {
        const auto remaining = count - filled;

        // Without a loop nothing here stops at the zone's end; readStream handles that for its own
        // callers.
        if (! settings.loopEnabled)
        {
            readFrames (destination, remaining, position, destStart + filled, false);
            return position + remaining;
        }

        position = settings.foldIntoLoop (position);

        if (position + remaining <= settings.loopEnd)
        {
            readFrames (destination, remaining, position, destStart + filled, true);
            return position + remaining;
        }

        // loopEnd is itself played, hence the + 1. With a loop of 100 to 199, reading 25 frames
        // from 190 takes 10 here, then 15 from 100, and returns 115. The check above ensures this
        // never exceeds the frames remaining.
        const auto toLoopEnd = (int) (settings.loopEnd - position + 1);
        readFrames (destination, toLoopEnd, position, destStart + filled, true);
        filled += toLoopEnd;
        position = settings.loopStart;
    }

    return position;
}

void VLZoneFrameReader::readStream (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 streamPosition)
{
    if (count <= 0)
        return;

    if (settings.loopEnabled)
    {
        readFramesLooped (destination, destStart, count, streamPosition);
        return;
    }

    // The zone's last frame is included: with end 999, 10 frames from 995 give 5 playable and 5
    // cleared. A start beyond the end gives none.
    const auto playable = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, settings.end - streamPosition + 1);

    if (playable > 0)
        readFrames (destination, playable, streamPosition, destStart, false);

    if (playable < count)
        destination.clear (destStart + playable, count - playable);
}

//==============================================================================
void VLZoneFrameReader::plainRead (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position)
{
    if (count <= 0)
        return;

    // Only a range strictly inside the preload is copied from it; one that touches its
    // first or last frame goes to the file.
    const auto offset = position - settings.start;

    // With a preload of 1000 frames, offset 1 and count 998 are copied, while a count of 999 is
    // not. The preload needs as many channels as are copied.
    if (preload != nullptr && offset > 0 && offset + count < preloadLength)
    {
        for (int channel = 0; channel < juce::jmin (2, destination.getNumChannels()); ++channel)
            destination.copyFrom (channel, destStart, preload->getReadPointer (channel, (int) offset), count);

        return;
    }

    if (wholeFile != nullptr)
        readFromWholeFile (destination, destStart, count, position);
    else if (file != nullptr)
        readFromFile (destination, destStart, count, position);
    else
        destination.clear (destStart, count);
}

void VLZoneFrameReader::readFromWholeFile (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position)
{
    const auto available = (juce::int64) wholeFile->getNumSamples();
    const auto first = juce::jlimit ((juce::int64) 0, available, position);
    const auto last = juce::jlimit ((juce::int64) 0, available, position + count);
    const auto leading = (int) (first - position);
    const auto copied = (int) (last - first);

    // Clearing the whole range first leaves only the overlap to copy: 10 frames from 95 in a
    // 100-frame buffer copy 5 and leave 5 silent.
    destination.clear (destStart, count);

    if (copied <= 0 || wholeFile->getNumChannels() == 0)
        return;

    for (int channel = 0; channel < juce::jmin (2, destination.getNumChannels()); ++channel)
    {
        // A one-channel buffer feeds both destination channels.
        const auto sourceChannel = juce::jmin (channel, wholeFile->getNumChannels() - 1);
        destination.copyFrom (channel, destStart + leading, wholeFile->getReadPointer (sourceChannel, (int) first), copied);
    }
}

void VLZoneFrameReader::readFromFile (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position)
{
    for (int done = 0; done < count;)
    {
        // The file's lock is taken anew for each piece, so other users can get in between, and a
        // failed try silences only that piece.
        const auto piece = juce::jmin (count - done, maxFramesPerFileRead);

        if (fileAccess == FileAccess::tryOnly)
        {
            // Only tried: the audio thread never waits for a fill that holds the file.
            if (! file->tryReadSamples (&destination, destStart + done, piece, position + done))
            {
                destination.clear (destStart + done, piece);
                framesMissed += piece;
            }
        }
        else
        {
            file->readSamples (&destination, destStart + done, piece, position + done);
        }

        done += piece;
    }
}
