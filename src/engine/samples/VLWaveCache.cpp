/*
 * Keeps one shared file object per path in a locked list, and moves released objects to a second
 * list until nothing else refers to them. That second list is swept only during findOrCreate,
 * release and clear, so a retired file whose last outside holder lets go stays in memory until one
 * of those runs again. The sweep takes no lock itself and relies on its callers holding it.
 */
#include "engine/samples/VLWaveCache.h"

VLWaveCache::VLWaveCache (VLEngineHost* ownerToUse)
    : owner (ownerToUse)
{
}

VLWaveCache::~VLWaveCache()
{
    files.clear();
    retired.clear();
}

VLWaveCacheFile::Ptr VLWaveCache::findOrCreate (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    destroyUnusedRetiredFiles();

    for (auto* file : files)
        if (file->path == path)
            return file;

    VLWaveCacheFile::Ptr file (new VLWaveCacheFile (owner, path));
    files.add (file);
    return file;
}

void VLWaveCache::release (VLWaveCacheFile* file)
{
    const juce::ScopedLock sl (lock);
    const auto index = files.indexOf (file);

    // The index is -1 for a file that is unregistered or already retired, so releasing twice
    // changes nothing.
    if (index >= 0)
    {
        // removeAndReturn hands back a counted reference, which keeps the object alive while it
        // passes between the lists.
        retired.add (files.removeAndReturn (index));
        files.minimiseStorageOverheads();
    }

    destroyUnusedRetiredFiles();
}

void VLWaveCache::clear()
{
    const juce::ScopedLock sl (lock);

    for (int i = files.size(); --i >= 0;)
        retired.add (files.removeAndReturn (i));

    files.clear();
    destroyUnusedRetiredFiles();
}

void VLWaveCache::destroyUnusedRetiredFiles()
{
    // A count of one means only this list still holds the file. Nothing can take a new
    // reference to it, since it is no longer registered.
    for (int i = retired.size(); --i >= 0;)
        if (retired.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retired.remove (i);

    retired.minimiseStorageOverheads();
}

juce::uint64 VLWaveCache::getMemoryUsage() const
{
    const juce::ScopedLock sl (lock);
    juce::uint64 bytes = 0;

    for (auto* file : files)
        if (file->isOpen && file->preloadLoaded)
            bytes += (juce::uint64) file->loadedLength.load() * (juce::uint64) file->numChannels * sizeof (float);

    return bytes;
}

int VLWaveCache::getNumFiles() const
{
    const juce::ScopedLock sl (lock);
    return files.size();
}

bool VLWaveCache::contains (const VLWaveCacheFile* file) const
{
    const juce::ScopedLock sl (lock);
    return files.contains (file);
}

int VLWaveCache::getNumRetiredFiles() const
{
    const juce::ScopedLock sl (lock);
    return retired.size();
}
