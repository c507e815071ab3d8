/*
 * Walks the chunk headers of a stream from its start, seeking over the bodies, and returns false
 * at the first broken rule. The file overload opens the file and hands its stream to that walk;
 * the extension test stands apart and opens nothing.
 */
#include "engine/samples/VLAiffChunks.h"

#include <cstring>

bool VLAiffChunks::isWellFormed (juce::InputStream& stream)
{
    if (! stream.setPosition (0))
        return false;

    const auto fileLength = stream.getTotalLength();
    char identifier[4] = {};

    if (stream.read (identifier, 4) != 4 || std::memcmp (identifier, "FORM", 4) != 0)
        return false;

    // Through uint32 first, so a size of 2 GB or more stays positive and the 64-bit sums below
    // cannot wrap.
    const auto formSize = (juce::int64) (juce::uint32) stream.readIntBigEndian();

    if (stream.read (identifier, 4) != 4 || (std::memcmp (identifier, "AIFF", 4) != 0 && std::memcmp (identifier, "AIFC", 4) != 0))
        return false;

    // Writers get the FORM size wrong either way; the chunks themselves must fit the file.
    const auto formEnd = juce::jmin (8 + formSize, fileLength);

    bool hasCommon = false;

    // Fewer than 8 bytes left cannot hold a header: they end the walk without failing it.
    while (stream.getPosition() + 8 <= formEnd)
    {
        if (stream.read (identifier, 4) != 4)
            return false;

        const auto chunkSize = (juce::int64) (juce::uint32) stream.readIntBigEndian();
        const auto bodyStart = stream.getPosition();

        if (bodyStart + chunkSize > formEnd)
            return false;

        if (std::memcmp (identifier, "COMM", 4) == 0)
        {
            if (chunkSize < 18)
                return false;

            hasCommon = true;
        }
        else if (std::memcmp (identifier, "SSND", 4) == 0 && ! hasCommon)
        {
            return false;
        }

        // Odd bodies carry a pad byte: a size of 19 moves on by 20.
        if (! stream.setPosition (bodyStart + chunkSize + (chunkSize & 1)))
            return false;
    }

    return hasCommon;
}

bool VLAiffChunks::isWellFormed (const juce::File& file)
{
    juce::FileInputStream stream (file);
    return stream.openedOk() && isWellFormed (stream);
}

bool VLAiffChunks::isAiffFile (const juce::File& file)
{
    return file.hasFileExtension ("aif;aiff;aifc");
}
