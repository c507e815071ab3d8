/*
 * Builds the in-memory opening of a zone and hands out readers over it. A build checks the file,
 * settles the size, fills the plain buffer from the file and then, when the loop alters that span,
 * fills a second buffer with the first as its source. The order matters: the plain buffer can
 * serve reads only once it is filled, and the resume position must belong to the buffer the
 * players will use. The result receives its preload in the last step, so a failed build returns an
 * outcome without one.
 */
#include "engine/samples/VLZonePreload.h"

#include <new>

// Allocates no frames; build fills the buffers before the object is shared as const. The size kept
// is the request, with anything below -1 already turned into 0, so it can exceed the plain
// buffer's length.
VLZonePreload::VLZonePreload (VLWaveCacheFile::Ptr fileToRead, const VLZoneReadSettings& settingsToUse, int size)
    : file (std::move (fileToRead)),
      settings (settingsToUse),
      requestedSize (size)
{
}

bool VLZonePreload::allocateBuffer (juce::AudioBuffer<float>& buffer, int numFrames)
{
    try
    {
        // Cleared, so that frames a read leaves unwritten are silent.
        buffer.setSize (2, numFrames, false, true, false);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

namespace
{
VLZonePreload::Allocator& getDefaultAllocator()
{
    static VLZonePreload::Allocator allocator;
    return allocator;
}

int limitFrames (int frames, int maxFrames, const juce::String& what, juce::StringArray& notes)
{
    if (frames <= maxFrames)
        return frames;

    notes.add (what + " of " + juce::String (frames) + " frames is longer than the limit of "
               + juce::String (maxFrames) + " frames (" + juce::String (VLZonePreload::maxSeconds, 0)
               + " seconds); using the limit");
    return maxFrames;
}
} // namespace

void VLZonePreload::setDefaultAllocator (Allocator allocator)
{
    getDefaultAllocator() = std::move (allocator);
}

VLZonePreload::BuildResult VLZonePreload::build (VLWaveCacheFile::Ptr file, const VLZoneReadSettings& settings,
                                                 int requestedSize, const Allocator& givenAllocator)
{
    const auto& chosen = givenAllocator != nullptr ? givenAllocator : getDefaultAllocator();
    // The conditional yields a temporary, which this const reference keeps alive until build
    // returns.
    const Allocator& allocate = chosen != nullptr ? chosen : Allocator (allocateBuffer);
    BuildResult result;

    if (file == nullptr || ! file->isOpen)
        return result;

    const auto fileLength = file->lengthInSamples.load();

    if (fileLength <= 0)
    {
        result.outcome = Outcome::emptyFile;
        return result;
    }

    if (requestedSize < -1)
    {
        result.notes.add ("a preload size of " + juce::String (requestedSize) + " is negative; using 0");
        requestedSize = 0;
    }

    std::unique_ptr<VLZonePreload> preload;

    try
    {
        preload.reset (new VLZonePreload (file, settings, requestedSize));
    }
    catch (const std::bad_alloc&)
    {
        result.outcome = Outcome::outOfMemory;
        return result;
    }

    // At 48000 Hz this gives 4800000 frames. The lower bound of 1 keeps a zero sample rate from
    // making the limit 0, the upper one keeps the cast to int in range.
    const auto maxFrames = (int) juce::jlimit (1.0, (double) std::numeric_limits<int>::max(), file->getSampleRate() * maxSeconds);
    const auto available = juce::jmax (0, fileLength - settings.start);
    // With 1000 frames in the file and a start of 200, 800 are available: a request of 5000 or of
    // -1 gives 800, a request of 300 stays 300.
    auto length = (requestedSize == -1 || requestedSize > available) ? available : requestedSize;
    length = limitFrames (length, maxFrames, "the preload", result.notes);

    if (! allocate (preload->preloadBuffer, length))
    {
        result.outcome = Outcome::outOfMemory;
        return result;
    }

    VLZoneFrameReader::Scratch scratch;
    auto reader = preload->makeReader (scratch);
    // Detaches the buffer that is about to be filled, so its frames come from the file and not
    // from itself.
    reader.setPreload (nullptr, 0);
    reader.readFrames (preload->preloadBuffer, length, settings.start, 0, false);
    preload->preloadLength = length;
    preload->resumePosition = (juce::int64) settings.start + length;

    // The players read the preload as the start of the stream. When the loop changes any
    // frame of the span (its fade, or anything past its end), the span is unrolled.
    const auto fade = VLLoopCrossfade::of (settings);
    const auto firstFrameTheLoopChanges = fade.isActive() ? fade.fadeStart : (juce::int64) settings.loopEnd + 1;
    const auto lastPreloadedFrame = (juce::int64) settings.start + length - 1;

    // The first test catches requests the file alone cannot fill: with start 0, loopEnd 999 as the
    // last frame and a request of 2000, the plain preload stops at frame 999, before any change,
    // yet the unrolled one can supply all 2000 frames.
    if (settings.loopEnabled
        && ((requestedSize >= 0 && settings.loopEnd < requestedSize) || (length > 0 && lastPreloadedFrame >= firstFrameTheLoopChanges)))
    {
        const auto loopedLength = limitFrames (requestedSize >= 0 ? requestedSize : length, maxFrames, "the looped preload", result.notes);

        if (! allocate (preload->loopedPreloadBuffer, loopedLength))
        {
            result.outcome = Outcome::outOfMemory;
            return result;
        }

        // Only valid now that the preload is filled: frames inside it are copied from memory
        // instead of being read from the file again.
        reader.setPreload (&preload->preloadBuffer, preload->preloadLength);
        preload->resumePosition = reader.readFramesLooped (preload->loopedPreloadBuffer, 0, loopedLength, settings.start);
        preload->loopedInUse = true;
    }

    try
    {
        // The shared_ptr allocates its control block here. If that throws, it deletes the object
        // it was given, so releasing it first leaks nothing.
        result.preload = Ptr (preload.release());
        result.outcome = Outcome::built;
    }
    catch (const std::bad_alloc&)
    {
        result.outcome = Outcome::outOfMemory;
    }

    return result;
}

//==============================================================================
VLZoneFrameReader VLZonePreload::makeReader (VLZoneFrameReader::Scratch& scratch) const noexcept
{
    // The reader refers to this preload's settings and buffer and to the caller's scratch, so it
    // must not outlive either.
    VLZoneFrameReader reader (settings, file.get(), scratch);
    reader.setPreload (&preloadBuffer, preloadLength);
    return reader;
}

void VLZonePreload::readFrames (juce::AudioBuffer<float>& destination, int count, juce::int64 position, int destStart, bool crossfade,
                                VLZoneFrameReader::Scratch& scratch) const
{
    // Each call makes its own reader with the default FileAccess::wait, so it can block on the
    // file's lock. A caller that must not wait takes makeReader and sets tryOnly.
    makeReader (scratch).readFrames (destination, count, position, destStart, crossfade);
}

juce::int64 VLZonePreload::readFramesLooped (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position,
                                             VLZoneFrameReader::Scratch& scratch) const
{
    return makeReader (scratch).readFramesLooped (destination, destStart, count, position);
}
