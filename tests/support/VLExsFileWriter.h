#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** EXS24 instrument files built byte by byte from the format's documented layout, in
    either byte order, so tests choose every field and every chunk size freely. */
namespace vltest
{
struct ExsZone
{
    juce::String name { "zone" };
    juce::uint8 flags = 0;      // bit 0 one-shot, 1 pitch off, 2 reverse, 3 velocity range, 6 output
    int rootKey = 60, fineTune = 0, pan = 0, volume = 0, coarseTune = 0;
    int keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    juce::int32 sampleStart = 0, sampleEnd = 0, loopStart = 0, loopEnd = 0, loopCrossfade = 0;
    juce::uint8 loopFlags = 0;  // bit 0 loop on, bit 1 equal power
    int output = 0;
    juce::int32 groupIndex = -1, sampleIndex = 0;
    juce::int32 extra188 = 0, extra192 = 0;
    std::optional<float> floatVolume;   // written at 208, which makes the chunk long enough
    juce::uint32 dataSize = 104;        // grown to hold the fields written past it
};

struct ExsGroup
{
    juce::String name { "group" };
    int volume = 0, pan = 0;
    juce::int32 link = -1;
    juce::uint32 dataSize = 84;
};

struct ExsSample
{
    juce::String name { "sample" };     // the file name when the chunk is a short one
    juce::String fileName;              // written at 420 in the longer chunks
    juce::String folderPath;
    juce::int32 length = 0, sampleRate = 44100, type = 0;
    int bitDepth = 16;
    juce::uint32 dataSize = 592;
};

/** One chunk as it will be written: the word's type, the data size the header claims
    and the whole chunk's bytes (header included, in the file's byte order). */
struct ExsChunk
{
    int type = 0;
    juce::uint32 claimedDataSize = 0;
    juce::MemoryBlock bytes;
};

class ExsFileWriter
{
public:
    explicit ExsFileWriter (bool bigEndian = true, const char* magic = nullptr);

    ExsFileWriter& add (const ExsZone& zone);
    ExsFileWriter& add (const ExsGroup& group);
    ExsFileWriter& add (const ExsSample& sample);

    /** A chunk of any type with zeroed data of the given size. */
    ExsFileWriter& addOther (int type, juce::uint32 dataSize);

    /** Overwrites the size the last chunk's header claims, leaving its bytes as they are. */
    ExsFileWriter& claimDataSize (juce::uint32 dataSize);

    /** Where each chunk starts in the file. */
    std::vector<size_t> getChunkOffsets() const;

    juce::MemoryBlock toBytes() const;
    bool writeTo (const juce::File& file) const;

private:
    ExsChunk& newChunk (int type, juce::uint32 dataSize, const juce::String& name);
    void putInt32 (ExsChunk& chunk, size_t offset, juce::uint32 value) const;
    static void putByte (ExsChunk& chunk, size_t offset, int value);
    static void putText (ExsChunk& chunk, size_t offset, size_t size, const juce::String& text);

    bool bigEndian;
    juce::String magic;
    std::vector<ExsChunk> chunks;
};

/** A small instrument reaching every chunk kind: a zone in the second of two linked
    groups, its sample, and an empty zone. */
juce::MemoryBlock makeSmallExsInstrument (bool bigEndian);
} // namespace vltest
