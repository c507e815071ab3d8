#include "foundation/files/VLAudioFileChunks.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLUtf8Text.h"
#include "foundation/files/VLXmlShapeCheck.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
using VLAudioFileChunks::Patch;

Patch makeCountPatch (juce::int64 position, int count)
{
    return { position, { (juce::uint8) (count >> 8), (juce::uint8) count }, 2 };
}

bool isId (const char* identifier, const char* expected)
{
    return std::memcmp (identifier, expected, 4) == 0;
}

/** JUCE's readers take a channel count as a signed 16-bit number: from 32 768 on it turns
    negative, and they then write through channel pointers below the caller's. */
bool isChannelCountJuceReadsPositive (int channels)
{
    return channels < 0x8000;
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

    if (! isChannelCountJuceReadsPositive ((int) (juce::uint16) channels) || (int) ((channels * bitsPerSample) >> 3) <= 0)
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

/** How many whole entries of a MARK or COMT chunk fit its body (after the count),
    each read the way JUCE's reader reads them. */
int countEntriesThatFit (juce::InputStream& stream, juce::int64 bodyEnd, bool comments, int claimed)
{
    int fitting = 0;

    while (fitting < claimed)
    {
        const auto entryStart = stream.getPosition();
        juce::int64 entryBytes = 0;

        if (comments)
        {
            // Time stamp, marker identifier, text length, text padded to an even length.
            stream.skipNextBytes (6);
            const auto textLength = (juce::int64) (juce::uint16) stream.readShortBigEndian();
            entryBytes = 8 + textLength + (textLength & 1);
        }
        else
        {
            // Identifier, position, then a Pascal text padded so that it counts even.
            stream.skipNextBytes (6);
            const auto textLength = (juce::int64) (juce::uint8) stream.readByte();
            entryBytes = 7 + textLength + ((textLength & 1) == 0 ? 1 : 0);
        }

        if (entryStart + entryBytes > bodyEnd || ! stream.setPosition (entryStart + entryBytes))
            break;

        ++fitting;
    }

    return fitting;
}

bool isWellFormedAiff (juce::InputStream& stream, juce::int64 fileLength, std::vector<Patch>& patches)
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
        // JUCE's reader still reads a chunk whose header starts this close to the end, from
        // the bytes after it, believing what it says, and stops after it. Such a chunk must
        // fit the file (audio data aside, which the readers measure themselves); a COMM
        // chunk there is read from past the form (its channels as 0) and is refused.
        const auto headerCrossesTheEnd = stream.getPosition() + 8 > formEnd;

        if (stream.read (identifier, 4) != 4)
            return headerCrossesTheEnd && hasCommon;

        const auto chunkSize = (juce::int64) (juce::uint32) stream.readIntBigEndian();
        const auto bodyStart = stream.getPosition();

        if (headerCrossesTheEnd && isId (identifier, "COMM"))
            return false;

        if (bodyStart + chunkSize > (headerCrossesTheEnd ? fileLength : formEnd)
            && ! (headerCrossesTheEnd && isId (identifier, "SSND")))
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
        else if (isId (identifier, "MARK") || isId (identifier, "COMT"))
        {
            // The reader takes the count from the next bytes whatever the chunk's size.
            if (chunkSize < 2)
                return false;

            const auto claimed = (int) (juce::uint16) stream.readShortBigEndian();
            const auto fitting = countEntriesThatFit (stream, bodyStart + chunkSize, isId (identifier, "COMT"), claimed);

            if (fitting < claimed)
                patches.push_back (makeCountPatch (bodyStart, fitting));
        }

        if (headerCrossesTheEnd)
            return hasCommon;

        if (! stream.setPosition (bodyStart + chunkSize + (chunkSize & 1)))
            return false;
    }

    return hasCommon;
}

/** Besides the count's sign, JUCE's reader names the channels of an extensible format
    chunk from its speaker mask and numbers the rest from its first discrete channel type
    upwards, past the last of its 128 discrete types for more: such a header is refused. */
bool hasChannelsJuceCanLayOut (juce::InputStream& stream, juce::int64 chunkSize)
{
    const auto format = (juce::uint16) stream.readShort();
    const auto channels = (int) (juce::uint16) stream.readShort();

    if (! isChannelCountJuceReadsPositive (channels))
        return false;

    if (format != 0xfffe || chunkSize < 40)
        return true;

    stream.skipNextBytes (16);   // rate, bytes per second, frame size, bits, extension size, valid bits
    const auto speakerMask = (juce::uint32) stream.readInt();
    constexpr int discreteChannelTypes = 128;
    return channels - std::popcount (speakerMask) <= discreteChannelTypes;
}

/** Whether JUCE's XML parser may be given a chunk's text: the text it makes of the bytes
    (up to the first zero byte) must be UTF-8 and pass the shape check every outside XML
    text passes. */
bool isTextTheXmlParserMaySee (juce::InputStream& stream, juce::int64 chunkSize)
{
    juce::MemoryBlock body;

    if (stream.readIntoMemoryBlock (body, (ssize_t) chunkSize) != (size_t) chunkSize)
        return false;

    const auto* bytes = static_cast<const char*> (body.getData());
    const auto length = (size_t) (std::find (bytes, bytes + body.getSize(), '\0') - bytes);

    return VLUtf8Text::isValid (bytes, length)
        && VLXmlShapeCheck::scan (juce::String::fromUTF8 (bytes, (int) length), VLGuardedFileReader::maxXmlDepth).problem.isEmpty();
}

