#pragma once

#include "engine/samples/VLWaveCacheFile.h"

/** The processor's registry of sample files: one VLWaveCacheFile per distinct path.

    The registry holds a reference to each of its files. A released file leaves the
    registry at once (the same path then gets a new object), but it is destroyed only
    when no zone or player holds it any more, and always by the registry, on the thread
    that calls it (never the audio thread, which only drops references). */
class VLWaveCache
{
public:
    explicit VLWaveCache (VLEngineHost* owner);
    ~VLWaveCache();

    /** The file registered under this exact path (case-sensitive), created unopened
        when there is none. Never null. */
    VLWaveCacheFile::Ptr findOrCreate (const juce::String& path);

    /** Takes the file out of the registry; it is destroyed once nothing holds it.
        A file that is not registered is ignored. */
    void release (VLWaveCacheFile* file);

    /** Releases every file. */
    void clear();

    /** Bytes held by whole-file buffers of open files, counting every channel of the file. */
    juce::uint64 getMemoryUsage() const;

    int getNumFiles() const;
    bool contains (const VLWaveCacheFile* file) const;

    /** Released files that a zone or player still holds. */
    int getNumRetiredFiles() const;

    juce::CriticalSection& getLock() noexcept { return lock; }

private:
    void destroyUnusedRetiredFiles();

    VLEngineHost* owner;
    juce::ReferenceCountedArray<VLWaveCacheFile> files;
    juce::ReferenceCountedArray<VLWaveCacheFile> retired;
    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (VLWaveCache)
};
