#pragma once

#include "engine/samples/VLZoneFrameReader.h"

#include <functional>
#include <memory>

/** The first frames of a zone, kept in memory so that a streamed note can start at
    once while the rest is read in the background.

    A preload is built whole and never changed afterwards: the zone publishes a new one
    when its settings or the engine's sizes change, and readers that still hold the old
    one keep reading it undisturbed. It carries the settings and the file it was built
    from, so everything read through it is consistent.

    When the loop is enabled and the preloaded span reaches into the loop's crossfade or
    past the loop end, a second buffer holds the span with the loop already unrolled and
    crossfaded, and the players read that one. */
class VLZonePreload
{
public:
    using Ptr = std::shared_ptr<const VLZonePreload>;

    /** Gives a buffer of 2 channels and the frame count; false when memory is short. */
    using Allocator = std::function<bool (juce::AudioBuffer<float>& buffer, int numFrames)>;

    enum class Outcome { built, badFile, emptyFile, outOfMemory };

    struct BuildResult
    {
        Ptr preload;
        Outcome outcome = Outcome::badFile;
        juce::StringArray notes;    // sizes that had to be limited, for the log
    };

    /** The largest preload in seconds of the file's audio, as for the whole-file buffer. */
    static constexpr double maxSeconds = 100.0;

    /** Builds the preload of the requested size (-1: everything from the start on) from
        an open file. Never throws; reads the file with its lock, so never call it on the
        audio thread. */
    static BuildResult build (VLWaveCacheFile::Ptr file, const VLZoneReadSettings& settings,
                              int requestedSize, const Allocator& allocate = {});

    static bool allocateBuffer (juce::AudioBuffer<float>& buffer, int numFrames);

    /** The allocator that builds without one of their own use (null: allocateBuffer).
        Tests make memory run out with it; change it only while no build runs. */
    static void setDefaultAllocator (Allocator allocator);

    //==============================================================================
    const VLZoneReadSettings& getSettings() const noexcept          { return settings; }
    VLWaveCacheFile* getFile() const noexcept                       { return file.get(); }
    int getRequestedSize() const noexcept                           { return requestedSize; }

    /** Frames of the file from the start on. */
    int getPreloadLength() const noexcept                           { return preloadLength; }
    const juce::AudioBuffer<float>& getPreloadBuffer() const noexcept { return preloadBuffer; }

    bool usesLoopedPreload() const noexcept                         { return loopedInUse; }
    const juce::AudioBuffer<float>& getLoopedPreloadBuffer() const noexcept { return loopedPreloadBuffer; }

    /** The buffer players read (the looped one when in use) and its frames: stream
        positions start .. start + getLengthInUse() - 1. */
    const juce::AudioBuffer<float>& getBufferInUse() const noexcept { return loopedInUse ? loopedPreloadBuffer : preloadBuffer; }
    int getLengthInUse() const noexcept                             { return getBufferInUse().getNumSamples(); }

    /** The file frame at which reading continues after the buffer in use. */
    juce::int64 getResumePosition() const noexcept                  { return resumePosition; }

    /** Readers over this preload's settings, file and preload. */
    void readFrames (juce::AudioBuffer<float>& destination, int count, juce::int64 position, int destStart, bool crossfade,
                     VLZoneFrameReader::Scratch& scratch) const;
    juce::int64 readFramesLooped (juce::AudioBuffer<float>& destination, int destStart, int count, juce::int64 position,
                                  VLZoneFrameReader::Scratch& scratch) const;

    VLZoneFrameReader makeReader (VLZoneFrameReader::Scratch& scratch) const noexcept;

private:
    VLZonePreload (VLWaveCacheFile::Ptr file, const VLZoneReadSettings& settings, int requestedSize);

    const VLWaveCacheFile::Ptr file;
    const VLZoneReadSettings settings;
    const int requestedSize;
    int preloadLength = 0;
    juce::AudioBuffer<float> preloadBuffer;
    juce::AudioBuffer<float> loopedPreloadBuffer;
    bool loopedInUse = false;
    juce::int64 resumePosition = 0;

    JUCE_DECLARE_NON_COPYABLE (VLZonePreload)
};
