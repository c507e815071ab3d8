#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A JUCE properties file that several processes (the standalone program and
    plug-in instances) can share without losing each other's changes.

    A save, made the configured delay after a change or when the object is
    destroyed, takes a lock shared by every process and every instance in this
    process, re-reads the file and writes back its current content with only
    this object's changes (new, altered and removed keys) applied. The file
    format is JUCE's own. Use saveChanges(), not PropertiesFile::save(), to save
    explicitly: the latter writes the whole in-memory content over the file.

    Before JUCE reads the file, it goes through the guarded reader: anything but a
    regular file within the size cap and the nesting limit is moved aside unread to
    "<name>.bad" and the settings start from their defaults. A file that cannot be
    merged when a change is saved is moved aside the same way, never written over. */
class VLSettingsFile : public juce::PropertiesFile
{
public:
    VLSettingsFile (const juce::File& file, const Options& options);
    ~VLSettingsFile() override;

    /** Merges the changes made since the last save into the file. Does nothing
        and returns true when nothing changed; returns false when the file could
        not be written (the changes then stay pending in memory). */
    bool saveChanges();

protected:
    void propertyChanged() override;

private:
    struct SaveTimer : public juce::Timer
    {
        explicit SaveTimer (VLSettingsFile& o) : owner (o) {}
        void timerCallback() override { owner.saveChanges(); }
        VLSettingsFile& owner;
    };

    bool writeMerged();
    void applyChangesTo (juce::PropertiesFile& onDisk);

    const Options fileOptions;
    juce::StringPairArray lastSavedValues;
    SaveTimer saveTimer { *this };

    JUCE_DECLARE_NON_COPYABLE (VLSettingsFile)
};
