#pragma once

#include "engine/samples/VLLoopCrossfade.h"
#include "engine/samples/VLWaveCacheFile.h"

/** Reads a zone's frames: any range, crossfaded at the loop end, or a run that wraps
    around the loop as often as needed.

    Plain reads come from the zone's preload when it covers them, otherwise from the
    sample file, or, for memory-mode playback, from the file's whole-file buffer. The
    reader allocates nothing: crossfades are blended in pieces through a scratch buffer
    that the caller owns, so the audio thread can read with a scratch it prepared.

    One reader is made per read on the stack; it holds no state beyond the count of
    frames it could not read. */
class VLZoneFrameReader
{
public:
    /** How file reads take the file's lock. The audio thread must never wait for a
        worker that is reading the same file: it tries the lock, and frames it cannot
        read now are left silent and counted. */
    enum class FileAccess { wait, tryOnly };

    /** Room for one piece of crossfade. */
    class Scratch
    {
    public:
        explicit Scratch (int frames = 512) : beforeLoop (2, frames) {}
        int getNumFrames() const noexcept      { return beforeLoop.getNumSamples(); }

    private:
        friend class VLZoneFrameReader;
        juce::AudioBuffer<float> beforeLoop;
    };

    VLZoneFrameReader (const VLZoneReadSettings& settings, VLWaveCacheFile* file, Scratch& scratch) noexcept;

    /** Plain reads that lie inside this preload (the file's frames from the start on)
        are copied from it instead of the file. */
    void setPreload (const juce::AudioBuffer<float>* preload, int preloadLength) noexcept;

    /** Plain reads come from this buffer (the file's frames from frame 0) instead of the file. */
    void setWholeFileBuffer (const juce::AudioBuffer<float>* frames) noexcept;

    void setFileAccess (FileAccess access) noexcept     { fileAccess = access; }

    /** Writes the frames position .. position + count - 1 into the destination from
        destStart on; with crossfade set, frames inside the loop's fade are blended. */
    void readFrames (juce::AudioBuffer<float>& destination, int count, juce::int64 position, int destStart, bool crossfade);

    /** Writes count frames from destStart on, starting at the position and wrapping
        around the loop. Returns the position that follows the last frame read. */
    juce::int64 readFramesLooped (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position);

    /** Writes count frames of the stream from a stream position: folded into the loop,
        and silence past the end of a zone that does not loop. */
    void readStream (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 streamPosition);

    /** Frames left silent because the file was busy (FileAccess::tryOnly). */
    juce::int64 getFramesMissed() const noexcept         { return framesMissed; }

    /** Longest file read made under one hold of the file's lock. */
    static constexpr int maxFramesPerFileRead = 4096;

private:
    void plainRead (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position);
    void readFromWholeFile (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position);
    void readFromFile (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position);

    const VLZoneReadSettings& settings;
    const VLLoopCrossfade fade;
    VLWaveCacheFile* file;
    Scratch& scratch;
    const juce::AudioBuffer<float>* preload = nullptr;
    int preloadLength = 0;
    const juce::AudioBuffer<float>* wholeFile = nullptr;
    FileAccess fileAccess = FileAccess::wait;
    juce::int64 framesMissed = 0;
};
