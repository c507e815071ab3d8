#pragma once

#include <juce_core/juce_core.h>

/** Renames a file or folder to a path that must not exist yet, in one step, so that
    nothing already there is ever replaced, even when it appeared after the caller chose
    the name (JUCE's moveFileTo deletes an existing file or empty folder first). False,
    with both paths left as they were, when the source is missing, the target exists, or
    the rename fails (another file system included). */
bool moveWithoutReplacing (const juce::File& source, const juce::File& target);
