#include "foundation/settings/VLSettingsFile.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLUtf8Text.h"
#include "foundation/logging/VLLogger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

enum class FileCheck
{
    readable,   // absent, or safe to hand to JUCE's reader
    setAside,   // refused and moved aside: the path is free
    unusable    // refused, and it could not be moved aside
};

/** Moves the file to "<name>.bad" (or a free variant of it) beside it, so that the user
    keeps it; rename, not a copy, which would read a FIFO or a device. */
bool setAside (const juce::File& file, const juce::String& reason, const juce::String& whatFollows)
{
    auto kept = file.getSiblingFile (file.getFileName() + ".bad");

    if (kept.exists() || kept.isSymbolicLink())
        kept = kept.getNonexistentSibling();

    if (std::rename (file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) != 0)
    {
        VLLogger::getInstance()->logError ("Settings: " + reason + "; it cannot be moved aside (" + juce::String (std::strerror (errno))
                                           + "), so it is neither read nor written over");
        return false;
    }

    VLLogger::getInstance()->logError ("Settings: " + reason + "; it was kept as " + kept.getFullPathName() + " and " + whatFollows);
    return true;
}

/** JUCE's reader turns the XML inside a VALUE element back into text on one line, and
    its writer then writes a null line break (a crash) for an element that follows a text
    node. Such a value is a damaged file: no writer of settings makes one. */
bool holdsAValueJuceCannotRead (const juce::String& text)
{
    const auto document = juce::parseXML (text);

    if (document == nullptr)
        return false;

    for (const auto* value : document->getChildIterator())
    {
        std::vector<const juce::XmlElement*> pending;

        if (const auto* first = value->getFirstChildElement())
            pending.push_back (first);

        while (! pending.empty())
        {
            const auto* element = pending.back();
            pending.pop_back();
            bool afterText = false;

            for (const auto* child : element->getChildIterator())
            {
                if (child->isTextElement())
                {
                    afterText = true;
                    continue;
                }

                if (afterText)
                    return true;

                pending.push_back (child);
            }
        }
    }

    return false;
}

/** JUCE's reader opens whatever the path names and parses it recursively: only a regular
    file of a bounded size and nesting may reach it. Anything else is moved aside. Call
    under the file lock. */
FileCheck checkBeforeReading (const juce::File& file)
{
    if (file == juce::File() || ! file.exists())
        return FileCheck::readable;

    // A folder in its place cannot be read, nor saved over: it is left alone.
    if (file.isDirectory())
        return FileCheck::readable;

    juce::MemoryBlock bytes;
    juce::String error;

    if (VLGuardedFileReader::readBinary (file, bytes, error, VLGuardedFileReader::maxTextBytes))
    {
        const auto text = VLUtf8Text::decodeFileText (bytes.getData(), bytes.getSize());
        auto problem = VLGuardedFileReader::checkXml (text);

        if (problem.isEmpty() && holdsAValueJuceCannotRead (text))
            problem = "damaged: a value holds text followed by an element";

        if (problem.isEmpty())
        {
            // JUCE's reader takes the file's bytes for UTF-8 unchecked and overruns its
            // strings on a broken sequence: it only ever sees well-formed UTF-8. Other
            // text (Windows-1252, UTF-16, stray bytes) keeps its settings, rewritten as
            // the other readers decode it; the original is kept beside it.
            if (bytes.isEmpty()
                || (VLUtf8Text::isValid (static_cast<const char*> (bytes.getData()), bytes.getSize())
                    && std::memchr (bytes.getData(), 0, bytes.getSize()) == nullptr))
                return FileCheck::readable;

            if (! setAside (file, file.getFullPathName() + " is not UTF-8", "its settings were rewritten as UTF-8"))
                return FileCheck::unusable;

            // Byte for byte the text that was checked: no line endings converted.
            return file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()) ? FileCheck::readable : FileCheck::setAside;
        }

        error = file.getFullPathName() + " is " + problem;
    }

    return setAside (file, error, "the settings start from their defaults") ? FileCheck::setAside : FileCheck::unusable;
}

/** The file the base class may read in its constructor: none when it had to be refused in place. */
juce::File checkedBeforeFirstRead (const juce::File& file)
{
    const SettingsFileLock fileLock (file);
    return checkBeforeReading (file) == FileCheck::unusable ? juce::File() : file;
}
} // namespace

VLSettingsFile::VLSettingsFile (const juce::File& fileToUse, const Options& optionsToUse)
    : juce::PropertiesFile (checkedBeforeFirstRead (fileToUse), optionsToUse),
      fileOptions (optionsToUse)
{
    // The base class has read the file already, but without the lock.
    {
        const SettingsFileLock fileLock (getFile());
        getAllProperties().clear();

        if (checkBeforeReading (getFile()) != FileCheck::unusable)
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

    const auto check = checkBeforeReading (getFile());

    if (check == FileCheck::unusable)
        return false;

    // Edited through its value array, so that this short-lived copy sends no change messages.
    juce::PropertiesFile onDisk (getFile(), diskOptions);

    if (check == FileCheck::readable && onDisk.isValidFile())
    {
        applyChangesTo (onDisk);
    }
    else
    {
        // The file could not be read: nothing of it can be merged, so it is kept aside
        // rather than written over, and what we hold is written.
        if (check == FileCheck::readable && ! setAside (getFile(), getFile().getFullPathName() + " could not be read",
                                                                   "the current settings are written in its place"))
            return false;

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
