#pragma once

#include "processor/import/VLExsRecords.h"

#include <juce_core/juce_core.h>

/** Reads an EXS24 instrument file into its zone, group and sample records and works out
    which groups form round-robin sequences. Interpreting the records is the converter's
    job.

    The file is a walk of chunks whose sizes come from the file itself, so every size
    and every field is checked against the file before it is read: a damaged or hostile
    file ends the walk with false and the records read up to that point, never a read
    past its end. */
class VLExsImporter
{
public:
    /** Reads the file. True when the walk ended normally; false (with the reason in
        getError()) when the path names no file, the magic is unknown or a chunk is
        damaged. The lists then hold what was read before the damage. */
    bool read (const juce::File& file);

    /** Why the last read failed, one line; empty after a read that ended normally. */
    const juce::String& getError() const noexcept   { return error; }

    /** The group record at the index, or an empty record (no name, every number 0)
        for an index outside the list. */
    const VLExsGroupRecord& getGroup (int index) const noexcept;

    juce::Array<VLExsZoneRecord> zones;
    juce::Array<VLExsGroupRecord> groups;
    juce::Array<VLExsSampleRecord> samples;
    juce::Array<juce::Array<int>> sequences;    // group indices of each round robin, two or more

    /** Far beyond any instrument; the file is read whole before it is walked. */
    static constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;

    /** One chunk of the file: where it starts and how long it is, header included. */
    struct Chunk
    {
        const juce::uint8* fileData = nullptr;
        size_t offset = 0;
        size_t length = 0;
        bool bigEndian = true;

        /** Fields that do not lie wholly inside the chunk read as the fallback. */
        juce::int32 int32At (size_t fieldOffset, juce::int32 fallback = 0) const noexcept;
        juce::int16 signedByteAt (size_t fieldOffset) const noexcept;
        juce::uint8 byteAt (size_t fieldOffset) const noexcept;
        float floatAt (size_t fieldOffset, float fallback) const noexcept;
        juce::String textAt (size_t fieldOffset, size_t fieldSize) const;
        bool holds (size_t fieldOffset, size_t fieldSize) const noexcept   { return fieldOffset + fieldSize <= length; }
    };

    static VLExsZoneRecord readZone (const Chunk& chunk);
    static VLExsGroupRecord readGroup (const Chunk& chunk);
    static VLExsSampleRecord readSample (const Chunk& chunk);

    static constexpr size_t chunkHeaderSize = 84;

private:
    bool walkChunks (const juce::MemoryBlock& data, bool bigEndian);
    bool fail (const juce::String& reason);
    void buildGroupSequences();
    void assignSequencePositions();

    juce::String error;
};
