#pragma once

#include "signal/realtime/VLPrefetch.h"
#include "signal/realtime/VLJobPool.h"
#include "engine/samples/VLReadBufferMemory.h"
#include "engine/samples/VLZonePreload.h"

#include <array>
#include <atomic>
#include <functional>

class VLSamplerSound;

/** Streams one wave player's zone from disk.

    Reads are served from the zone's preload first, then from two read buffers of equal
    size that alternate: while the player consumes one, a background fill on the
    "WavePlayers" pool writes the next frames of the zone, with the loop unrolled and
    crossfaded, into the other. When a fill is late the calling thread reads the missing
    frames itself.

    Positions are stream positions (see VLZoneReadSettings): they count from the zone's
    start along the unrolled loop.

    The audio thread never waits here: binding, reading and unbinding take no lock and
    allocate nothing; queueing a fill is lock-free; a late read only tries the file's
    lock and leaves the frames silent (and counted) when a fill of the same file holds
    it. Each read buffer is tagged with the stream positions and the binding it holds,
    and a buffer that does not hold the requested frames of the current binding is
    never served, so a fill that finishes after a rebind or a jump is simply ignored.

    Preloads and files handed to the loader must stay referenced elsewhere (the zone's
    published preload or the release pool, the sample-file cache), so that the audio
    thread never drops the last reference to one. */
class VLSampleLoader : private VLJobPool::Job
{
public:
    explicit VLSampleLoader (std::shared_ptr<VLJobPool> pool);
    ~VLSampleLoader() override;

    /** The pool every wave player shares: threads named "WavePlayers", one per logical processor. */
    static std::shared_ptr<VLJobPool> createWavePlayerPool();

    //==============================================================================
    /** Binds the zone (a note start or a retrigger restart): its preload when one is at
        hand and built for the zone's current settings, else the zone's file alone. Audio thread. */
    void startZone (VLSamplerSound& zone) noexcept;

    /** Binds a zone's preload and queues the fill of the first read buffer. Null unbinds. Audio thread. */
    void startStream (VLZonePreload::Ptr preload) noexcept;

    /** Binds a zone whose preload is not at hand: every frame comes from the fills or the file. Audio thread. */
    void startStream (VLWaveCacheFile::Ptr file, const VLZoneReadSettings& settings) noexcept;

    /** Writes count frames from the stream position into channels 0 and 1 of the
        destination from destStart on. Unbound, the frames are silent. Audio thread. */
    void readSamples (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position) noexcept;

    /** Frames held in place: channels 0 and 1 from one frame on, numFrames of them. */
    struct HeldRun
    {
        const float* channels[2] {};
        int numFrames = 0;
    };

    /** Finds the frames from the stream position on, count of them, where they lie, to be
        read in place instead of copied: in one buffer (the preload or a read buffer), or at
        the end of one and the start of the buffer the stream moves on to. Returns how many
        runs hold them, one after the other (1 or 2), or 0 when they must be copied with
        readSamples. The buffers stay as they are until finishPeek. Audio thread.

        Most reads lie inside the run the last one found: that case is inline, as every
        streamed note reads every block. */
    int peekFrames (juce::int64 position, int count, HeldRun (&runs)[2]) noexcept
    {
        if (count > 0 && lastRun.holds (position, count))
        {
            const auto index = position - lastRun.first;
            runs[0] = { { lastRun.channels[0] + index, lastRun.channels[1] + index }, count };
            return 1;
        }

        return peekFramesOutsideRun (position, count, runs);
    }

