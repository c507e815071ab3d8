// Stepping through the presets of the current library: the neighbours the arrows open
// (from the library's list, else from the database's order), a preset picked from the
// list by its position, and loading the current preset again.

#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/logging/VLLogger.h"

int VLFileManager::getCurrentLibraryPresetIndex() const
{
    for (int i = 0; i < libraryPresetUrls.size(); ++i)
        if (libraryPresetUrls.getReference (i) == libraryUrl || libraryPresetUrls.getReference (i) == libraryCanonicalUrl)
            return i;

    return -1;
}

juce::URL VLFileManager::findNeighbourPreset (int step, juce::File (VLDatabase::*query) (const juce::File&))
{
    juce::File candidate;
    const auto index = getCurrentLibraryPresetIndex();

    if (index != -1 && juce::isPositiveAndBelow (index + step, libraryPresetUrls.size()))
        if (const auto& entry = libraryPresetUrls.getReference (index + step); entry.isLocalFile())
            candidate = entry.getLocalFile();

    // A listed folder (a bundle in a library folder) or a deleted file leaves it to the database.
    for (const auto* url : { &libraryUrl, &libraryCanonicalUrl })
        if (! candidate.existsAsFile() && database != nullptr && url->isLocalFile())
            candidate = (database->*query) (url->getLocalFile());

    return candidate.existsAsFile() ? juce::URL (candidate) : juce::URL();
}

void VLFileManager::findNextPreset()
{
    nextPresetUrl = findNeighbourPreset (1, &VLDatabase::findNextPresetPath);
}

void VLFileManager::findPreviousPreset()
{
    previousPresetUrl = findNeighbourPreset (-1, &VLDatabase::findPreviousPresetPath);
}

void VLFileManager::loadNextPreset()
{
    if (nextPresetUrl.isEmpty())
        findNextPreset();

    // A copy: the load it starts finds new neighbours.
    if (const juce::URL target (nextPresetUrl); ! target.isEmpty())
        openFile (target, false, false, VLLoadingProgress::originUser);
}

void VLFileManager::loadPreviousPreset()
{
    if (previousPresetUrl.isEmpty())
        findPreviousPreset();

    if (const juce::URL target (previousPresetUrl); ! target.isEmpty())
        openFile (target, false, false, VLLoadingProgress::originUser);
}

void VLFileManager::loadLibraryPresetByIndex (int index)
{
    if (! juce::isPositiveAndBelow (index, libraryPresetUrls.size()))
    {
        VLLogger::getInstance()->logError ("We've received a request to load a library preset with index " + juce::String (index)
                                           + " this is out of range. This should never happen.");
        return;
    }

    // Copies, since the load replaces the members they come from; the library's list and
    // canonical URL carry over to the preset it loads.
    const juce::URL preset (libraryPresetUrls.getReference (index));
    const juce::URL canonical (libraryCanonicalUrl);
    const auto presets = libraryPresetUrls;
    loadPresetFromUrl (preset, canonical, presets, false, VLLoadingProgress::originUser);
}

bool VLFileManager::reloadCurrentPreset()
{
    const juce::URL current (libraryUrl.isEmpty() ? libraryCanonicalUrl : libraryUrl);

    if (current.isEmpty())
        return false;

    return openFile (current, false, false, VLLoadingProgress::originUser).succeeded;
}
