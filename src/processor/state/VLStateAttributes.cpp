/*
 * Edits and reads the underscore-named attributes of a preset root in place. Paths and URLs get
 * the placeholder expanded first and are then rewritten when they name a foreign library folder; a
 * URL takes that second step as a local file path. The old names have to be migrated before the
 * paths are brought here or the library file is looked up, because those functions read only the
 * current names.
 */
#include "processor/state/VLStateAttributes.h"

#include "processor/paths/VLLibraryRelativePaths.h"

namespace
{
const char* const samplePathName = "_samplePath";
const char* const libraryUrlName = "_libraryUrl";
const char* const canonicalUrlName = "_libraryCanonicalUrl";

// Only the part from the placeholder on is changed, so "{instrumentLibraryRoot}\a\b" becomes
// "{instrumentLibraryRoot}/a/b", while text without the placeholder keeps its backslashes.
juce::String withForwardSlashesBelowPlaceholder (const juce::String& text)
{
    const auto at = text.indexOf (libraryRootPlaceholder);

    if (at < 0)
        return text;

    return text.substring (0, at) + text.substring (at).replaceCharacter ('\\', '/');
}

juce::String pathHere (const juce::String& path, const juce::File& libraryFolder)
{
    const auto expanded = expandLibraryRootInPath (withForwardSlashesBelowPlaceholder (path), libraryFolder);
    return rewriteForeignLibraryPath (expanded, libraryFolder);
}

juce::String urlHere (const juce::String& urlText, const juce::File& libraryFolder)
{
    const auto expanded = expandLibraryRootInUrl (withForwardSlashesBelowPlaceholder (urlText), libraryFolder);
    const juce::URL url (expanded);

    // Empty text and URLs that name no local file have no path to rewrite, so they leave with the
    // expansion alone.
    if (expanded.isEmpty() || ! url.isLocalFile())
        return expanded;

    const auto path = url.getLocalFile().getFullPathName();
    const auto rewritten = rewriteForeignLibraryPath (path, libraryFolder);
    // When the rewrite changes nothing, the expanded text is returned instead of a URL rebuilt
    // from the file, which could be escaped differently.
    return rewritten == path ? expanded : juce::URL (juce::File (rewritten)).toString (false);
}
} // namespace

namespace VLStateAttributes
{
void strip (juce::XmlElement& element, int depth)
{
    // Counting down keeps the indices still to be visited valid when an attribute is removed.
    for (int i = element.getNumAttributes(); --i >= 0;)
        if (element.getAttributeName (i).startsWithChar ('_'))
            element.removeAttribute (element.getAttributeName (i));

    if (depth >= 1)
        for (auto* child : element.getChildIterator())
            strip (*child, depth - 1);
}

void migrateLegacyNames (juce::XmlElement& state)
{
    static const char* const pairs[][2] = { { "samplePath", "_samplePath" },
                                            { "libraryUrl", "_libraryUrl" },
                                            { "libraryBookmark", "_libraryBookmark" },
                                            { "libraryCanonicalUrl", "_libraryCanonicalUrl" },
                                            { "presetName", "_presetName" } };

    for (const auto& pair : pairs)
    {
        if (! state.hasAttribute (pair[0]))
            continue;

        if (! state.hasAttribute (pair[1]))
            state.setAttribute (pair[1], state.getStringAttribute (pair[0]));

        // The old name goes even when the current one won, so a second run finds nothing to do.
        state.removeAttribute (pair[0]);
    }
}

void bringLibraryPathsHere (juce::XmlElement& state, const juce::File& libraryFolder)
{
    state.setAttribute (samplePathName, pathHere (state.getStringAttribute (samplePathName), libraryFolder));
    state.setAttribute (libraryUrlName, urlHere (state.getStringAttribute (libraryUrlName), libraryFolder));
    state.setAttribute (canonicalUrlName, urlHere (state.getStringAttribute (canonicalUrlName), libraryFolder));
}

juce::File libraryFileOf (const juce::XmlElement& state)
{
    auto urlText = state.getStringAttribute (canonicalUrlName);

    if (urlText.isEmpty())
        urlText = state.getStringAttribute (libraryUrlName);

    const juce::URL url (urlText);
    // A canonical URL that is present but not a local file does not fall back to the library URL:
    // the result is an empty File.
    return urlText.isNotEmpty() && url.isLocalFile() ? url.getLocalFile() : juce::File();
}

void relocateToFolder (juce::XmlElement& state, const juce::File& newFolder, juce::File& sampleFolder)
{
    state.setAttribute (samplePathName, newFolder.getFullPathName());

    const juce::URL libraryUrl (state.getStringAttribute (libraryUrlName));

    if (libraryUrl.isLocalFile() && sampleFolder != juce::File())
    {
        // With the old folder /a and the library /a/sub/x, relative is sub/x and the candidate is
        // sub/x below the new folder.
        const auto relative = libraryUrl.getLocalFile().getRelativePathFrom (sampleFolder);
        const auto candidate = newFolder.getChildFile (relative);

        // A file outside the old sample folder gives a climb out of it, which must not lead outside the new one.
        if (candidate.isAChildOf (newFolder) && candidate.existsAsFile())
            state.setAttribute (libraryUrlName, juce::URL (candidate).toString (false));
    }

    // Assigned last, because the relative path above needs the old folder. It happens even when
    // the library URL stayed as it was.
    sampleFolder = newFolder;
}
} // namespace VLStateAttributes
