/*
 * Builds instrument files in memory as a row of chunks, each a header of 84 bytes followed by its
 * data. The add overloads go through newChunk, which zeroes the bytes and fills the header, then
 * put their fields at offsets counted from the chunk's start, header included. Some later fields
 * are written only if the chunk reaches that far. toBytes joins the chunks in the order they were
 * added, with nothing before or between them.
 */
#include "VLExsFileWriter.h"

#include <cstring>

namespace vltest
{
namespace
{
constexpr size_t headerSize = 84;
}

ExsFileWriter::ExsFileWriter (bool writeBigEndian, const char* magicText)
    : bigEndian (writeBigEndian),
      magic (magicText != nullptr ? juce::String (magicText) : juce::String (writeBigEndian ? "SOBT" : "TBOS"))
{
}

// The returned reference lasts only until the next call, as the growing vector may move its
// chunks.
ExsChunk& ExsFileWriter::newChunk (int type, juce::uint32 dataSize, const juce::String& name)
{
    auto& chunk = chunks.emplace_back();
    chunk.type = type;
    chunk.claimedDataSize = dataSize;
    chunk.bytes.setSize (headerSize + dataSize, true);

    // The type lands in the word's top byte: type 3 becomes 03 00 00 00 in big-endian order and 00
    // 00 00 03 in little-endian. The third word is the chunk's index, counted across all types.
    putInt32 (chunk, 0, (juce::uint32) type << 24);
    putInt32 (chunk, 4, dataSize);
    putInt32 (chunk, 8, (juce::uint32) chunks.size() - 1);
    putText (chunk, 16, 4, magic);
    putText (chunk, 20, 64, name);
    return chunk;
}

void ExsFileWriter::putInt32 (ExsChunk& chunk, size_t offset, juce::uint32 value) const
{
    auto* bytes = static_cast<juce::uint8*> (chunk.bytes.getData()) + offset;

    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = (juce::uint8) (value >> (8 * i));
}

// Negative values wrap: a pan of -3 is stored as 253.
void ExsFileWriter::putByte (ExsChunk& chunk, size_t offset, int value)
{
    static_cast<juce::uint8*> (chunk.bytes.getData())[offset] = (juce::uint8) value;
}

void ExsFileWriter::putText (ExsChunk& chunk, size_t offset, size_t size, const juce::String& text)
{
    auto* bytes = static_cast<char*> (chunk.bytes.getData()) + offset;
    // Clearing first leaves zeros after a short text. One that fills the field gets no terminator,
    // and a longer one is cut.
    std::memset (bytes, 0, size);
    std::memcpy (bytes, text.toRawUTF8(), juce::jmin (size, text.getNumBytesAsUTF8()));
}

ExsFileWriter& ExsFileWriter::add (const ExsZone& zone)
{
    auto dataSize = zone.dataSize;

    // Only floatVolume lengthens the chunk: its four bytes end at 212, so the default 104 becomes
    // 128. Fields up to offset 179 are written unconditionally, so dataSize must be at least 96.
    if (zone.floatVolume.has_value())
        dataSize = juce::jmax (dataSize, (juce::uint32) (212 - headerSize));

    auto& chunk = newChunk (1, dataSize, zone.name);
    const auto total = headerSize + dataSize;

    putByte (chunk, 84, zone.flags);
    putByte (chunk, 85, zone.rootKey);
    putByte (chunk, 86, zone.fineTune);
    putByte (chunk, 87, zone.pan);
    putByte (chunk, 88, zone.volume);
    putByte (chunk, 90, zone.keyLow);
    putByte (chunk, 91, zone.keyHigh);
    putByte (chunk, 93, zone.velocityLow);
    putByte (chunk, 94, zone.velocityHigh);
    putInt32 (chunk, 96, (juce::uint32) zone.sampleStart);
    putInt32 (chunk, 100, (juce::uint32) zone.sampleEnd);
    putInt32 (chunk, 104, (juce::uint32) zone.loopStart);
    putInt32 (chunk, 108, (juce::uint32) zone.loopEnd);
    putInt32 (chunk, 112, (juce::uint32) zone.loopCrossfade);
    putByte (chunk, 117, zone.loopFlags);
    putByte (chunk, 164, zone.coarseTune);
    putByte (chunk, 166, zone.output);
    putInt32 (chunk, 172, (juce::uint32) zone.groupIndex);
    putInt32 (chunk, 176, (juce::uint32) zone.sampleIndex);

    // A default zone has 84 + 104 = 188 bytes, so extra188 and extra192 are left out unless
    // dataSize or floatVolume makes it longer.
    if (total >= 192)
        putInt32 (chunk, 188, (juce::uint32) zone.extra188);

    if (total >= 196)
        putInt32 (chunk, 192, (juce::uint32) zone.extra192);

    if (zone.floatVolume.has_value())
    {
        // Copying the bit pattern lets putInt32 order the float's bytes: -3.0f goes in as
        // 0xC0400000.
        juce::uint32 bits;
        std::memcpy (&bits, &*zone.floatVolume, sizeof (bits));
        putInt32 (chunk, 208, bits);
    }

    return *this;
}

ExsFileWriter& ExsFileWriter::add (const ExsGroup& group)
{
    auto& chunk = newChunk (2, group.dataSize, group.name);
    putByte (chunk, 84, group.volume);
    putByte (chunk, 85, group.pan);

    // link ends at 168, exactly the default size; a smaller dataSize leaves it out.
    if (headerSize + group.dataSize >= 168)
        putInt32 (chunk, 164, (juce::uint32) group.link);

    return *this;
}

ExsFileWriter& ExsFileWriter::add (const ExsSample& sample)
{
    auto& chunk = newChunk (3, sample.dataSize, sample.name);
    const auto total = headerSize + sample.dataSize;

    // Below 420 bytes only the header's name is written. The default 592 gives 676, just enough
    // for fileName too.
    if (total >= 420)
    {
        putInt32 (chunk, 88, (juce::uint32) sample.length);
        putInt32 (chunk, 92, (juce::uint32) sample.sampleRate);
        putByte (chunk, 96, sample.bitDepth);
        putInt32 (chunk, 112, (juce::uint32) sample.type);
        putText (chunk, 164, 256, sample.folderPath);
    }

    if (total >= 676)
        putText (chunk, 420, 256, sample.fileName);

    return *this;
}

ExsFileWriter& ExsFileWriter::addOther (int type, juce::uint32 dataSize)
{
    newChunk (type, dataSize, "other");
    return *this;
}

ExsFileWriter& ExsFileWriter::claimDataSize (juce::uint32 dataSize)
{
    // Needs at least one chunk added before.
    auto& chunk = chunks.back();
    chunk.claimedDataSize = dataSize;
    putInt32 (chunk, 4, dataSize);
    return *this;
}

std::vector<size_t> ExsFileWriter::getChunkOffsets() const
{
    // Offsets follow the real byte counts, not the claimed ones: 0, 212, 380, 548 and 1224 for
    // makeSmallExsInstrument.
    std::vector<size_t> offsets;
    size_t offset = 0;

    for (const auto& chunk : chunks)
    {
        offsets.push_back (offset);
        offset += chunk.bytes.getSize();
    }

    return offsets;
}

juce::MemoryBlock ExsFileWriter::toBytes() const
{
    juce::MemoryBlock bytes;

    for (const auto& chunk : chunks)
        bytes.append (chunk.bytes.getData(), chunk.bytes.getSize());

    return bytes;
}

bool ExsFileWriter::writeTo (const juce::File& file) const
{
    const auto bytes = toBytes();
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock makeSmallExsInstrument (bool bigEndian)
{
    ExsZone zone;
    // Indices follow the order of the add calls below: 1 is the second group, whose link 0 names
    // the first.
    zone.groupIndex = 1;
    zone.floatVolume = -3.0f;
    ExsGroup first, second;
    second.link = 0;
    ExsSample sample;
    sample.fileName = "s.wav";

    ExsFileWriter writer (bigEndian);
    writer.add (zone).add (first).add (second).add (sample).add (ExsZone {});
    return writer.toBytes();
}
} // namespace vltest
