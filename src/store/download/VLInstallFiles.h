#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

/*  The file steps of a library installation. Installed content comes from an archive
    of someone else's making, and the library folder holds the user's own files too:
    nothing here follows a symbolic link or deletes outside the folders it is given. */

/** The folder holds a file "VLLibraryInfo.xml" or a "*.vlpreset" file directly inside. */
bool holdsSampleLibrary (const juce::File& folder);

/** Deletes item with everything in it, not following links, when it lies strictly inside
    one of roots; true when nothing is left at its path. */
bool deleteInsideOnly (const juce::File& item, std::initializer_list<juce::File> roots);

/** A not yet existing hidden folder beside destination on the same file system, for a
    copy that is renamed into place once it is whole. */
juce::File makeStagingPathBeside (const juce::File& destination);

/** Moves everything inside staging into destination (created when missing) by renames:
    a folder missing there in one step, a folder present by its content, a file replacing
    the one of the same name. Only plain files and folders move. False, naming the first
    item that would not move in problem, when one fails. */
bool moveContentsInto (const juce::File& staging, const juce::File& destination, juce::String& problem);
