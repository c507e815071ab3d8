/*
 * Searches folders by name pattern and builds the preset and library lists from that search. Both
 * lists come from findChildFilesMatching, which takes a folder's sorted children from
 * listChildren, filters them by pattern and calls itself for sub-folders. The library search adds
 * a second pass over folders, in which a folder recognised as a library takes the place of entries
 * already found inside it.
 */
#include "foundation/files/VLFileSearch.h"

namespace
{
bool isHiddenName (const juce::File& file)
{
    return file.getFileName().startsWithChar ('.');
}

/** One folder's direct children of a kind, sorted by name without regard to case
    (the order users of case-insensitive file systems see) rather than in the file
    system's own order. */
juce::Array<juce::File> listChildren (const juce::File& folder, int whatToLookFor)
{
    auto children = folder.findChildFiles (whatToLookFor, false, "*");

    // Names that differ only in case compare as equal; the stable sort leaves them in the order
    // the folder gave them.
    std::stable_sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
    });

    return children;
}

/** Wildcards match without regard to case, as they do where libraries are made,
    so that "Piano.VLPRESET" counts as a preset here too. */
bool matchesPattern (const juce::File& file, juce::String pattern)
{
    pattern = pattern.trim();

    // Taken literally, "*.*" would demand a dot and miss a name such as "README".
    if (pattern == "*.*")
        pattern = "*";

    return pattern.isNotEmpty() && file.getFileName().matchesWildcard (pattern, true);
}

bool holdsLibraryInfoFile (const juce::File& folder)
{
    for (const auto& file : listChildren (folder, juce::File::findFiles))
        if (file.getFileName().equalsIgnoreCase ("VLLibraryInfo.xml"))
            return true;

    return false;
}
} // namespace

juce::Array<juce::File> findChildFilesMatching (const juce::File& folder, int depth, int whatToLookFor,
                                                const juce::String& patterns)
{
    juce::Array<juce::File> result;
    const auto children = listChildren (folder, whatToLookFor);

    // Results of one folder are grouped by pattern, then sorted by name; a child that fits two
    // patterns is listed once for each.
    for (const auto& pattern : juce::StringArray::fromTokens (patterns, ",;|", "\""))
        for (const auto& child : children)
            if (! isHiddenName (child) && matchesPattern (child, pattern))
                result.add (child);

    if (depth > 0)
        for (const auto& subfolder : listChildren (folder, juce::File::findDirectories))
            if (! isHiddenName (subfolder) && ! subfolder.isSymbolicLink())   // a link may lead anywhere, or in a circle
                result.addArray (findChildFilesMatching (subfolder, depth - 1, whatToLookFor, patterns));

    return result;
}

juce::Array<juce::File> findPresetFiles (const juce::File& folder)
{
    return findChildFilesMatching (folder, 1, juce::File::findFiles, "*.vlpreset");
}

juce::Array<juce::File> findLibraryFiles (const juce::File& folder, int depth)
{
    auto result = findChildFilesMatching (folder, depth, juce::File::findFiles,
                                          "*.vlpreset;*.vllibrary;*.vlbundle;*.zip");

    for (const auto& candidate : findChildFilesMatching (folder, depth, juce::File::findDirectories, "*"))
    {
        const bool isLibraryFolder = candidate.hasFileExtension (".vlbundle") || holdsLibraryInfoFile (candidate);

        if (! isLibraryFolder)
            continue;

        // isAChildOf holds at any depth, so with "Grand.vlbundle" as candidate an entry
        // "Grand.vlbundle/Presets/Soft.vlpreset" goes as well.
        result.removeIf ([&candidate] (const juce::File& entry) { return entry.isAChildOf (candidate); });
        result.add (candidate);
    }

    return result;
}

juce::String getFileExtension (const juce::String& text)
{
    // "Soft%20Keys.vlpreset/" decodes to "Soft Keys.vlpreset/", is cut at the last dot to
    // ".vlpreset/", and the loop below leaves ".vlpreset".
    const auto decoded = juce::URL::removeEscapeChars (text);
    const auto lastDot = decoded.lastIndexOfChar ('.');
    auto extension = lastDot > 0 ? decoded.substring (lastDot) : decoded;

    while (extension.endsWithChar ('/'))
        extension = extension.dropLastCharacters (1);

    return extension;
}

void ensureTrailingBackslash (juce::String& path)
{
    if (path.isNotEmpty() && ! path.endsWithChar ('\\'))
        path << '\\';
}
