#pragma once

#include <juce_core/juce_core.h>

/** The name an index entry is listed under: the file name up to its last point, when at
    least one character stands before that point, else the whole file name ("Strings.vlbundle"
    gives "Strings", "My.Sounds" gives "My", ".hidden" stays ".hidden"). */
juce::String getSearchIndexName (const juce::File& file);

/** The children of a folder the index lists: files and folders whose names do not begin
    with a point, in ascending order of their full paths (case counts). A folder that cannot
    be listed has none. */
juce::Array<juce::File> getIndexedChildren (const juce::File& folder);
