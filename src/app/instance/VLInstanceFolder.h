#pragma once

#include <juce_core/juce_core.h>

/** The per-user folder that holds the running copy's lock and socket.

    $XDG_RUNTIME_DIR when it is an absolute path to a folder of this user that nobody
    else may enter; otherwise "Vellichordium/instance" in the user's cache folder
    ($XDG_CACHE_HOME, else ~/.cache), created with mode 0700. A folder that is a
    symbolic link, belongs to another user or cannot be made private is never used:
    the result is then empty and error says why. */
struct VLInstanceFolder
{
    static juce::File find (juce::String& error);

    /** Whether path is a real folder (not a link) of this user closed to group and others. */
    static bool isPrivateFolder (const juce::File& folder);
};
