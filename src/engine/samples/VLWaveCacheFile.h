#pragma once

#include "engine/samples/VLMappedWavFrames.h"
#include "foundation/threads/VLSharedReadLock.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <memory>

class VLEngineHost;
class VLWaveCache;

/** One sample file shared by every zone that names its path: the open reader,
    the file's format and loop points and, in memory mode, the whole file decoded.

    Zones hold it by reference; the registry keeps its own reference until the file
    is released, so the last reference never goes on a player's thread and the
    reader is never destroyed under a read. */
class VLWaveCacheFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VLWaveCacheFile>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void waveCacheFileChanged (VLWaveCacheFile* file) = 0;
    };

    /** Memory mode keeps at most this much of each sample. */
    static constexpr double maxLoadedSeconds = 100.0;

    ~VLWaveCacheFile() override;

    /** Opens the file from the preset folder, the sample folder or the current
        preset's folder; true when open. Safe to call from several threads at once:
        the file is opened once and every caller sees the outcome. */
    bool openFile();

    /** Tries one candidate file; true when it opened. */
    bool createReader (const juce::File& file);

    /** Fills numSamples frames of the buffer from destStart with the file's frames from
        fileStart. Frames outside the file, and every frame while the file is not open,
        come back as zeros. One-channel files fill both channels of a stereo buffer. */
    void readSamples (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart);

    /** The same, when the file can be read at once: false, with nothing written, while
        another read or a change of the file holds it. Never waits (the audio thread's read). */
    bool tryReadSamples (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart);

    /** Decodes the file (at most 100 seconds, at most two channels) into preloadBuffer
        and sets loadedLength; a longer file is logged, and lengthInSamples keeps the
        file's true length, so disk streaming still plays all of it. */
    void loadPreloadBuffer();
    void releasePreloadBuffer();

    double getSampleRate() const noexcept { return sampleRate; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    bool hasListener (Listener* listener) const;

    std::atomic<bool> isOpen { false };
    int numChannels = 0;
    double sampleRate = 0.0;
    std::atomic<int> lengthInSamples { 0 };     // frames in the file
    std::atomic<int> loadedLength { 0 };        // frames the whole-file buffer holds (before its guard frames)
    int loopStart = 0;
    int loopEnd = 0;
    std::atomic<bool> preloadLoaded { false };
    std::unique_ptr<juce::AudioBuffer<float>> preloadBuffer;
    std::atomic<bool> closed { false };
    const juce::String path;
    juce::String resolvedPath;
    bool memoryMapped = false;

    /** Held for every read, while the reader or the whole-file buffer changes and while
        the file is destroyed. Reads of a memory-mapped file share it: they change nothing
        of the reader, so the fills of many notes on one sample run side by side. A stream
        reader moves its stream, so each of its reads holds the lock alone. */
    VLSharedReadLock lock;

private:
    friend class VLWaveCache;
    VLWaveCacheFile (VLEngineHost* owner, const juce::String& path);

    juce::AudioFormatReader* getActiveReader() const noexcept;
    juce::int64 getReadableLength() const noexcept;
    /** Reads with the lock shared for a mapped reader, alone for a stream; without
        waiting for it unless mayWait. False when the lock was not taken. */
    bool readUnderLock (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart, bool mayWait);
    void readSamplesHoldingLock (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart);

    VLEngineHost* owner;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;

    /** Serialises opening, so two threads asking at once open the file once. */
    juce::CriticalSection openLock;

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mappedReader;
    // The mapped reader's 16- and 24-bit WAV frames, read in one pass instead of JUCE's two.
    VLMappedWavFrames mappedFrames;

    JUCE_DECLARE_NON_COPYABLE (VLWaveCacheFile)
};
