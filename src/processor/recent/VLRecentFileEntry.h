#pragma once

#include <juce_core/juce_core.h>

/** A file or library folder the menus offer to open again. */
struct VLRecentFileEntry
{
    juce::String friendlyName;      // shown in the menu
    juce::URL url;                  // what to open
    juce::MemoryBlock bookmark;     // the location's access token; empty on this platform
};
