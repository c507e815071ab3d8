#pragma once

#include <juce_core/juce_core.h>

/** What every open operation of the file manager returns. */
struct VLFileOpenResult
{
    juce::URL sourceUrl;    // what was opened
    juce::URL libraryUrl;   // the installed library folder; empty when nothing was installed
    bool succeeded = false; // the preset was applied (or the request accepted)
    bool isTemporary = false;
};
