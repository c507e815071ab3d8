/*
 * Turns the bytes of an EXS24 file into records, then derives the round robins from the links
 * between groups. read() takes the byte order from the magic and hands the data to walkChunks(),
 * which wraps each chunk in a bounds-checked view and lets the reader for its type fill one
 * record. Records are appended in file order, because zones and groups refer to each other by list
 * index. Only after a complete walk are the sequences built and then turned into positions, in
 * that order, as the second step reads the lists of the first.
 */
#include "processor/import/VLExsImporter.h"

#include "foundation/files/VLGuardedFileReader.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// Compared with the low four bits of the top byte of a chunk's first word; other types are stepped
// over.
constexpr int zoneChunkType = 1;
constexpr int groupChunkType = 2;
constexpr int sampleChunkType = 3;

// Offsets here and in the record readers count from the start of the chunk, header included. The
// name at 20 with its 64 bytes ends exactly where the 84-byte header does.
constexpr size_t magicOffset = 16;
constexpr size_t nameOffset = 20;
constexpr size_t nameSize = 64;
// Counted without the header: 84 + 104 = 188 bytes, enough to hold the group and sample indices at
// 172 and 176. Fields from 188 on may be absent and then read as their fallback.
constexpr size_t minimumZoneDataSize = 104;

// Files written with this bit in the first chunk's size carry it in every large size.
constexpr juce::uint32 sizeFlag = 0x8000;

// Sizes without the header. Any other size makes walkChunks() give up, as the field layout would
// be unknown.
bool isSampleDataSize (juce::uint32 size)
{
    return size == 336 || size == 592 || size == 600 || size == 1624;
}

// Reads four bytes without a check of its own, so the caller must know they exist.
juce::uint32 readUInt32 (const juce::uint8* bytes, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
}
} // namespace

//==============================================================================
juce::int32 VLExsImporter::Chunk::int32At (size_t fieldOffset, juce::int32 fallback) const noexcept
{
    if (! holds (fieldOffset, 4))
        return fallback;

    return (juce::int32) readUInt32 (fileData + offset + fieldOffset, bigEndian);
}

juce::uint8 VLExsImporter::Chunk::byteAt (size_t fieldOffset) const noexcept
{
    return holds (fieldOffset, 1) ? fileData[offset + fieldOffset] : (juce::uint8) 0;
}

// The cast through int8 restores the sign before widening: a byte of 0xF4 becomes -12, not 244.
juce::int16 VLExsImporter::Chunk::signedByteAt (size_t fieldOffset) const noexcept
{
    return (juce::int16) (juce::int8) byteAt (fieldOffset);
}

float VLExsImporter::Chunk::floatAt (size_t fieldOffset, float fallback) const noexcept
{
    if (! holds (fieldOffset, 4))
        return fallback;

    const auto bits = readUInt32 (fileData + offset + fieldOffset, bigEndian);
    // The bytes are put in order as an integer first, then the bit pattern is copied unchanged
    // into the float; a plain cast would convert the number instead.
    float value;
    static_assert (sizeof (value) == sizeof (bits));
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

juce::String VLExsImporter::Chunk::textAt (size_t fieldOffset, size_t fieldSize) const
{
    // The whole field must fit in the chunk; a field cut short gives an empty string even if its
    // text ends earlier.
    if (! holds (fieldOffset, fieldSize))
        return {};

    const auto* field = fileData + offset + fieldOffset;
    juce::String text;

    // Each byte is one Latin-1 character; the field ends at its first NUL.
    for (size_t i = 0; i < fieldSize && field[i] != 0; ++i)
        text += (juce::juce_wchar) field[i];

    return text.trimEnd();
}

//==============================================================================
const VLExsGroupRecord& VLExsImporter::getGroup (int index) const noexcept
{
    // Static, so the returned reference outlives the call. Its link is 0, not -1, which matters to
    // the walk in buildGroupSequences().
    static const VLExsGroupRecord emptyRecord;
    return juce::isPositiveAndBelow (index, groups.size()) ? groups.getReference (index) : emptyRecord;
}

// Returns false in every case, so a caller can store the reason and leave in one statement.
bool VLExsImporter::fail (const juce::String& reason)
{
    error = reason;
    return false;
}

bool VLExsImporter::read (const juce::File& file)
{
    error.clear();

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return fail ("The file " + file.getFullPathName().quoted() + " does not exist.");

    zones.clear();
    groups.clear();
    samples.clear();
    sequences.clear();

    juce::MemoryBlock data;
    juce::String readError;

    if (! VLGuardedFileReader::readBinary (file, data, readError, maxFileBytes))
        return fail (readError);

    if (data.getSize() < magicOffset + 4)
        return fail ("The file " + file.getFullPathName().quoted() + " is not an EXS instrument.");

    // The magic also tells the byte order: the same letters appear reversed in a little-endian
    // file.
    const auto magic = juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + magicOffset, 4);
    const bool bigEndian = magic == "SOBT" || magic == "SOBJ";

    if (! bigEndian && magic != "TBOS" && magic != "JBOS")
        return fail ("The file " + file.getFullPathName().quoted() + " is not an EXS instrument.");

    // A file with nothing beyond one header's length skips the walk and counts as read, with empty
    // lists. walkChunks() relies on this check, since it reads the first header at once.
    if (data.getSize() > chunkHeaderSize && ! walkChunks (data, bigEndian))
        return false;

    // Reached only after a complete walk. The groups of a damaged file keep position 0, so the
    // converter marks no round robin for them.
    buildGroupSequences();
    assignSequencePositions();
    return true;
}