    /** Ends a read made with peekFrames, after which the stream goes on consumed frames
        past the position, which took it numSamples output samples: a buffer it has left
        hands over and the next fill is queued, as after readSamples. Returns what framesAt
        returns afterwards for the next read, nextCount frames of numChannels channels from
        where the stream now is. Audio thread.

        Most next reads lie inside the run this one read, and then the stream has not left
        its buffer either: one comparison tells both, as every streamed note asks every block. */
    VLFramesAhead finishPeek (juce::int64 position, int consumed, int numSamples, int nextCount, int numChannels) noexcept
    {
        const auto next = position + consumed;
        readPosition = next;
        lastPace = { consumed, numSamples };

        // The read found its frames in this run, so the stream, which has not gone back, is
        // at or past its first frame.
        if (nextCount > 0 && next + nextCount <= lastRun.end)
        {
            requestNextFillIfDue();
            return framesInRun (next, nextCount, numChannels);
        }

        return finishPeekPastRun (position, consumed, nextCount, numChannels);
    }

    /** A fill that still has many times this many output samples to go before its frames
        are read (at the pace the stream last read) is queued to wait: the sampler wakes
        the workers for such fills once they have waited this long, so that the audio
        thread calls into the kernel once for many of them. */
    static constexpr int longestFillWait = 2048;

    /** Where the frames from the position on, count of them, of numChannels channels, are
        held in place, as a next read is likely to find them, to be asked for whole before
        it; nothing noted when they are not. Audio thread. */
    VLFramesAhead framesAt (juce::int64 position, int count, int numChannels) const noexcept
    {
        return count > 0 && lastRun.holds (position, count) ? framesInRun (position, count, numChannels) : VLFramesAhead {};
    }

    /** Asks the cache for what a block's peek and its end read of the loader, so that it
        arrives while the player works out the block's controls. Audio thread. */
    void prefetchReadState() const noexcept
    {
        vlPrefetchForRead (&lastRun);
        vlPrefetchForRead (&fillPending);
    }

    /** Forgets the zone (the player's reset). Audio thread. */
    void unbind() noexcept;

    bool isBound() const noexcept                       { return bound.file != nullptr; }

    //==============================================================================
    /** New read buffers of this many frames (0: none) and the loader unbound. Off the
        audio thread, while the player is not rendering; waits for a fill in progress.
        The buffers take memory only as fills write them, so a player that never streams
        costs none. */
    void setReadBufferSize (int size);
    int getReadBufferSize() const noexcept              { return readBufferSize; }

    /** Frames the calling thread read from the file itself (late fills, long requests). */
    juce::int64 getFramesReadOnCallingThread() const noexcept { return framesReadOnCallingThread.load (std::memory_order_relaxed); }

    /** Frames left silent because a fill of the same file held the file's lock. */
    juce::int64 getFramesMissed() const noexcept        { return framesMissed.load (std::memory_order_relaxed); }

    /** A fill has been queued and has not finished. */
    bool isFillPending() const noexcept                 { return fillPending.load (std::memory_order_acquire); }

    /** A fill is pending and not left waiting for a later block's wake: it has a worker,
        or will have one soon. */
    bool isFillUnderWay() const noexcept;

    /** Background fills completed. */
    juce::int64 getNumFills() const noexcept            { return numFills.load (std::memory_order_relaxed); }

    /** Runs on the worker at the start of every fill, before any file is read; tests
        slow fills down with it. Set it only while nothing streams. */
    void setFillHook (std::function<void()> hook);

private:
    struct Binding
    {
        VLZonePreload::Ptr preload;
        VLWaveCacheFile::Ptr file;
        VLZoneReadSettings settings;
    };

    struct ReadBuffer
    {
        juce::AudioBuffer<float> frames;
        juce::int64 firstPosition = 0;  // stream position of frame 0
        int numFrames = 0;
        juce::uint64 binding = 0;       // 0: holds nothing
    };

    struct FillRequest
    {
        int buffer = 0;
        juce::int64 position = 0;
        int numFrames = 0;
        juce::uint64 binding = 0;
        Binding source;
    };

    struct HeldFrames
    {
        const juce::AudioBuffer<float>* buffer = nullptr;
        int index = 0;
        int numFrames = 0;
    };

