#include "foundation/settings/VLSettingsFile.h"
#include "foundation/logging/VLLogger.h"

namespace
{
constexpr int crossProcessLockTimeoutMs = 3000;

/** JUCE's process lock is a POSIX record lock, which never excludes two holders
    inside one process; instances in the same host are kept apart by this. */
juce::CriticalSection& getInProcessSaveLock()
{
    static juce::CriticalSection lock;
    return lock;
}

/** The lock file lives in a folder shared by all users, so its name is made from the settings path. */
juce::String getLockNameFor (const juce::File& file)
{
    return "Vellichordium-settings-" + juce::String::toHexString (file.getFullPathName().hashCode64());
}

/** Held around every read-modify-write of a settings file, and around the first read:
    JUCE replaces a file by deleting it before moving the new one in, so an unlocked
    reader can find no file at all. */
class SettingsFileLock
{
public:
    explicit SettingsFileLock (const juce::File& file)
        : crossProcessLock (getLockNameFor (file))
    {
        locked = crossProcessLock.enter (crossProcessLockTimeoutMs);

        if (! locked)
            VLLogger::getInstance()->logDetail ("SettingsFileLock: using " + file.getFullPathName()
                                                + " without the cross-process lock");
    }

    ~SettingsFileLock()
    {
        if (locked)
            crossProcessLock.exit();
    }

private:
    const juce::ScopedLock inProcessLock { getInProcessSaveLock() };
    juce::InterProcessLock crossProcessLock;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};
} // namespace

VLSettingsFile::VLSettingsFile (const juce::File& fileToUse, const Options& optionsToUse)
    : juce::PropertiesFile (fileToUse, optionsToUse),
      fileOptions (optionsToUse)
{
    // The base class has read the file already, but without the lock.
    {
        const SettingsFileLock fileLock (getFile());
        getAllProperties().clear();
        reload();
    }

    lastSavedValues = getAllProperties();
}

VLSettingsFile::~VLSettingsFile()
{
    saveTimer.stopTimer();
    saveChanges();

    // The base class would otherwise write the whole content over the file unmerged.
    setNeedsToBeSaved (false);
}

void VLSettingsFile::propertyChanged()
{
    sendChangeMessage();
    setNeedsToBeSaved (true);

    if (fileOptions.millisecondsBeforeSaving > 0)
        saveTimer.startTimer (fileOptions.millisecondsBeforeSaving);
    else if (fileOptions.millisecondsBeforeSaving == 0)
        saveChanges();
}

bool VLSettingsFile::saveChanges()
{
    const juce::ScopedLock valuesLock (getLock());
    saveTimer.stopTimer();

    if (! needsToBeSaved())
        return true;

    const auto& settingsFile = getFile();

    if (fileOptions.doNotSave
         || settingsFile == juce::File()
         || settingsFile.isDirectory()
         || ! settingsFile.getParentDirectory().createDirectory().wasOk())
        return false;

    const SettingsFileLock fileLock (settingsFile);
    return writeMerged();
}

bool VLSettingsFile::writeMerged()
{
    auto diskOptions = fileOptions;
    diskOptions.millisecondsBeforeSaving = -1;
    diskOptions.processLock = nullptr;

    // Edited through its value array, so that this short-lived copy sends no change messages.
    juce::PropertiesFile onDisk (getFile(), diskOptions);

    if (onDisk.isValidFile())
    {
        applyChangesTo (onDisk);
    }
    else
    {
        // The file could not be read: nothing of it can be kept, so write what we hold.
        onDisk.getAllProperties().clear();
        onDisk.getAllProperties().addArray (getAllProperties());
    }

    if (! onDisk.save())
        return false;

    lastSavedValues = getAllProperties();
    setNeedsToBeSaved (false);
    return true;
}

void VLSettingsFile::applyChangesTo (juce::PropertiesFile& onDisk)
{
    const auto& current = getAllProperties();
    const auto containsKey = [this] (const juce::StringPairArray& values, const juce::String& key)
    {
        return values.getAllKeys().contains (key, fileOptions.ignoreCaseOfKeyNames);
    };

    for (int i = 0; i < current.size(); ++i)
    {
        const auto& key = current.getAllKeys()[i];
        const auto& value = current.getAllValues()[i];

        if (! containsKey (lastSavedValues, key) || lastSavedValues[key] != value)
            onDisk.getAllProperties().set (key, value);
    }

    for (const auto& key : lastSavedValues.getAllKeys())
        if (! containsKey (current, key))
            onDisk.getAllProperties().remove (juce::StringRef (key));
}
