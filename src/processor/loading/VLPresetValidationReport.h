#pragma once

#include <juce_core/juce_core.h>

/** What checking the current preset file found (the file manager's validatePreset): the
    file's path (empty when there is none), whether it is a preset file, whether it parsed
    as XML, and the issues in the order found. */
struct VLPresetValidationReport
{
    struct Issue
    {
        int severity = 0;           // 0 error, 1 warning
        juce::String message;
    };

    juce::String presetFile;
    bool isPresetFile = false;
    bool xmlValid = false;
    juce::Array<Issue> issues;
};
