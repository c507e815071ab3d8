#pragma once

// Small zip archives for the library tests, written with JUCE's own zip builder.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vltest
{
/** A file stored at path (relative, '/' separated, or any name an archive may carry) with
    the text as its content; linkTarget makes it a symbolic link instead. */
struct ArchiveEntry
{
    juce::String path;
    juce::String text;
    juce::String linkTarget = {};
};

inline const char* const minimalPreset = "<Vellichordium><groups/></Vellichordium>";

/** Writes the entries into a zip archive; the files it stores are staged in scratch. */
inline juce::File writeArchive (const juce::File& archive, const std::vector<ArchiveEntry>& entries, const juce::File& scratch)
{
    juce::ZipFile::Builder builder;
    int number = 0;

    for (const auto& entry : entries)
    {
        const auto staged = scratch.getChildFile ("staged" + juce::String (number++));
        staged.deleteRecursively();
        scratch.createDirectory();

        if (entry.linkTarget.isNotEmpty())
            juce::File::createSymbolicLink (staged, entry.linkTarget, true);
        else
            staged.replaceWithText (entry.text);

        builder.addFile (staged, 9, entry.path);
    }

    archive.deleteFile();
    archive.getParentDirectory().createDirectory();
    juce::FileOutputStream out (archive);
    builder.writeToStream (out, nullptr);
    return archive;
}

/** Rewrites the unpacked size every central-directory record of the archive claims. */
inline void forgeDeclaredSizes (const juce::File& archive, juce::uint32 claimedSize)
{
    juce::MemoryBlock data;
    archive.loadFileAsData (data);
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    for (size_t i = 0; i + 46 <= data.getSize(); ++i)
        if (juce::ByteOrder::littleEndianInt (bytes + i) == 0x02014b50)
            for (int b = 0; b < 4; ++b)
                bytes[i + 24 + (size_t) b] = (juce::uint8) (claimedSize >> (8 * b));

    archive.replaceWithData (data.getData(), data.getSize());
}
/** Puts byte in place of every placeholder character in the archive's stored names (the
    local headers and the central directory alike), for names JUCE's builder cannot write. */
inline void forgeNameBytes (const juce::File& archive, char placeholder, juce::uint8 byte)
{
    juce::MemoryBlock data;
    archive.loadFileAsData (data);
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    for (size_t i = 0; i + 30 <= data.getSize(); ++i)
    {
        const auto signature = juce::ByteOrder::littleEndianInt (bytes + i);
        const size_t nameOffset = signature == 0x04034b50 ? 30 : signature == 0x02014b50 ? 46 : 0;

        if (nameOffset == 0 || i + nameOffset > data.getSize())
            continue;

        const auto nameLength = (size_t) juce::ByteOrder::littleEndianShort (bytes + i + (signature == 0x04034b50 ? 26 : 28));

        for (size_t n = 0; n < nameLength && i + nameOffset + n < data.getSize(); ++n)
            if (bytes[i + nameOffset + n] == (juce::uint8) placeholder)
                bytes[i + nameOffset + n] = byte;
    }

    archive.replaceWithData (data.getData(), data.getSize());
}
} // namespace vltest
