#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>
#include <vector>

/** Checks the chunk structure of WAV and AIFF files before JUCE's readers see them:
    those readers trust chunk sizes. On a damaged AIFF file JUCE 7 reads a flag it
    never set; a WAV metadata chunk (such as "smpl") that claims more bytes than the
    file holds makes it allocate the claimed size and publish a loop for every 24 of
    those bytes. A well-formed AIFF file starts with a FORM chunk of type AIFF or AIFC,
    has every chunk inside the file and, before any SSND, a COMM chunk of at least 18
    bytes whose sample rate and compression JUCE's reader can decode; a well-formed WAV
    file has every chunk but its audio data inside the file and a format chunk whose
    channels JUCE can lay out. Other formats are left to their readers.

    Some damage still leaves the audio usable; the readers are then handed a patched view
    of the file. An AIFF marker (MARK) or comment (COMT) chunk may claim more entries than
    its bytes hold; JUCE's reader then reads up to 65 535 of them from whatever follows,
    building hundreds of thousands of metadata texts per open: the readers see the count
    the chunk really holds. A WAV "iXML" or "axml" chunk goes to JUCE's XML parser, which
    overruns its text on bytes that are not UTF-8 and recurses or loops on hostile XML: a
    chunk whose text the parser must not see is renamed "JUNK", which every reader skips. */
namespace VLAudioFileChunks
{
/** Bytes the readers should see at a position instead of the file's own. */
struct Patch
{
    juce::int64 position = 0;
    std::array<juce::uint8, 4> bytes {};
    int size = 0;
};

struct Verdict
{
    bool wellFormed = false;
    std::vector<Patch> patches;   // in file order
};

/** The stream is read from its start. */
Verdict check (juce::InputStream& stream);

/** False for a damaged WAV or AIFF file; the stream is read from its start. */
bool isWellFormed (juce::InputStream& stream);

/** The same for a file on disk; false for anything but a regular file (a FIFO, a device). */
bool isWellFormed (const juce::File& file);

/** A stream of the file for JUCE's readers, patched as the check says; null for anything
    but a regular, well-formed file. */
std::unique_ptr<juce::FileInputStream> openForReaders (const juce::File& file);

/** The reader the manager would make for the file (the first format that takes its
    name and reads it), read through openForReaders; null for a damaged WAV or AIFF file. */
std::unique_ptr<juce::AudioFormatReader> createReader (juce::AudioFormatManager& formats, const juce::File& file);

/** Writes the patches into a file's bytes held in memory. */
void applyPatches (juce::MemoryBlock& bytes, const std::vector<Patch>& patches);
} // namespace VLAudioFileChunks
