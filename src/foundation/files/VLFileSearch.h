#pragma once

#include <juce_core/juce_core.h>

/*  Which files count as presets and libraries, and how library folders stand
    for everything inside them. Unreadable folders contribute nothing. */

/** Direct children of folder of the given kind (juce::File::findFiles or
    findDirectories) that match any pattern of the list (patterns separated by
    ',', ';' or '|', quotes respected), then, while depth > 0, the same search in
    each sub-folder. Names beginning with '.' are never returned nor entered, and
    symbolic links to folders are not entered. */
juce::Array<juce::File> findChildFilesMatching (const juce::File& folder, int depth, int whatToLookFor,
                                                const juce::String& patterns);

/** The ".vlpreset" files of folder and its direct sub-folders. */
juce::Array<juce::File> findPresetFiles (const juce::File& folder);

/** Presets, library archives and library folders down to depth; a library folder
    (".vlbundle", or one holding "VLLibraryInfo.xml") replaces every entry inside it. */
juce::Array<juce::File> findLibraryFiles (const juce::File& folder, int depth);

/** The extension with its dot of a file name, path or URL (URL escapes decoded,
    trailing slashes dropped); the whole text when it has no extension. */
juce::String getFileExtension (const juce::String& text);

/** Appends '\' unless the text is empty or already ends with one. */
void ensureTrailingBackslash (juce::String& path);
