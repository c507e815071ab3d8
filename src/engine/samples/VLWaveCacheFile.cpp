/*
 * Opens a sample file through a memory-mapped or a stream reader and serves float frames from it,
 * with silence for whatever lies outside the file. Opening tries the candidate folders in turn,
 * builds the reader in local variables, swaps it in under the exclusive lock and sets isOpen last.
 * Reads go through readUnderLock, which picks shared or exclusive locking, to
 * readSamplesHoldingLock, which does the copying; loading the whole file into memory takes the
 * same path. Where both locks are needed, openLock is taken before lock, and new code has to keep
 * that order.
 */
#include "engine/samples/VLWaveCacheFile.h"
#include "foundation/files/VLAudioFileChunks.h"
#include "engine/samples/VLFiniteSamples.h"
#include "engine/samples/VLMappedWavFrames.h"
#include "engine/samples/VLSampleFileLoop.h"
#include "engine/samples/VLSampleFolders.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/logging/VLLogger.h"

#include <cstdio>
#include <mutex>
#include <shared_mutex>

namespace
{
void printUnrecognizableFormat (const juce::File& file)
{
    std::printf ("File %s is an unrecognizable format.\n", file.getFullPathName().toRawUTF8());
    std::fflush (stdout);
}

void printDoesNotExist (const juce::File& file)
{
    std::printf ("File %s does not exist!\n", file.getFullPathName().toRawUTF8());
    std::fflush (stdout);
}

} // namespace

VLWaveCacheFile::VLWaveCacheFile (VLEngineHost* ownerToUse, const juce::String& pathToUse)
    : path (pathToUse),
      owner (ownerToUse)
{
    // Until the file opens this only names it; the separators are made this platform's.
    resolvedPath = VLSampleFolders::getPresetFolder (owner).getChildFile (path.replaceCharacter ('\\', '/')).getFullPathName();
}

VLWaveCacheFile::~VLWaveCacheFile()
{
    // Taking the lock alone waits for a read in progress to finish before the readers go.
    const std::unique_lock<VLSharedReadLock> exclusive (lock);

    // These frames were made from the mapped reader, so they are dropped before it is.
    mappedFrames = {};

    if (memoryMapped)
        mappedReader.reset();
    else
        reader.reset();

    preloadBuffer.reset();
    preloadLoaded = false;

    if (! closed)
        listeners.clear();

    closed = true;
}

//==============================================================================
bool VLWaveCacheFile::openFile()
{
    // This check needs no lock because createReader sets isOpen only after the reader and format
    // fields are in place.
    if (isOpen)
        return true;

    const juce::ScopedLock sl (openLock);

    // Another thread may have opened it while this one waited.
    if (isOpen)
        return true;

    const auto relativePath = path.replaceCharacter ('\\', '/');

    for (const auto& folder : VLSampleFolders::getCandidateFolders (owner))
    {
        const auto candidate = VLSampleFolders::resolve (folder, relativePath);

        if (createReader (candidate))
        {
            // The first folder whose candidate opens wins, and the remaining folders are not
            // tried.
            VLSampleFolders::rememberWorkingFolder (owner, folder);
            return true;
        }

        printDoesNotExist (candidate);
    }

    return false;
}

