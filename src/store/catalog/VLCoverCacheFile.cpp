/*
 * Builds a cover's cache file name from the address's hash and a filtered extension, refusing
 * other kinds of address first.
 */
#include "store/catalog/VLCoverCacheFile.h"

#include "foundation/files/VLFileSearch.h"
#include "foundation/files/VLFolders.h"

namespace
{
bool isWebAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}

// The dot and the letters and digits that follow it; empty when there are none.
juce::String safeExtension (const juce::String& extension)
{
    if (! extension.startsWithChar ('.'))
        return {};

    juce::String kept;

    // At most 16 characters are kept, not counting the dot, and the first unsuitable one ends the
    // extension: ".jp-g" gives ".jp".
    for (auto p = extension.getCharPointer() + 1; ! p.isEmpty() && kept.length() < 16; ++p)
    {
        const auto c = *p;

        // The range test is needed as well, since isLetterOrDigit also accepts letters beyond
        // ASCII.
        if (c >= 128 || ! juce::CharacterFunctions::isLetterOrDigit (c))
            break;

        kept += juce::String::charToString (c);
    }

    return kept.isEmpty() ? juce::String() : "." + kept;
}
} // namespace

juce::File getCoverCacheFile (const juce::String& pictureAddress, const juce::File& cacheFolder)
{
    if (cacheFolder == juce::File() || ! isWebAddress (pictureAddress))
        return {};

    // The query is part of the hash, so "a.png?v=1" and "a.png?v=2" are hashed as different
    // pictures though both end in ".png".
    const auto name = juce::String (pictureAddress.hashCode64()) + safeExtension (getFileExtension (pictureAddress));
    return cacheFolder.getChildFile (name);
}

juce::File getCoverCacheFile (const juce::String& pictureAddress)
{
    return getCoverCacheFile (pictureAddress, getThumbnailCacheFolder());
}
