#include "engine/samples/VLSampleLoader.h"
#include "engine/samples/VLSamplerSound.h"
#include "foundation/logging/VLLogger.h"

#include <new>

VLSampleLoader::VLSampleLoader (std::shared_ptr<VLJobPool> poolToUse)
    : VLJobPool::Job ("SampleLoader"),
      pool (std::move (poolToUse))
{
}

VLSampleLoader::~VLSampleLoader()
{
    if (pool != nullptr)
        pool->removeJob (*this);
}

std::shared_ptr<VLJobPool> VLSampleLoader::createWavePlayerPool()
{
    return std::make_shared<VLJobPool> ("WavePlayers", juce::SystemStats::getNumCpus());
}

//==============================================================================
void VLSampleLoader::startZone (VLSamplerSound& zone) noexcept
{
    const auto settings = zone.getReadSettings();
    VLZonePreload::Ptr preload;

    if (zone.tryGetPreload (preload) && preload != nullptr && preload->getSettings() == settings)
        startStream (std::move (preload));
    else
        startStream (zone.getWaveFile(), settings);
}

void VLSampleLoader::startStream (VLZonePreload::Ptr preload) noexcept
{
    if (preload == nullptr)
    {
        unbind();
        return;
    }

    VLWaveCacheFile::Ptr file (preload->getFile());
    const auto settings = preload->getSettings();
    bind ({ std::move (preload), std::move (file), settings });
}

void VLSampleLoader::startStream (VLWaveCacheFile::Ptr file, const VLZoneReadSettings& settings) noexcept
{
    bind ({ nullptr, std::move (file), settings });
}

void VLSampleLoader::unbind() noexcept
{
    bind ({});
}

void VLSampleLoader::bind (Binding newBinding) noexcept
{
    // Whatever a fill still writes for the previous binding carries its old number.
    ++bindingNumber;
    bound = std::move (newBinding);

    preloadInUse = bound.preload != nullptr ? &bound.preload->getBufferInUse() : nullptr;
    preloadFrames = preloadInUse != nullptr ? preloadInUse->getNumSamples() : 0;
    currentBuffer = noBuffer;
    nextFillPosition = (juce::int64) bound.settings.start + preloadFrames;
    nextFillRequested = false;
    lastRun = {};
    lastPace = {};

    // Without a preload the first frames are read at once by the first read, and the
    // fills start after it: a fill queued now would hold the file's lock just then.
    if (bound.file != nullptr && preloadFrames > 0)
        requestNextFillIfDue();
}

//==============================================================================
void VLSampleLoader::readSamples (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position) noexcept
{
    if (count <= 0)
        return;

    if (bound.file == nullptr)
    {
        destination.clear (destStart, count);
        return;
    }

    // Copied frames say nothing of the pace: the fills they queue do not wait.
    lastPace = {};
    serveFrames (destination, destStart, count, position);

    // A fill that could not be queued before (busy with the previous binding, or held
    // back for a binding without a preload) goes now, after this block's own reads.
    requestNextFillIfDue();
}

int VLSampleLoader::peekFramesOutsideRun (juce::int64 position, int count, HeldRun (&runs)[2]) noexcept
{
    const auto& settings = bound.settings;

    if (bound.file == nullptr || count <= 0 || (! settings.loopEnabled && position + count - 1 > settings.end))
        return 0;

    const auto held = findHeldFrames (position);

    if (held.buffer == nullptr || held.numFrames <= 0 || held.buffer->getNumChannels() < 2)
        return 0;

    // A stream that ends reads no frame past its end in place, as checked above.
    const auto heldEnd = position + held.numFrames;
    lastRun = { position - held.index, settings.loopEnabled ? heldEnd : juce::jmin (heldEnd, (juce::int64) settings.end + 1),
                { held.buffer->getReadPointer (0), held.buffer->getReadPointer (1) } };

    runs[0] = { { held.buffer->getReadPointer (0, held.index), held.buffer->getReadPointer (1, held.index) },
                juce::jmin (count, held.numFrames) };

    if (held.numFrames >= count)
        return 1;

    // The rest lies at the start of the buffer the stream moves on to, once its fill is
    // done; no fill starts on that buffer before the stream has moved on to it.
    const auto next = position + held.numFrames;
    const auto other = currentBuffer == 0 ? 1 : 0;

    if (! bufferHolds (other, next))
        return 0;

    const auto& buffer = buffers[(size_t) other];
    const auto index = (int) (next - buffer.firstPosition);
    const auto rest = count - held.numFrames;

    if (buffer.numFrames - index < rest || buffer.frames.getNumChannels() < 2)
        return 0;

    runs[1] = { { buffer.frames.getReadPointer (0, index), buffer.frames.getReadPointer (1, index) }, rest };
    return 2;
}

