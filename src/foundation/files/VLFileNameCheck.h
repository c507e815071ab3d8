#pragma once

#include <juce_core/juce_core.h>

/** Whether a name the user gave may become a file's name, a direct child of the folder
    it is saved in. */
enum class VLFileNameCheck
{
    valid,
    empty,      // nothing but white space
    invalid     // a slash or backslash, "." or ".." or any leading ".", control characters, over 255 bytes
};

VLFileNameCheck checkFileName (const juce::String& name);