    /** Frames held in place from stream position first up to end, as peekFrames last
        found them: the preload, or the buffer being read, which no fill writes while it is
        the one being read. Most reads lie inside it and need not look again. */
    struct InPlaceRun
    {
        juce::int64 first = 0, end = 0;
        const float* channels[2] {};

        bool holds (juce::int64 position, int count) const noexcept   { return position >= first && position + count <= end; }
    };

    static constexpr int noBuffer = -1;

    void runJob() override;

    void bind (Binding newBinding) noexcept;
    void serveFrames (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position) noexcept;
    HeldFrames findHeldFrames (juce::int64 position) const noexcept;
    bool bufferHolds (int buffer, juce::int64 position) const noexcept;
    bool swapIfReady (juce::int64 position) noexcept;

    /** Queues the next fill unless one is queued or running. Inline: every read asks. */
    void requestNextFillIfDue() noexcept
    {
        if (! nextFillRequested && readBufferSize > 0 && ! fillPending.load (std::memory_order_acquire))
            queueNextFill();
    }

    void queueNextFill() noexcept;
    int peekFramesOutsideRun (juce::int64 position, int count, HeldRun (&runs)[2]) noexcept;

    /** What framesAt returns for frames that lie inside the run. */
    VLFramesAhead framesInRun (juce::int64 position, int count, int numChannels) const noexcept
    {
        VLFramesAhead ahead;
        const auto offset = position - lastRun.first;
        ahead.set (lastRun.channels[0] + offset, numChannels > 1 ? lastRun.channels[1] + offset : nullptr,
                   lastRun.end - position, count);
        return ahead;
    }

    /** The rest of finishPeek, for a next read that does not lie inside the run this one read. */
    VLFramesAhead finishPeekPastRun (juce::int64 position, int consumed, int nextCount, int numChannels) noexcept;

    /** The stream has read consumed frames from the position on, past the run it found: a
        buffer it has left hands over. */
    void handOverIfLeft (juce::int64 position, int consumed) noexcept;
    bool nextFillCanWait() const noexcept;
    void restartFillsUnlessHeld (juce::int64 position) noexcept;
    void readOnCallingThread (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position) noexcept;

    std::shared_ptr<VLJobPool> pool;

    // Background fills hold this, so the read buffers are never resized under one.
    juce::CriticalSection lock;

    // Owned by the audio thread.
    Binding bound;
    juce::uint64 bindingNumber = 0;
    const juce::AudioBuffer<float>* preloadInUse = nullptr;
    int preloadFrames = 0;
    int currentBuffer = noBuffer;
    int fillingBuffer = noBuffer;
    juce::int64 nextFillPosition = 0;
    VLZoneFrameReader::Scratch callingThreadScratch;

    // What most blocks read and write, side by side: the run read in place, the pace,
    // whether the next fill is queued.
    InPlaceRun lastRun;
    // Where the last read left the stream, and its pace: the frames it took over how
    // many output samples (none: unknown).
    struct Pace
    {
        int frames = 0, samples = 0;
    };

    juce::int64 readPosition = 0;
    Pace lastPace;
    int readBufferSize = 0;
    bool nextFillRequested = false;

    // Handed between the audio thread and the fill: the request and the buffer it
    // names belong to the fill while fillPending is set, to the audio thread otherwise.
    std::atomic<bool> fillPending { false };
    std::atomic<juce::uint32> fillQueuedAtWake { 0 };   // the pool's wake count when the fill was queued
    FillRequest request;
    std::array<ReadBuffer, VLReadBufferMemory::numBuffers> buffers;
    VLReadBufferMemory bufferMemory;    // the buffers' frames, which only fills write
    VLZoneFrameReader::Scratch fillScratch;
    std::function<void()> fillHook;

    std::atomic<juce::int64> framesReadOnCallingThread { 0 };
    std::atomic<juce::int64> framesMissed { 0 };
    std::atomic<juce::int64> numFills { 0 };

    JUCE_DECLARE_NON_COPYABLE (VLSampleLoader)
};
