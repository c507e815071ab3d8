#pragma once

#include <juce_core/juce_core.h>

/** Checks an AIFF file's chunk structure before JUCE's AIFF reader sees it: that
    reader trusts chunk sizes and, on a damaged file, reads a flag it never set. A
    well-formed file starts with a FORM chunk of type AIFF or AIFC, every chunk lies
    inside the file, and a COMM chunk of at least 18 bytes comes before any SSND. */
namespace VLAiffChunks
{
/** True for a well-formed file; the stream is read from its start. */
bool isWellFormed (juce::InputStream& stream);

/** The same for a file on disk. */
bool isWellFormed (const juce::File& file);

/** Whether the file's extension names AIFF. */
bool isAiffFile (const juce::File& file);
} // namespace VLAiffChunks
