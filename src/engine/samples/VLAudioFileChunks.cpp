#include "engine/samples/VLAudioFileChunks.h"

#include "foundation/files/VLGuardedFileReader.h"

#include <cstring>

namespace
{
bool isId (const char* identifier, const char* expected)
{
    return std::memcmp (identifier, expected, 4) == 0;
}

/** JUCE's reader gives up on a COMM chunk whose sample rate it cannot decode or whose
    compression it does not know before it sets the byte order, and its memory-mapped
    reader then copies that unset flag; such a chunk is refused here the same way. Both
    readers divide by the frame's size in bytes, computed as below: a chunk that makes it
    0 (no channels, fewer than 8 bits, or a product that wraps) is refused too. */
bool isReadableCommonChunk (juce::InputStream& stream, juce::int64 chunkSize)
{
    const auto channels = (unsigned int) stream.readShortBigEndian();
    stream.skipNextBytes (4);   // frames
    const auto bitsPerSample = (unsigned int) stream.readShortBigEndian();

    if ((int) ((channels * bitsPerSample) >> 3) <= 0)
        return false;

    juce::uint8 rate[10] = {};

    if (stream.read (rate, 10) != 10)
        return false;

    const int exponentHigh = rate[0];

    if ((exponentHigh & 0x80) != 0 || exponentHigh <= 0x3f || exponentHigh > 0x40
        || (exponentHigh == 0x40 && rate[1] > 0x1c))
        return false;

    if (chunkSize <= 18)
        return true;

    char compression[4] = {};

    if (stream.read (compression, 4) != 4)
        return false;

    return isId (compression, "NONE") || isId (compression, "twos") || isId (compression, "sowt")
        || isId (compression, "fl32") || isId (compression, "FL32");
}

bool isWellFormedAiff (juce::InputStream& stream, juce::int64 fileLength)
{
    char identifier[4] = {};
    const auto formSize = (juce::int64) (juce::uint32) stream.readIntBigEndian();

    if (stream.read (identifier, 4) != 4 || (! isId (identifier, "AIFF") && ! isId (identifier, "AIFC")))
        return false;

    // Writers get the FORM size wrong either way; the chunks themselves must fit the file.
    const auto formEnd = juce::jmin (8 + formSize, fileLength);
    bool hasCommon = false;

    while (stream.getPosition() < formEnd)
    {
        // JUCE's reader still reads a chunk whose header starts this close to the end, and
        // a COMM chunk there is read from past the form (its channels as 0): refused. Any
        // other chunk there ends the walk, as it ends that reader's.
        if (stream.getPosition() + 8 > formEnd)
        {
            char tail[4] = {};
            return hasCommon && ! (stream.read (tail, 4) == 4 && isId (tail, "COMM"));
        }

        if (stream.read (identifier, 4) != 4)
            return false;

        const auto chunkSize = (juce::int64) (juce::uint32) stream.readIntBigEndian();
        const auto bodyStart = stream.getPosition();

        if (bodyStart + chunkSize > formEnd)
            return false;

        if (isId (identifier, "COMM"))
        {
            if (chunkSize < 18 || ! isReadableCommonChunk (stream, chunkSize))
                return false;

            hasCommon = true;
        }
        else if (isId (identifier, "SSND") && ! hasCommon)
        {
            return false;
        }

        if (! stream.setPosition (bodyStart + chunkSize + (chunkSize & 1)))
            return false;
    }

    return hasCommon;
}

bool isWellFormedWav (juce::InputStream& stream, juce::int64 fileLength)
{
    char identifier[4] = {};
    const auto riffSize = (juce::int64) (juce::uint32) stream.readInt();

    if (stream.read (identifier, 4) != 4 || ! isId (identifier, "WAVE"))
        return false;

    // Bytes after the declared RIFF size are no chunks (writers leave padding or tags
    // there, and the readers stop at that size too); a size beyond the file is a
    // truncated file, whose chunks must then fit what there is.
    const auto riffEnd = juce::jmin (8 + riffSize, fileLength);

    while (stream.getPosition() + 8 <= riffEnd)
    {
        if (stream.read (identifier, 4) != 4)
            return false;

        const auto chunkSize = (juce::int64) (juce::uint32) stream.readInt();
        const auto bodyStart = stream.getPosition();

        // Audio data past the end is a truncated file, which the readers measure themselves.
        if (bodyStart + chunkSize > riffEnd)
            return isId (identifier, "data");

        if (! stream.setPosition (bodyStart + chunkSize + (chunkSize & 1)))
            return false;
    }

    return true;
}
} // namespace

bool VLAudioFileChunks::isWellFormed (juce::InputStream& stream)
{
    if (! stream.setPosition (0))
        return false;

    const auto fileLength = stream.getTotalLength();
    char identifier[4] = {};

    if (stream.read (identifier, 4) != 4)
        return true;

    if (isId (identifier, "FORM"))
        return isWellFormedAiff (stream, fileLength);

    if (isId (identifier, "RIFF"))
        return isWellFormedWav (stream, fileLength);

    return true;
}

bool VLAudioFileChunks::isWellFormed (const juce::File& file)
{
    // Opening a FIFO without a writer would block; a device is no audio file either.
    if (juce::String notRegular; ! VLGuardedFileReader::isRegularFile (file, notRegular))
        return false;

    juce::FileInputStream stream (file);
    return stream.openedOk() && isWellFormed (stream);
}