bool isWellFormedWav (juce::InputStream& stream, juce::int64 fileLength, std::vector<Patch>& patches)
{
    char identifier[4] = {};
    const auto riffSize = (juce::int64) (juce::uint32) stream.readInt();

    if (stream.read (identifier, 4) != 4 || ! isId (identifier, "WAVE"))
        return false;

    // Bytes after the declared RIFF size are no chunks (writers leave padding or tags
    // there, and the readers stop at that size too); a size beyond the file is a
    // truncated file, whose chunks must then fit what there is.
    const auto riffEnd = juce::jmin (8 + riffSize, fileLength);

    while (stream.getPosition() < riffEnd)
    {
        // JUCE's reader still reads a chunk whose header starts this close to the end, from
        // the bytes after it, and believes its size: the chunk must then fit the file.
        const auto headerCrossesTheEnd = stream.getPosition() + 8 > riffEnd;

        if (stream.read (identifier, 4) != 4)
            return headerCrossesTheEnd;

        const auto chunkSize = (juce::int64) (juce::uint32) stream.readInt();
        const auto bodyStart = stream.getPosition();

        if (isId (identifier, "fmt "))
        {
            if (! hasChannelsJuceCanLayOut (stream, chunkSize))
                return false;

            stream.setPosition (bodyStart);
        }

        // Audio data past the end is a truncated file, which the readers measure themselves.
        if (bodyStart + chunkSize > (headerCrossesTheEnd ? fileLength : riffEnd))
            return isId (identifier, "data");

        if ((isId (identifier, "iXML") || isId (identifier, "axml")) && ! isTextTheXmlParserMaySee (stream, chunkSize))
            patches.push_back ({ bodyStart - 8, { 'J', 'U', 'N', 'K' }, 4 });

        if (headerCrossesTheEnd)
            return true;

        if (! stream.setPosition (bodyStart + chunkSize + (chunkSize & 1)))
            return false;
    }

    return true;
}

/** Writes the patches that overlap the bytes of [start, start + size) into them. */
void applyPatchesTo (juce::uint8* bytes, juce::int64 start, juce::int64 size, const std::vector<Patch>& patches)
{
    for (const auto& patch : patches)
        for (int b = 0; b < patch.size; ++b)
            if (const auto at = patch.position + b - start; at >= 0 && at < size)
                bytes[at] = patch.bytes[(size_t) b];
}

/** A file stream that reads the patches in place of the file's own bytes. */
class PatchedFileInputStream final : public juce::FileInputStream
{
public:
    using juce::FileInputStream::FileInputStream;

    void setPatches (std::vector<Patch> patchesToApply) { patches = std::move (patchesToApply); }

    int read (void* destination, int maxBytes) override
    {
        const auto start = getPosition();
        const auto bytesRead = juce::FileInputStream::read (destination, maxBytes);

        if (bytesRead > 0)
            applyPatchesTo (static_cast<juce::uint8*> (destination), start, bytesRead, patches);

        return bytesRead;
    }

private:
    std::vector<Patch> patches;
};
} // namespace

VLAudioFileChunks::Verdict VLAudioFileChunks::check (juce::InputStream& stream)
{
    Verdict verdict;

    if (! stream.setPosition (0))
        return verdict;

    const auto fileLength = stream.getTotalLength();
    char identifier[4] = {};

    if (stream.read (identifier, 4) != 4)
        verdict.wellFormed = true;
    else if (isId (identifier, "FORM"))
        verdict.wellFormed = isWellFormedAiff (stream, fileLength, verdict.patches);
    else if (isId (identifier, "RIFF"))
        verdict.wellFormed = isWellFormedWav (stream, fileLength, verdict.patches);
    else
        verdict.wellFormed = true;

    if (! verdict.wellFormed)
        verdict.patches.clear();

    return verdict;
}

bool VLAudioFileChunks::isWellFormed (juce::InputStream& stream)
{
    return check (stream).wellFormed;
}

bool VLAudioFileChunks::isWellFormed (const juce::File& file)
{
    return openForReaders (file) != nullptr;
}

std::unique_ptr<juce::FileInputStream> VLAudioFileChunks::openForReaders (const juce::File& file)
{
    // Opening a FIFO without a writer would block; a device is no audio file either.
    if (juce::String notRegular; ! VLGuardedFileReader::isRegularFile (file, notRegular))
        return {};

    // One open: the check reads the file's own bytes, the readers then its patched view.
    auto stream = std::make_unique<PatchedFileInputStream> (file);

    if (! stream->openedOk())
        return {};

    auto verdict = check (*stream);

    if (! verdict.wellFormed || ! stream->setPosition (0))
        return {};

    stream->setPatches (std::move (verdict.patches));
    return stream;
}

std::unique_ptr<juce::AudioFormatReader> VLAudioFileChunks::createReader (juce::AudioFormatManager& formats,
                                                                        const juce::File& file)
{
    for (auto* format : formats)
        if (format->canHandleFile (file))
            if (auto stream = openForReaders (file))
                if (auto* reader = format->createReaderFor (stream.release(), true))
                    return std::unique_ptr<juce::AudioFormatReader> (reader);

    return {};
}

void VLAudioFileChunks::applyPatches (juce::MemoryBlock& bytes, const std::vector<Patch>& patches)
{
    applyPatchesTo (static_cast<juce::uint8*> (bytes.getData()), 0, (juce::int64) bytes.getSize(), patches);
}
