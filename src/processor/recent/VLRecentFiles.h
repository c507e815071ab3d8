#pragma once

#include "processor/recent/VLRecentFileEntry.h"

#include <juce_core/juce_core.h>

class VLSettings;

/** The presets and libraries opened last, newest first, kept in the plug-in-wide
    settings file ("numRecentFiles", then "recentFile" + two-digit position + "Url",
    "FriendlyName" and "Bookmark"). Message thread only. */
class VLRecentFiles
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void recentFilesChanged() = 0;
    };

    static constexpr int maxEntries = 10;

    /** Settings may be null: the list then lives in memory only. */
    explicit VLRecentFiles (VLSettings* settings);

    /** Appends the stored entries, at most maxEntries of them whatever the stored count says. */
    void loadFromSettings();

    /** Writes the list and saves the settings file now. */
    void saveToSettings();

    /** Puts the entry first unless one with an equal URL is listed already (then nothing
        changes); the oldest beyond maxEntries go. Saves and tells the listeners. */
    void addFile (juce::String friendlyName, juce::URL url, juce::MemoryBlock bookmark);

    /** Empties the list ("Clear Menu"), saves and tells the listeners. */
    void clear();

    juce::Array<VLRecentFileEntry> getEntries() const     { return entries; }

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

private:
    juce::ListenerList<Listener> listeners;
    juce::Array<VLRecentFileEntry> entries;
    VLSettings* settings;

    JUCE_DECLARE_NON_COPYABLE (VLRecentFiles)
};
