#pragma once

#include <juce_core/juce_core.h>

/** Checks the chunk structure of WAV and AIFF files before JUCE's readers see them:
    those readers trust chunk sizes. On a damaged AIFF file JUCE 7 reads a flag it
    never set; a WAV metadata chunk (such as "smpl") that claims more bytes than the
    file holds makes it allocate the claimed size and publish a loop for every 24 of
    those bytes. A well-formed AIFF file starts with a FORM chunk of type AIFF or AIFC,
    has every chunk inside the file and, before any SSND, a COMM chunk of at least 18
    bytes whose sample rate and compression JUCE's reader can decode; a well-formed WAV file has every chunk but its audio data inside the file.
    Other formats are left to their readers. */
namespace VLAudioFileChunks
{
/** False for a damaged WAV or AIFF file; the stream is read from its start. */
bool isWellFormed (juce::InputStream& stream);

/** The same for a file on disk; false for anything but a regular file (a FIFO, a device). */
bool isWellFormed (const juce::File& file);
} // namespace VLAudioFileChunks