bool VLExsImporter::walkChunks (const juce::MemoryBlock& data, bool bigEndian)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto fileLength = (juce::uint64) data.getSize();

    // Sizes are unsigned and summed in 64 bits, so each next chunk lies strictly beyond
    // the current one and no size can wrap the walk back or run it past the end.
    const bool flaggedSizes = readUInt32 (bytes + 4, bigEndian) > sizeFlag;
    juce::uint64 offset = 0;

    for (;;)
    {
        const auto word = readUInt32 (bytes + offset, bigEndian);
        auto dataSize = readUInt32 (bytes + offset + 4, bigEndian);

        // With flagged sizes, 0x8258 stands for 0x258, which is 600 bytes of data. Left in, the
        // flag would push the chunk's end 32768 bytes too far.
        if (flaggedSizes && dataSize > sizeFlag)
            dataSize -= sizeFlag;

        const auto end = offset + chunkHeaderSize + dataSize;
        const auto where = juce::String ((juce::int64) offset);

        // An end equal to the file length is allowed: the last chunk may fill the file exactly.
        if (end > fileLength)
            return fail ("The chunk at byte " + where + " runs past the end of the file.");

        const Chunk chunk { bytes, (size_t) offset, (size_t) (end - offset), bigEndian };

        // The upper half of the top byte is masked off, so 0x01 and 0x41 both select a zone.
        switch ((word >> 24) & 0x0f)
        {
            case zoneChunkType:
                if (dataSize < minimumZoneDataSize)
                    return fail ("The zone chunk at byte " + where + " is too short (" + juce::String (dataSize) + " bytes).");

                zones.add (readZone (chunk));
                break;

            case groupChunkType:
                groups.add (readGroup (chunk));
                break;

            case sampleChunkType:
                if (! isSampleDataSize (dataSize))
                    return fail ("The sample chunk at byte " + where + " has an unknown size (" + juce::String (dataSize) + " bytes).");

                samples.add (readSample (chunk));
                break;

            default:
                break;
        }

        offset = end;

        // Another round needs more than a header's length of bytes left; a shorter tail is ignored
        // and the walk still succeeds. This keeps the two header reads at the top of the loop
        // inside the data.
        if (offset + chunkHeaderSize >= fileLength)
            return true;
    }
}

//==============================================================================
VLExsZoneRecord VLExsImporter::readZone (const Chunk& chunk)
{
    VLExsZoneRecord zone;
    const auto flags = chunk.byteAt (84);
    const auto loopFlags = chunk.byteAt (117);

    zone.id = chunk.int32At (8);
    zone.name = chunk.textAt (nameOffset, nameSize);
    zone.oneShot = (flags & 0x01) != 0;
    // This bit is inverted: set, it means that the zone does not follow the key.
    zone.pitch = (flags & 0x02) == 0;
    zone.reverse = (flags & 0x04) != 0;
    zone.velocityRangeOn = (flags & 0x08) != 0;
    zone.rootKey = chunk.signedByteAt (85);
    zone.fineTune = chunk.signedByteAt (86);
    zone.pan = chunk.signedByteAt (87);
    // A chunk that reaches byte 212 carries the volume as a float; a shorter one falls back to the
    // whole-number volume at 88.
    zone.volume = chunk.floatAt (208, (float) chunk.signedByteAt (88));
    zone.keyLow = chunk.signedByteAt (90);
    zone.keyHigh = chunk.signedByteAt (91);
    zone.velocityLow = chunk.signedByteAt (93);
    zone.velocityHigh = chunk.signedByteAt (94);
    zone.sampleStart = chunk.int32At (96);
    zone.sampleEnd = chunk.int32At (100);
    zone.loopStart = chunk.int32At (104);
    zone.loopEnd = chunk.int32At (108);
    zone.loopCrossfade = chunk.int32At (112);
    zone.loopOn = (loopFlags & 0x01) != 0;
    zone.loopEqualPower = (loopFlags & 0x02) != 0;
    zone.coarseTune = chunk.signedByteAt (164);
    zone.output = (flags & 0x40) != 0 ? chunk.signedByteAt (166) : (juce::int16) -1;
    zone.groupIndex = chunk.int32At (172, -1);
    zone.sampleIndex = chunk.int32At (176, -1);
    zone.extra188 = chunk.int32At (188);
    zone.extra192 = chunk.int32At (192);
    return zone;
}

