/*
 * Keeps the list of recently opened files in memory and mirrors it to the user settings file
 * through numbered keys. Adding or clearing changes the array first, then saves, then calls the
 * listeners, so a listener that asks for the entries gets the new list. Loading appends to the
 * array and tells no listener. Without settings, or without a user settings file, loading and
 * saving do nothing and the list still works.
 */
#include "processor/recent/VLRecentFiles.h"

#include "foundation/settings/VLSettings.h"

namespace
{
const juce::String countKey ("numRecentFiles");

juce::String entryKey (int position, const char* field)
{
    // Position 3 with the field "Url" gives "recentFile03Url".
    return "recentFile" + juce::String (position).paddedLeft ('0', 2) + field;
}
} // namespace

VLRecentFiles::VLRecentFiles (VLSettings* settingsToUse)
    : settings (settingsToUse)
{
}

void VLRecentFiles::loadFromSettings()
{
    auto* file = settings != nullptr ? settings->getUserSettings() : nullptr;

    if (file == nullptr)
        return;

    // Never more positions than a save writes: a damaged count must not make us read on and on.
    const auto count = juce::jmin (file->getValue (countKey, "0").getIntValue(), maxEntries);

    for (int position = 0; position < count; ++position)
    {
        const auto urlText = file->getValue (entryKey (position, "Url"));

        // A position without a URL is skipped, so later entries move up and the next save numbers
        // them without the gap.
        if (urlText.isEmpty())
            continue;

        VLRecentFileEntry entry { file->getValue (entryKey (position, "FriendlyName")), juce::URL (urlText), {} };
        entry.bookmark.fromBase64Encoding (file->getValue (entryKey (position, "Bookmark")));
        entries.add (std::move (entry));
    }
}

void VLRecentFiles::saveToSettings()
{
    auto* file = settings != nullptr ? settings->getUserSettings() : nullptr;

    if (file == nullptr)
        return;

    file->setValue (countKey, juce::String (entries.size()));

    for (int position = 0; position < entries.size(); ++position)
    {
        const auto& entry = entries.getReference (position);
        file->setValue (entryKey (position, "FriendlyName"), entry.friendlyName);
        file->setValue (entryKey (position, "Url"), entry.url.toString (false));
        file->setValue (entryKey (position, "Bookmark"), entry.bookmark.toBase64Encoding());
    }

    file->saveChanges();
}

void VLRecentFiles::addFile (juce::String friendlyName, juce::URL url, juce::MemoryBlock bookmark)
{
    for (const auto& entry : entries)
        if (entry.url == url)
            return;

    entries.insert (0, { std::move (friendlyName), std::move (url), std::move (bookmark) });
    // With 11 entries this removes the one at index 10; with 10 or fewer the range starts at or
    // past the end and nothing goes.
    entries.removeRange (maxEntries, entries.size());

    saveToSettings();
    listeners.call ([] (Listener& l) { l.recentFilesChanged(); });
}

void VLRecentFiles::clear()
{
    entries.clear();
    saveToSettings();
    listeners.call ([] (Listener& l) { l.recentFilesChanged(); });
}
