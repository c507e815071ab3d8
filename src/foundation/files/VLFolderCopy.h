#pragma once

#include <juce_core/juce_core.h>

/** Copies everything inside source into target (created when missing), sub-folders
    included, replacing files of the same name. Symbolic links, devices and pipes inside
    the source are neither followed nor copied. The copy is whole or nothing: when any
    file fails, everything it created is removed again, the source is untouched, problem
    names what failed and false is returned. */
bool copyFolderContents (const juce::File& source, const juce::File& target, juce::String& problem);
