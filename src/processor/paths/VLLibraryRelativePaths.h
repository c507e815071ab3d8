#pragma once

#include <juce_core/juce_core.h>

/*  Saved host state names files inside the sample-library folder through the
    placeholder "{instrumentLibraryRoot}", so that it finds them on another machine whose
    library folder lies elsewhere; presets made on other machines name that machine's
    library folder, which is mapped onto this machine's. */

inline constexpr const char* libraryRootPlaceholder = "{instrumentLibraryRoot}";

/** A file URL below root as "file://{instrumentLibraryRoot}/" and its path below root
    with '/' separators; any other URL (another scheme, a file outside root, an empty
    root) comes back unchanged. */
juce::String toLibraryRelativeUrl (const juce::File& root, const juce::String& urlText);

/** An absolute path below root as "{instrumentLibraryRoot}/" and its path below root;
    any other path comes back unchanged. */
juce::String toLibraryRelativePath (const juce::File& root, const juce::String& path);

/** Every "{instrumentLibraryRoot}" in a path replaced by root's full path. */
juce::String expandLibraryRootInPath (const juce::String& path, const juce::File& root);

/** Every "file://{instrumentLibraryRoot}" in a URL replaced by root's file URL. */
juce::String expandLibraryRootInUrl (const juce::String& urlText, const juce::File& root);

/** A path into the default sample-library folder of another user or another system
    (Windows, macOS, or this program's folders on Linux), given as this path below
    root; backslashes in the part below the library folder count as separators. A
    path already below root, any other path, and every path when root is empty come
    back unchanged. */
juce::String rewriteForeignLibraryPath (const juce::String& path, const juce::File& root);