bool VLWaveCacheFile::createReader (const juce::File& file)
{
    // A FIFO or a device would block the reader or feed it without end.
    juce::String notRegular;

    if (file.getFullPathName().isEmpty() || ! VLGuardedFileReader::isRegularFile (file, notRegular))
        return false;

    const auto extension = file.getFileExtension().toLowerCase();
    std::unique_ptr<juce::AudioFormat> format;
    // WAV and AIFF hold plain frames that can be mapped. FLAC is compressed, so it goes straight
    // to the stream reader.
    bool canMap = true;

    if (extension == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (extension == ".aif" || extension == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (extension == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>(), canMap = false;

    if (format == nullptr)
    {
        printUnrecognizableFormat (file);
        return false;
    }

    // JUCE's readers trust chunk sizes; a damaged file is refused before they read one.
    auto stream = VLAudioFileChunks::openForReaders (file);

    if (stream == nullptr)
    {
        printUnrecognizableFormat (file);
        return false;
    }

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> newMappedReader;
    std::unique_ptr<juce::AudioFormatReader> newReader;

    if (canMap)
    {
        // The mapped reader takes over the stream here, which leaves the local pointer null even
        // if the mapping fails later.
        newMappedReader.reset (format->createMemoryMappedReader (stream.release()));

        if (newMappedReader == nullptr)
        {
            printUnrecognizableFormat (file);
            return false;
        }

        const juce::Range<juce::int64> wholeFile (0, juce::jmax ((juce::int64) 0, newMappedReader->lengthInSamples));

        if (! newMappedReader->mapSectionOfFile (wholeFile))
        {
            // The mapping itself failed (address space, file system): read through a stream instead.
            newMappedReader.reset();
        }
        else if (newMappedReader->getMappedSection() != wholeFile)
        {
            // The header promises more frames than the file holds: a truncated file.
            printUnrecognizableFormat (file);
            return false;
        }
    }

    if (newMappedReader == nullptr)
    {
        // After a failed mapping the first stream is gone, so the file is opened again. For FLAC
        // the first stream is still unused and serves here.
        if (stream == nullptr)
            stream = VLAudioFileChunks::openForReaders (file);

        if (stream != nullptr)
            newReader.reset (format->createReaderFor (stream.release(), true));

        if (newReader == nullptr)
        {
            printUnrecognizableFormat (file);
            return false;
        }
    }

    // This reference stays valid after the pointers below are moved into the members, since a move
    // changes the owner and not the object.
    const juce::AudioFormatReader& opened = newMappedReader != nullptr ? *newMappedReader : *newReader;

    // Written as a negation so that a NaN sample rate is refused along with zero and negative
    // ones.
    if (! (opened.sampleRate > 0.0) || opened.numChannels == 0)
        return false;

    const auto loop = VLSampleFileLoop::fromMetadata (opened.metadataValues, opened.lengthInSamples, file.getFileName());

    {
        // The reader and its format change together under the exclusive lock, so a read sees
        // either the state before opening or the complete new one.
        const std::unique_lock<VLSharedReadLock> exclusive (lock);
        memoryMapped = newMappedReader != nullptr;
        mappedReader = std::move (newMappedReader);
        // Built from the member, so this has to come after the mapped reader has been moved in.
        mappedFrames = memoryMapped && extension == ".wav" ? VLMappedWavFrames::of (*mappedReader) : VLMappedWavFrames {};
        reader = std::move (newReader);

        numChannels = (int) opened.numChannels;
        sampleRate = opened.sampleRate;
        // The field is 32-bit: a file of 3,000,000,000 frames is recorded as 2,147,483,647. Reads
        // are bounded by getReadableLength, which keeps the 64-bit length.
        lengthInSamples = (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), opened.lengthInSamples);
        loopStart = loop.start;
        loopEnd = loop.end;
        resolvedPath = file.getFullPathName();
    }

    isOpen = true;
    // Listeners run on the opening thread with the read lock released, so a callback can read from
    // the file. When the call came through openFile, openLock is still held.
    listeners.call ([this] (Listener& l) { l.waveCacheFileChanged (this); });
    return true;
}

//==============================================================================
juce::AudioFormatReader* VLWaveCacheFile::getActiveReader() const noexcept
{
    // The caller holds the lock, since both the flag and the pointers change under it. The result
    // is null until a file has opened.
    return memoryMapped ? static_cast<juce::AudioFormatReader*> (mappedReader.get()) : reader.get();
}

juce::int64 VLWaveCacheFile::getReadableLength() const noexcept
{
    // createReader accepts a mapping only when it covers the whole file, so the section's end is
    // also its length.
    if (memoryMapped)
        return mappedReader != nullptr ? mappedReader->getMappedSection().getEnd() : 0;

    return reader != nullptr ? reader->lengthInSamples : 0;
}

void VLWaveCacheFile::readSamples (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart)
{
    readUnderLock (buffer, destStart, numSamples, fileStart, true);
}

bool VLWaveCacheFile::tryReadSamples (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart)
{
    return readUnderLock (buffer, destStart, numSamples, fileStart, false);
}

// Takes the lock shared first, just to learn whether the reader is mapped, and reads at once if it
// is. Otherwise the shared hold ends with the inner block and the lock is taken again alone. The
// file may change between the two holds, which does no harm because readSamplesHoldingLock looks
// at the reader afresh.
bool VLWaveCacheFile::readUnderLock (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart,
                                     bool mayWait)
{
    // lock() returns nothing, so the comma expression supplies true once the wait is over;
    // try_lock reports its own result.
    const auto take = [mayWait] (auto& held) { return mayWait ? (held.lock(), true) : held.try_lock(); };

    {
        // Whether the reader is mapped changes only while the lock is held alone.
        std::shared_lock<VLSharedReadLock> shared (lock, std::defer_lock);

        if (! take (shared))
            return false;

        if (memoryMapped)
        {
            readSamplesHoldingLock (buffer, destStart, numSamples, fileStart);
            return true;
        }
    }

    std::unique_lock<VLSharedReadLock> exclusive (lock, std::defer_lock);

    if (! take (exclusive))
        return false;

    readSamplesHoldingLock (buffer, destStart, numSamples, fileStart);
    return true;
}

void VLWaveCacheFile::readSamplesHoldingLock (juce::AudioBuffer<float>* buffer, int destStart, int numSamples, juce::int64 fileStart)
{
    if (buffer == nullptr || destStart < 0)
        return;

    // A request that runs past the buffer's end is shortened to what fits.
    numSamples = juce::jmin (numSamples, buffer->getNumSamples() - destStart);

    if (numSamples <= 0)
        return;

    auto* active = getActiveReader();

    if (! isOpen || active == nullptr)
    {
        buffer->clear (destStart, numSamples);
        return;
    }

    // Only the frames the reader has are asked for; whatever lies outside is silence.
    const auto first = juce::jlimit ((juce::int64) 0, getReadableLength(), fileStart);
    const auto last = juce::jlimit ((juce::int64) 0, getReadableLength(), fileStart + numSamples);
    // For a 5-frame file, 10 frames asked from position -3 give first 0 and last 5, so there are 3
    // leading zeros, 5 frames read and 2 trailing zeros.
    const auto leading = (int) (first - fileStart);
    const auto count = (int) (last - first);

    // Here the request lies wholly outside the file. Leading can even be negative, as when reading
    // from 20 in a 5-frame file, so it must not be used before this check.
    if (count <= 0)
    {
        buffer->clear (destStart, numSamples);
        return;
    }

    if (leading > 0)
        buffer->clear (destStart, leading);

    // The direct copy is used when it can fill this buffer, and JUCE's reader otherwise. A failed
    // read leaves silence and not stale data. Only floating-point files can hold NaN or infinity,
    // so only they are scanned.
    if (memoryMapped && mappedFrames.canFill (*buffer))
        mappedFrames.read (*buffer, destStart + leading, first, count);
    else if (! active->read (buffer, destStart + leading, count, first, true, true))
        buffer->clear (destStart + leading, count);
    else if (active->usesFloatingPointData)
        VLFiniteSamples::replaceNonFinite (*buffer, destStart + leading, count);

    const auto trailing = numSamples - leading - count;

    if (trailing > 0)
        buffer->clear (destStart + leading + count, trailing);
}

//==============================================================================
void VLWaveCacheFile::loadPreloadBuffer()
{
    if (preloadLoaded || ! isOpen)
        return;

    juce::int64 readerLength = 0;

    {
        // The lock is held just long enough to fetch the length, because readSamples below takes
        // it again itself.
        const std::unique_lock<VLSharedReadLock> exclusive (lock);

        if (auto* active = getActiveReader())
            readerLength = active->lengthInSamples;
    }

    // At 44,100 Hz the cap is 4,410,000 frames.
    const auto cap = (juce::int64) (sampleRate * maxLoadedSeconds);
    const auto frames = (int) juce::jmin (cap, readerLength);

    if (readerLength > cap)
        VLLogger::getInstance()->logInfo ("loadPreloadBuffer(): " + resolvedPath + " is longer than "
                                          + juce::String (maxLoadedSeconds) + " seconds; memory mode plays only its first "
                                          + juce::String (frames) + " frames.");

    // The four extra frames hold the file's next frames when the cap cut it short, and zeros when
    // the file ended. loadedLength leaves them out.
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (juce::jmin (numChannels, 2), frames + 4);
    readSamples (buffer.get(), 0, frames + 4, 0);

    // Decoding went into a local buffer, so the lock is held alone only for the swap. The flag is
    // set last, after the buffer and its length.
    const std::unique_lock<VLSharedReadLock> exclusive (lock);
    preloadBuffer = std::move (buffer);
    loadedLength = frames;
    preloadLoaded = true;
}

void VLWaveCacheFile::releasePreloadBuffer()
{
    // Clearing the flag along with the buffer lets loadPreloadBuffer decode the file again later.
    const std::unique_lock<VLSharedReadLock> exclusive (lock);
    preloadBuffer.reset();
    preloadLoaded = false;
    loadedLength = 0;
}

//==============================================================================
void VLWaveCacheFile::addListener (Listener* listener)
{
    // Once the file is closed its listener list has been emptied, and later calls are ignored.
    if (! closed && listener != nullptr)
        listeners.add (listener);
}

void VLWaveCacheFile::removeListener (Listener* listener)
{
    if (! closed && listener != nullptr)
        listeners.remove (listener);
}

bool VLWaveCacheFile::hasListener (Listener* listener) const
{
    return ! closed && listeners.contains (listener);
}
