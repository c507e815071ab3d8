#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Writes a file whole or not at all: the content goes into a hidden temporary file
    beside the target, which then takes the target's place in one rename, so a write
    that fails half-way (a full disk, a folder that cannot be written) never leaves a
    truncated file where the old one was. write returns false to give up. On failure
    the target is as it was, the temporary file is gone and false is returned. */
bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

/** Renames source over target in one step, replacing a file that is there (JUCE's
    moveFileTo deletes the target first). False when the rename fails. */
bool renameFileOver (const juce::File& source, const juce::File& target);
