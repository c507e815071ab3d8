#pragma once

#include <juce_core/juce_core.h>

/*  The desktop trash, in the layout desktops share: a trashed item moves into the trash's
    "files" folder and a "<name>.trashinfo" beside it in "info" records where it came from
    and when, so a file manager can put it back. JUCE's own trash writes no record and
    gives up when the trash folder does not exist yet (a fresh account). */

/** The home trash: $XDG_DATA_HOME/Trash when that is an absolute path, else
    ~/.local/share/Trash. Not created here. */
juce::File getHomeTrashFolder();

/** Moves a file or folder into the trash; a symbolic link is moved itself, never what it
    points to. Items on another file system than the home trash go to that file system's
    own trash (".Trash-<uid>" at its top). Folders of the trash are created when missing.
    A path that does not exist counts as done. Returns false, leaving the item where it
    was and no record behind, when it cannot be moved. */
bool moveToTrash (const juce::File& item);