VLExsGroupRecord VLExsImporter::readGroup (const Chunk& chunk)
{
    VLExsGroupRecord group;
    group.name = chunk.textAt (nameOffset, nameSize);
    group.volume = chunk.signedByteAt (84);
    group.pan = chunk.signedByteAt (85);
    group.extra86 = chunk.signedByteAt (86);
    group.extra89 = chunk.signedByteAt (89);
    group.extra90 = chunk.signedByteAt (90);
    group.extra157 = chunk.signedByteAt (157);
    group.extra158 = chunk.signedByteAt (158);
    // Group chunks have no minimum size, so the link may be absent. It then reads as -1, because 0
    // would link the group to the first one.
    group.link = chunk.int32At (164, -1);
    return group;
}

VLExsSampleRecord VLExsImporter::readSample (const Chunk& chunk)
{
    VLExsSampleRecord sample;
    sample.id = chunk.int32At (8);
    sample.name = chunk.textAt (nameOffset, nameSize);
    sample.length = chunk.int32At (88);
    sample.sampleRate = chunk.int32At (92);
    sample.bitDepth = (juce::int8) chunk.byteAt (96);
    sample.type = chunk.int32At (112);
    sample.folderPath = chunk.textAt (164, 256);
    // With 336 bytes of data the chunk ends at 420 and the record's name serves as file name. With
    // 592 it ends at 676, exactly holding the 256-byte field at 420.
    sample.fileName = chunk.length > 420 ? chunk.textAt (420, 256) : sample.name;
    return sample;
}

//==============================================================================
void VLExsImporter::buildGroupSequences()
{
    // Example: group 1 links to 0 and group 2 to 1, while 0 has link -1. From group 0 the walk
    // goes back to 2, then follows the links 2, 1, 0; reversed, the sequence is 0, 1, 2 with
    // positions 1, 2, 3.
    sequences.clear();
    const int numGroups = groups.size();

    // The first group (in index order) that follows each group, not counting groups that follow themselves.
    std::vector<int> firstFollower ((size_t) numGroups, -1);

    // Counts down so that the lowest follower is written last and wins: if groups 1 and 3 both
    // link to 0, group 0 keeps 1.
    for (int j = numGroups; --j >= 0;)
    {
        const auto link = groups.getReference (j).link;

        if (link != j && juce::isPositiveAndBelow (link, numGroups))
            firstFollower[(size_t) link] = j;
    }

    std::vector<bool> inSequence ((size_t) numGroups, false);
    std::vector<int> stamp ((size_t) numGroups, -1);    // marks the groups of the walk from group i

    for (int i = 0; i < numGroups; ++i)
    {
        if (inSequence[(size_t) i])
            continue;

        // Back to the end of i's chain: the sequence lists groups from the last follower on.
        int current = i;

        // The stamp ends the walk when links form a ring, where there would be no last follower.
        while (firstFollower[(size_t) current] >= 0 && stamp[(size_t) current] != i)
        {
            stamp[(size_t) current] = i;
            current = firstFollower[(size_t) current];
        }

        // Forwards along the links; an index outside the list is a member that leads on to group 0.
        const int listStamp = numGroups + i;
        std::vector<int> members;
        std::unordered_set<int> outsideMembers;

        for (int index = current; index != -1;)
        {
            const bool inside = juce::isPositiveAndBelow (index, numGroups);

            if (inside ? stamp[(size_t) index] == listStamp : outsideMembers.count (index) != 0)
                break;

            if (inside)
                stamp[(size_t) index] = listStamp;
            else
                outsideMembers.insert (index);

            members.push_back (index);
            index = getGroup (index).link;
        }

        // A group with no partner is no round robin and keeps position 0.
        if (members.size() < 2)
            continue;

        juce::Array<int> sequence;

        for (auto it = members.rbegin(); it != members.rend(); ++it)
        {
            sequence.add (*it);

            if (juce::isPositiveAndBelow (*it, numGroups))
                inSequence[(size_t) *it] = true;
        }

        sequences.add (std::move (sequence));
    }
}

void VLExsImporter::assignSequencePositions()
{
    // Cleared first, as groups outside every sequence are not touched below.
    for (auto& group : groups)
        group.sequencePosition = 0;

    // A group in several sequences takes its place in the last of them.
    for (const auto& sequence : sequences)
        for (int position = 0; position < sequence.size(); ++position)
            if (juce::isPositiveAndBelow (sequence[position], groups.size()))
                groups.getReference (sequence[position]).sequencePosition = position + 1;
}