VLFramesAhead VLSampleLoader::finishPeekPastRun (juce::int64 position, int consumed, int nextCount, int numChannels) noexcept
{
    // Only now, with the frames read and the stream past them: the hand-over queues a
    // fill of the buffer left, which the next read no longer needs. A stream still inside
    // the run it read has not left its buffer.
    if (! lastRun.holds (position, consumed + 1))
        handOverIfLeft (position, consumed);

    requestNextFillIfDue();
    return framesAt (position + consumed, nextCount, numChannels);
}

void VLSampleLoader::handOverIfLeft (juce::int64 position, int consumed) noexcept
{
    const auto held = findHeldFrames (position);

    if (held.numFrames > 0 && held.numFrames <= consumed)
        swapIfReady (position + held.numFrames);
}

void VLSampleLoader::serveFrames (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position) noexcept
{
    const auto& settings = bound.settings;

    while (count > 0)
    {
        if (! settings.loopEnabled && position > settings.end)
        {
            destination.clear (destStart, count);
            return;
        }

        // More than a read buffer holds: read at once, and let the fills continue after it.
        if (readBufferSize > 0 && count > readBufferSize)
        {
            readOnCallingThread (destination, destStart, count, position);
            restartFillsUnlessHeld (position + count);
            return;
        }

        const auto held = findHeldFrames (position);

        if (held.numFrames > 0)
        {
            auto copied = juce::jmin (count, held.numFrames);

            if (! settings.loopEnabled)
                copied = (int) juce::jmin ((juce::int64) copied, settings.end - position + 1);

            for (int channel = 0; channel < juce::jmin (2, destination.getNumChannels()); ++channel)
                destination.copyFrom (channel, destStart, held.buffer->getReadPointer (channel, held.index), copied);

            destStart += copied;
            count -= copied;
            position += copied;

            // A buffer used up exactly hands over at once, so its own fill can start.
            if (count == 0 && copied == held.numFrames)
                swapIfReady (position);

            continue;
        }

        if (swapIfReady (position))
            continue;

        // No buffer holds the frames: their fill is late, or the stream has left the
        // buffers (a jump, or fills that belonged to an earlier binding). The frames are
        // read before any new fill starts, so that fill cannot hold the file's lock yet.
        readOnCallingThread (destination, destStart, count, position);
        restartFillsUnlessHeld (position + count);
        return;
    }
}

VLSampleLoader::HeldFrames VLSampleLoader::findHeldFrames (juce::int64 position) const noexcept
{
    const auto fromStart = position - bound.settings.start;

    if (fromStart >= 0 && fromStart < preloadFrames)
        return { preloadInUse, (int) fromStart, preloadFrames - (int) fromStart };

    if (currentBuffer != noBuffer && bufferHolds (currentBuffer, position))
    {
        const auto& buffer = buffers[(size_t) currentBuffer];
        const auto index = (int) (position - buffer.firstPosition);
        return { &buffer.frames, index, buffer.numFrames - index };
    }

    return {};
}

bool VLSampleLoader::bufferHolds (int bufferIndex, juce::int64 position) const noexcept
{
    // The buffer a fill is writing belongs to the fill until it is done.
    if (bufferIndex == fillingBuffer && fillPending.load (std::memory_order_acquire))
        return false;

    const auto& buffer = buffers[(size_t) bufferIndex];
    return buffer.binding == bindingNumber
        && position >= buffer.firstPosition
        && position < buffer.firstPosition + buffer.numFrames;
}

bool VLSampleLoader::swapIfReady (juce::int64 position) noexcept
{
    const auto other = currentBuffer == 0 ? 1 : 0;

    if (! bufferHolds (other, position))
        return false;

    currentBuffer = other;
    lastRun = {};
    const auto& buffer = buffers[(size_t) other];
    nextFillPosition = buffer.firstPosition + buffer.numFrames;
    nextFillRequested = false;
    requestNextFillIfDue();
    return true;
}

void VLSampleLoader::restartFillsUnlessHeld (juce::int64 position) noexcept
{
    // A fill still running may be the one that holds the position; it is used if so.
    if (fillPending.load (std::memory_order_acquire)
        || findHeldFrames (position).numFrames > 0
        || bufferHolds (currentBuffer == 0 ? 1 : 0, position))
        return;

    nextFillPosition = position;
    nextFillRequested = false;
    requestNextFillIfDue();
}

