/*
 * Converts paths between three forms: absolute on this machine, relative to the library root
 * behind a placeholder, and absolute inside another machine's default library folder. Both
 * toLibraryRelative functions ask relativePathBelow for the path and liesBelowRoot whether it
 * stays inside root, and hand back their input when it does not. The expand functions are the way
 * back and are plain text replacement, so text without the placeholder passes through.
 * rewriteForeignLibraryPath works from a table of wildcard patterns instead. Nothing here checks
 * that a file exists.
 */
#include "processor/paths/VLLibraryRelativePaths.h"

namespace
{
/** What getRelativePathFrom gives for a file outside the folder: a climb out of it, or
    the whole path. */
bool liesBelowRoot (const juce::String& relativePath)
{
    // The empty test comes first, so index 1 is at most the terminator of a one-character name.
    // The colon test turns down a path on another Windows drive, such as "D:\a.wav".
    return relativePath.isNotEmpty()
        && ! relativePath.startsWith ("..")
        && ! relativePath.startsWithChar ('/')
        && ! relativePath.startsWithChar ('\\')
        && relativePath[1] != ':';
}

juce::String relativePathBelow (const juce::File& root, const juce::String& absolutePath)
{
    // The empty result fails liesBelowRoot, which is how an unset root or a relative path makes
    // the callers return their input.
    if (root == juce::File() || ! juce::File::isAbsolutePath (absolutePath))
        return {};

    return juce::File (absolutePath).getRelativePathFrom (root);
}

struct ForeignLibraryFolder
{
    // The pattern decides whether the entry applies; the marker is the fixed text within it whose
    // end is where the library-relative part begins.
    const char* pattern;
    const char* marker;
};

// Where the default sample-library folder lies on each system, first match wins.
const ForeignLibraryFolder foreignLibraryFolders[] =
{
    { "C:\\Users\\*\\AppData\\Roaming\\Hartwynne\\Vellichordium\\Sample Libraries\\*",
      "AppData\\Roaming\\Hartwynne\\Vellichordium\\Sample Libraries\\" },
    { "/C:/Users/*/AppData/Roaming/Hartwynne/Vellichordium/Sample Libraries/*",
      "AppData/Roaming/Hartwynne/Vellichordium/Sample Libraries/" },
    { "/Users/*/Music/Audio Music Apps/Hartwynne/Vellichordium/Sample Libraries/*",
      "Music/Audio Music Apps/Hartwynne/Vellichordium/Sample Libraries/" },
    { "~/Music/Audio Music Apps/Hartwynne/Vellichordium/Sample Libraries/*",
      "~/Music/Audio Music Apps/Hartwynne/Vellichordium/Sample Libraries/" },
    { "/home/*/.config/Vellichordium/Sample Libraries/*",
      ".config/Vellichordium/Sample Libraries/" },
    { "~/.config/Vellichordium/Sample Libraries/*",
      "~/.config/Vellichordium/Sample Libraries/" },
    // This program on Linux: the maker's folder in the user's configuration folder.
    { "/home/*/.config/Hartwynne/Vellichordium/Sample Libraries/*",
      ".config/Hartwynne/Vellichordium/Sample Libraries/" },
    { "~/.config/Hartwynne/Vellichordium/Sample Libraries/*",
      "~/.config/Hartwynne/Vellichordium/Sample Libraries/" },
};
} // namespace

juce::String toLibraryRelativeUrl (const juce::File& root, const juce::String& urlText)
{
    const juce::URL url (urlText);

    if (url.getScheme() != "file")
        return urlText;

    // URLs need '/', so the native separator is replaced; toLibraryRelativePath keeps native
    // separators.
    const auto relative = relativePathBelow (root, url.getLocalFile().getFullPathName())
                              .replace (juce::File::getSeparatorString(), "/");

    return liesBelowRoot (relative) ? "file://" + juce::String (libraryRootPlaceholder) + "/" + relative : urlText;
}

juce::String toLibraryRelativePath (const juce::File& root, const juce::String& path)
{
    const auto relative = relativePathBelow (root, path);
    return liesBelowRoot (relative) ? juce::String (libraryRootPlaceholder) + "/" + relative : path;
}

juce::String expandLibraryRootInPath (const juce::String& path, const juce::File& root)
{
    return path.replace (libraryRootPlaceholder, root.getFullPathName());
}

juce::String expandLibraryRootInUrl (const juce::String& urlText, const juce::File& root)
{
    return urlText.replace ("file://" + juce::String (libraryRootPlaceholder), juce::URL (root).toString (false));
}

juce::String rewriteForeignLibraryPath (const juce::String& path, const juce::File& root)
{
    const auto rootPath = root.getFullPathName();

    // An empty root gives an empty rootPath, which every path starts with, so nothing is rewritten
    // then.
    if (path.startsWith (rootPath))
        return path;

    for (const auto& folder : foreignLibraryFolders)
    {
        if (! path.matchesWildcard (folder.pattern, true))
            continue;

        const juce::String marker (folder.marker);
        // Each marker is contained in its pattern, so a matching path has it and the index is not
        // -1. The search ignores case as the match did. "/home/x/.config/Vellichordium/Sample
        // Libraries/Keys\a.wav" leaves "Keys\a.wav", which becomes "Keys/a.wav" below root.
        const auto below = path.substring (path.indexOfIgnoreCase (marker) + marker.length());

        // Presets are mostly written on Windows: a backslash below the library folder is a separator.
        return juce::File::addTrailingSeparator (rootPath) + below.replaceCharacter ('\\', '/');
    }

    return path;
}
