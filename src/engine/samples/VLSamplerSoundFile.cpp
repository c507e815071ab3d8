// How a zone attaches to its sample file through the sample-file cache and
// finishes its set-up once the file has opened.

#include "engine/samples/VLSamplerSound.h"
#include "engine/host/VLEngineHost.h"
#include "engine/host/VLEngineInstrument.h"
#include "engine/samples/VLSampleFolders.h"
#include "engine/samples/VLWaveCache.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/files/VLPresetPaths.h"

namespace
{
juce::String lastPathComponent (const juce::String& path)
{
    // Paths arrive with either separator: presets were written on Windows.
    const auto separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    // Without a separator the index is -1, so the substring starts at 0 and the whole text is the
    // name.
    return path.substring (separator + 1);
}
} // namespace

//==============================================================================
void VLSamplerSound::reloadPath()
{
    // Goes through readAttribute() so that the path revision rises as well, which turns away an
    // attach still waiting with the old one.
    readAttribute (VLIds::path, true);
}

// Moves the zone to the cached file for a path. A negative expectedPathRevision skips the revision
// check; otherwise the attach takes place only if the path has not been read again since. The lock
// is held throughout, so two attaches cannot mix their steps.
void VLSamplerSound::attachToPath (const juce::String& samplePath, int expectedPathRevision)
{
    const juce::ScopedLock attaching (attachLock);

    if (retired || (expectedPathRevision >= 0 && expectedPathRevision != pathRevision))
        return;

    auto previous = getWaveFile();

    if (previous != nullptr && previous->path == samplePath)
        return;

    if (previous != nullptr)
        previous->removeListener (this);

    if (owner == nullptr)
        return;

    auto file = owner->getWaveCache().findOrCreate (samplePath);

    {
        // The spin lock covers just the exchange of pointers. Afterwards the local holds the old
        // file, which is why the new one is fetched again below.
        const juce::SpinLock::ScopedLockType sl (waveFileLock);
        std::swap (waveFile, file);
    }

    file = getWaveFile();

    // The listener is added before isOpen is tested, so an opening that finishes in between is
    // still reported.
    if (! file->closed)
        file->addListener (this);

    // A file already open has no opening left to report, so the zone sends itself the notice.
    if (file->isOpen)
        waveCacheFileChanged (file.get());
    else
        file->openFile();

    {
        const juce::ScopedLock sl (lock);
        fileName = lastPathComponent (file->resolvedPath);
    }

    // The file this zone used before may now be unused; only the message thread
    // may walk the instrument's groups.
    if (previous != nullptr && instrument != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        instrument->releaseWaveCacheFileIfUnused (previous.get());
}

// Returns a copy taken under the lock, so a caller can go on using its file while the zone moves
// to another.
VLWaveCacheFile::Ptr VLSamplerSound::getWaveFile() const
{
    const juce::SpinLock::ScopedLockType sl (waveFileLock);
    return waveFile;
}

juce::String VLSamplerSound::getFileName() const
{
    const juce::ScopedLock sl (lock);
    return fileName;
}

bool VLSamplerSound::isFileValid() const
{
    const auto file = getWaveFile();
    return file != nullptr && file->isOpen;
}

// The pointer is cleared before the listener is removed, so a report arriving in between no longer
// matches the zone's file and is ignored by waveCacheFileChanged().
void VLSamplerSound::detachFromWaveFile()
{
    VLWaveCacheFile::Ptr file;

    {
        const juce::SpinLock::ScopedLockType sl (waveFileLock);
        std::swap (waveFile, file);
    }

    if (file != nullptr && ! file->closed && file->hasListener (this))
        file->removeListener (this);
}

void VLSamplerSound::waveCacheFileChanged (VLWaveCacheFile* file)
{
    // Reports from a file the zone has left are dropped. The rest is put off to the message
    // thread, where several reports in a row merge into one update.
    if (! retired && file != nullptr && file == getWaveFile().get())
        triggerAsyncUpdate();
}

void VLSamplerSound::handleAsyncUpdate()
{
    const auto file = getWaveFile();

    // Checked again because the zone may have retired or changed files since the update was
    // requested.
    if (retired || file == nullptr || ! file->isOpen)
        return;

    {
        const juce::ScopedLock sl (lock);
        fileName = lastPathComponent (file->resolvedPath);
    }

    recordFileFacts (*file);

    // The order matters: each loop point is limited by those read before it, and the default of
    // loopEnabled looks at the loop end.
    for (const auto* name : { &VLIds::end, &VLIds::loopEnd, &VLIds::loopStart, &VLIds::loopCrossfade, &VLIds::loopEnabled })
        readAttribute (*name, true);

    // A loop switched on without a loop end runs to the end of the zone.
    if (loopEnabled && loopEnd == 0)
        setLoopEnd (getEnd());

    repairPath (*file);
    // Set before the listeners are called, so they find the zone complete.
    fileInfoLoaded = true;
    listeners.call ([this] (Listener& l) { l.samplerSoundChanged (this); });
}

// Writes a fact only when it differs, so reopening an unchanged file does not alter the tree. The
// zone itself is left out of the notification, and no undo step is recorded. A missing property
// compares as 0, so a loop start of 0 is not written.
void VLSamplerSound::recordFileFacts (const VLWaveCacheFile& file)
{
    const auto record = [this] (const juce::Identifier& name, const juce::var& value, bool differs)
    {
        if (differs)
            sampleTree.setPropertyExcludingListener (this, name, value, nullptr);
    };

    const auto current = [this] (const juce::Identifier& name) { return (int) sampleTree.getProperty (name, 0); };

    record (VLIds::_fileLength, file.lengthInSamples.load(), current (VLIds::_fileLength) != file.lengthInSamples);
    record (VLIds::_fileSampleRate, file.sampleRate, (double) current (VLIds::_fileSampleRate) != file.sampleRate);
    record (VLIds::_fileLoopStart, file.loopStart, current (VLIds::_fileLoopStart) != file.loopStart);
    record (VLIds::_fileLoopEnd, file.loopEnd, current (VLIds::_fileLoopEnd) != file.loopEnd);
}

// Finds the node the path came from, in the same order of precedence as getAttribute(), so that an
// inherited path is rewritten where it stands and not copied onto the zone.
void VLSamplerSound::repairPath (const VLWaveCacheFile& file)
{
    juce::ValueTree holder;

    if (sampleTree.hasProperty (VLIds::path))
        holder = sampleTree;
    else if (auto* node = groupTree.load(); group != nullptr && node != nullptr && node->hasProperty (VLIds::path))
        holder = *node;
    else if (group != nullptr && getInheritedGroupsTree().hasProperty (VLIds::path))
        holder = getInheritedGroupsTree();

    if (! holder.isValid())
        return;

    // The path is stored relative to the preset's folder. Only this zone is spared the
    // notification; other listeners of the node still hear of the change.
    const auto relative = juce::File (file.resolvedPath).getRelativePathFrom (VLSampleFolders::getPresetFolder (owner));
    const auto current = holder.getProperty (VLIds::path).toString();

    // Windows-written presets use backslashes: the same path with other separators needs no repair.
    if (normalisePresetPath (current) != relative)
        holder.setPropertyExcludingListener (this, VLIds::path, relative, nullptr);
}
