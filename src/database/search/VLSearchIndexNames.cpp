/*
 * Derives the names a search index lists files under and gives a folder's children in a stable
 * order.
 */
#include "database/search/VLSearchIndexNames.h"

#include "foundation/files/VLFileSearch.h"

juce::String getSearchIndexName (const juce::File& file)
{
    const auto name = file.getFileName();
    const auto lastPoint = name.lastIndexOfChar ('.');
    // Position 0 (".hidden") and -1 (no point) both keep the whole name.
    return lastPoint > 0 ? name.substring (0, lastPoint) : name;
}

juce::Array<juce::File> getIndexedChildren (const juce::File& folder)
{
    auto children = findChildFilesMatching (folder, 0, juce::File::findFilesAndDirectories, "*");
    std::sort (children.begin(), children.end());
    return children;
}
