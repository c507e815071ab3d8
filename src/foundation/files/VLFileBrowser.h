#pragma once

#include <juce_core/juce_core.h>

/*  Shows folders in the desktop's file browser. The browser is started through
    "xdg-open" with an argument vector, never through a shell, so no character of a
    folder's name can be read as a command. Without a desktop session nothing starts. */

/** True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set. */
bool hasDesktopSession();

/** The arguments that show an existing folder, or a file inside its folder (the
    file browser cannot select it, so its folder opens); empty for a path that
    does not exist. */
juce::StringArray makeFileBrowserCommand (const juce::File& fileOrFolder);

/** Opens an existing folder in the file browser. False, and nothing started, for
    anything else or without a desktop session. */
bool showFolderInFileBrowser (const juce::File& folder);

/** Shows an existing file or folder inside its parent folder. False, and nothing
    started, for a path that does not exist or without a desktop session. */
bool revealInFileBrowser (const juce::File& fileOrFolder);

/** Starts arguments[0] (looked up on PATH unless it holds a '/') with the other
    arguments, no shell, in a session of its own and with no output. The program is
    left to the system: it is no child of ours, so nothing waits for it and nothing is
    left to reap. True once the program has started running. */
bool startDetachedProcess (const juce::StringArray& arguments);