void VLSampleLoader::queueNextFill() noexcept
{
    // The buffer not being read gets the frames that follow.
    const auto target = currentBuffer == 0 ? 1 : 0;
    request.buffer = target;
    request.position = nextFillPosition;
    request.numFrames = readBufferSize;
    request.binding = bindingNumber;
    request.source = bound;

    fillingBuffer = target;
    nextFillRequested = true;
    fillQueuedAtWake.store (pool->getWakeCount(), std::memory_order_relaxed);
    fillPending.store (true, std::memory_order_release);

    if (! pool->addJob (*this, nextFillCanWait() ? VLJobPool::Urgency::canWait : VLJobPool::Urgency::now))
    {
        // The queue is full: try again on the next read, meanwhile this thread reads.
        fillPending.store (false, std::memory_order_release);
        nextFillRequested = false;
    }
}

bool VLSampleLoader::isFillUnderWay() const noexcept
{
    return isFillPending()
        && (isRunning() || pool->getWakeCount() != fillQueuedAtWake.load (std::memory_order_relaxed));
}

bool VLSampleLoader::nextFillCanWait() const noexcept
{
    // Four times the longest wait in hand, at the last read's pace: a stream would have to
    // speed up fourfold at once to reach the fill's frames before the fill has run.
    // Compared as products, so that the audio thread divides nothing per block.
    constexpr juce::int64 slackSamples = 4 * longestFillWait;
    return lastPace.frames > 0 && lastPace.samples > 0
        && (juce::int64) findHeldFrames (readPosition).numFrames * lastPace.samples >= (juce::int64) lastPace.frames * slackSamples;
}

void VLSampleLoader::readOnCallingThread (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position) noexcept
{
    VLZoneFrameReader reader (bound.settings, bound.file.get(), callingThreadScratch);

    if (bound.preload != nullptr)
        reader.setPreload (&bound.preload->getPreloadBuffer(), bound.preload->getPreloadLength());

    reader.setFileAccess (VLZoneFrameReader::FileAccess::tryOnly);
    reader.readStream (destination, destStart, count, position);

    const auto played = bound.settings.loopEnabled ? count
                                                   : juce::jlimit ((juce::int64) 0, (juce::int64) count, bound.settings.end - position + 1);
    framesReadOnCallingThread.fetch_add (played, std::memory_order_relaxed);
    framesMissed.fetch_add (reader.getFramesMissed(), std::memory_order_relaxed);
}

//==============================================================================
void VLSampleLoader::runJob()
{
    const juce::ScopedLock sl (lock);

    // A second run that nobody asked for finds nothing to do.
    if (! fillPending.load (std::memory_order_acquire))
        return;

    if (fillHook != nullptr)
        fillHook();

    auto& target = buffers[(size_t) request.buffer];
    const auto numFrames = juce::jmin (request.numFrames, target.frames.getNumSamples());
    target.binding = 0;

    if (request.source.file != nullptr && numFrames > 0)
    {
        const auto& source = request.source;
        VLZoneFrameReader reader (source.settings, source.file.get(), fillScratch);

        if (source.preload != nullptr)
            reader.setPreload (&source.preload->getPreloadBuffer(), source.preload->getPreloadLength());

        // A mono file's frames are read once, into the first channel, which the buffer's
        // second channel then shows too: no copy, and no second conversion, per frame.
        const auto mono = source.file->numChannels == 1;
        bufferMemory.referTo (request.buffer, target.frames, mono);
        juce::AudioBuffer<float> written (target.frames.getArrayOfWritePointers(), mono ? 1 : 2, numFrames);
        reader.readStream (written, 0, numFrames, request.position);

        target.firstPosition = request.position;
        target.numFrames = numFrames;
        target.binding = request.binding;
    }

    // The last references to a replaced preload or file may go here, never on the audio thread.
    request.source = {};
    numFills.fetch_add (1, std::memory_order_relaxed);
    fillPending.store (false, std::memory_order_release);
}

//==============================================================================
void VLSampleLoader::setReadBufferSize (int size)
{
    size = juce::jmax (0, size);

    if (size == readBufferSize)
        return;

    const juce::ScopedLock sl (lock);

    try
    {
        bufferMemory.allocate (size);
        readBufferSize = size;
    }
    catch (const std::bad_alloc&)
    {
        readBufferSize = 0;
        VLLogger::getInstance()->logError ("VLSampleLoader::setReadBufferSize(): out of memory for two read buffers of "
                                           + juce::String (size) + " frames; the player reads from the file itself.");
    }

    // Nothing is cleared: a buffer is served only once a fill has written its frames.
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        bufferMemory.referTo ((int) i, buffers[i].frames);
        buffers[i].numFrames = 0;
        buffers[i].binding = 0;
    }

    bind ({});
}

void VLSampleLoader::setFillHook (std::function<void()> hook)
{
    const juce::ScopedLock sl (lock);
    fillHook = std::move (hook);
}
