#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"
#include "foundation/files/VLAudioFileChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include <sys/stat.h>

namespace
{
void appendLittleEndian (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int b = 0; b < bytes; ++b)
        out.writeByte ((char) (value >> (8 * b)));
}

/** A 16-bit WAV of four frames whose format chunk is extensible (or plain PCM) with the
    given channel count and speaker mask; a short RIFF size ends the file's chunks just
    after the format chunk's header starts, as a damaged file may. */
juce::MemoryBlock makeWav (int format, juce::uint32 channels, juce::uint32 speakerMask, bool riffEndsInFormatHeader)
{
    constexpr juce::uint32 frames = 4;
    const auto frameBytes = channels * 2;
    const juce::uint32 formatBytes = format == 0xfffe ? 40 : 16;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    appendLittleEndian (out, riffEndsInFormatHeader ? 10 : 4 + 8 + formatBytes + 8 + frames * frameBytes, 4);
    out.write ("WAVEfmt ", 8);
    appendLittleEndian (out, formatBytes, 4);
    appendLittleEndian (out, (juce::uint32) format, 2);
    appendLittleEndian (out, channels, 2);
    appendLittleEndian (out, 44100, 4);
    appendLittleEndian (out, 44100 * frameBytes, 4);
    appendLittleEndian (out, frameBytes, 2);
    appendLittleEndian (out, 16, 2);

    if (format == 0xfffe)
    {
        appendLittleEndian (out, 22, 2);   // extension size
        appendLittleEndian (out, 16, 2);   // valid bits
        appendLittleEndian (out, speakerMask, 4);
        const juce::uint8 pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, sizeof (pcm));
    }

    out.write ("data", 4);
    appendLittleEndian (out, frames * frameBytes, 4);

    for (juce::uint32 i = 0; i < frames * channels; ++i)
        appendLittleEndian (out, 1000, 2);

    return out.getMemoryBlock();
}

size_t findChunk (const juce::MemoryBlock& bytes, const char* identifier)
{
    return std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()).find (identifier);
}

/** Appends a COMT chunk of one 4-character note that claims notesClaimed notes, and
    counts it in the FORM size. */
void appendComments (juce::MemoryBlock& bytes, juce::uint16 notesClaimed)
{
    const juce::uint8 chunk[] = { 'C', 'O', 'M', 'T', 0, 0, 0, 14,
                                  (juce::uint8) (notesClaimed >> 8), (juce::uint8) notesClaimed,
                                  0, 0, 0, 0,  0, 1,  0, 4,  'n', 'o', 't', 'e' };
    bytes.append (chunk, sizeof (chunk));
    const auto formSize = (juce::uint32) bytes.getSize() - 8;

    for (int b = 0; b < 4; ++b)
        bytes[(size_t) (4 + b)] = (char) (formSize >> (8 * (3 - b)));
}

juce::StringPairArray readMetadata (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = VLAudioFileChunks::createReader (formats, file);
    return reader != nullptr ? reader->metadataValues : juce::StringPairArray();
}
} // namespace

// JUCE names an extensible WAV's channels from its speaker mask and numbers the rest from
// its first discrete channel type, past the last of its 128 discrete types for more: such
// headers are refused, wherever the format chunk sits; every header JUCE can lay out passes.
TEST (AudioFileChunks, WavFormatsNamingMoreChannelsThanJuceCanLayOutAreRefused)
{
    struct Case
    {
        int format;
        juce::uint32 channels, speakerMask;
        bool riffEndsInFormatHeader, wellFormed;
    };

    const Case cases[] = {
        { 0xfffe, 2, 0x3, false, true },
        { 0xfffe, 6, 0x3f, false, true },
        { 0xfffe, 130, 0x3, false, true },        // exactly the 128 discrete types
        { 0xfffe, 131, 0x3, false, false },
        { 0xfffe, 300, 0, false, false },
        { 0xfffe, 0x64ff, 0x3, true, false },      // past the RIFF size, which JUCE reads anyway
        { 1, 300, 0, false, true },                // plain PCM: JUCE makes discrete channels without naming them
        { 1, 0x8001, 0, false, false },            // read as a negative count
        { 3, 0x8001, 0, true, false },
    };

    vltest::ScopedTempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, mask " + juce::String::toHexString ((int) c.speakerMask));
        const auto bytes = makeWav (c.format, c.channels, c.speakerMask, c.riffEndsInFormatHeader);
        juce::MemoryInputStream stream (bytes, false);
        EXPECT_EQ (VLAudioFileChunks::isWellFormed (stream), c.wellFormed);

        // What passes, JUCE's reader lays out (a sanitizer build checks it does so within its types).
        const auto file = temp.getChildFile ("channels" + juce::String (c.channels) + ".wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto reader = VLAudioFileChunks::createReader (formats, file);
        EXPECT_EQ (reader != nullptr, c.wellFormed);

        if (reader != nullptr && ! c.riffEndsInFormatHeader)
        {
            EXPECT_EQ (reader->numChannels, c.channels);
        }
    }
}

// An AIFF marker or comment chunk claiming more entries than it holds still opens, with
// the loop its real markers give, but JUCE's reader is told the count the chunk holds
// instead of reading 65 535 entries from whatever follows.
TEST (AudioFileChunks, AiffEntryCountsBeyondTheirChunkReachTheReadersAsTheCountTheChunkHolds)
{
    vltest::ScopedTempFolder temp;
    vltest::AiffSpec spec;
    spec.frames = 2000;
    spec.markers = { { 1, 200 }, { 2, 1500 } };
    spec.writeInstrument = true;
    spec.loopStartId = 1;
    spec.loopEndId = 2;

    auto honest = vltest::makeAiff (spec);
    appendComments (honest, 1);

    auto overstated = honest;
    const auto markers = findChunk (overstated, "MARK"), comments = findChunk (overstated, "COMT");
    ASSERT_NE (markers, std::string_view::npos);
    ASSERT_NE (comments, std::string_view::npos);
    overstated[markers + 8] = overstated[markers + 9] = (char) 0xff;
    overstated[comments + 9] = 100;

    {
        juce::MemoryInputStream stream (honest, false);
        const auto verdict = VLAudioFileChunks::check (stream);
        EXPECT_TRUE (verdict.wellFormed);
        EXPECT_TRUE (verdict.patches.empty());
    }

    juce::MemoryInputStream stream (overstated, false);
    const auto verdict = VLAudioFileChunks::check (stream);
    ASSERT_TRUE (verdict.wellFormed);
    ASSERT_EQ (verdict.patches.size(), 2u);
    EXPECT_EQ (verdict.patches[0].position, (juce::int64) markers + 8);
    EXPECT_EQ (verdict.patches[0].size, 2);
    EXPECT_EQ (verdict.patches[1].position, (juce::int64) comments + 8);
    EXPECT_EQ (verdict.patches[1].size, 2);

    auto fixedInMemory = overstated;
    VLAudioFileChunks::applyPatches (fixedInMemory, verdict.patches);
    EXPECT_EQ (fixedInMemory, honest);

    const auto file = temp.getChildFile ("overstated.aiff");
    ASSERT_TRUE (file.replaceWithData (overstated.getData(), overstated.getSize()));
    const auto honestFile = temp.getChildFile ("honest.aiff");
    ASSERT_TRUE (honestFile.replaceWithData (honest.getData(), honest.getSize()));

    // The same count in a marker chunk whose header starts just before the FORM's
    // declared end: the reader still reads it, so it is patched too.
    {
        auto cut = overstated;
        const auto formSize = (juce::uint32) markers + 4 - 8;

        for (int b = 0; b < 4; ++b)
            cut[(size_t) (4 + b)] = (char) (formSize >> (8 * (3 - b)));

        juce::MemoryInputStream cutStream (cut, false);
        const auto cutVerdict = VLAudioFileChunks::check (cutStream);
        ASSERT_TRUE (cutVerdict.wellFormed);
        ASSERT_EQ (cutVerdict.patches.size(), 1u);
        EXPECT_EQ (cutVerdict.patches[0].position, (juce::int64) markers + 8);
    }

    const auto metadata = readMetadata (file);
    EXPECT_EQ (metadata["NumCuePoints"], "2");
    EXPECT_EQ (metadata["NumCueNotes"], "1");
    EXPECT_EQ (metadata.getDescription(), readMetadata (honestFile).getDescription());
}

// Files that are no WAV or AIFF pass to their own readers; a FIFO or a folder gets no stream.
TEST (AudioFileChunks, OnlyRegularFilesGetAStreamForTheReaders)
{
    vltest::ScopedTempFolder temp;
    const auto text = temp.getChildFile ("notes.flac");
    ASSERT_TRUE (text.replaceWithText ("fLaC and nothing else"));
    const auto fifo = temp.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = temp.getChildFile ("folder.aiff");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_NE (VLAudioFileChunks::openForReaders (text), nullptr);
    EXPECT_EQ (VLAudioFileChunks::openForReaders (fifo), nullptr);
    EXPECT_EQ (VLAudioFileChunks::openForReaders (folder), nullptr);
    EXPECT_EQ (VLAudioFileChunks::openForReaders (temp.getChildFile ("missing.wav")), nullptr);
}

// JUCE's WAV reader still reads a chunk whose header starts just before the RIFF size ends,
// believing its size: such a chunk must fit the file, or a few bytes claim a gigabyte.
TEST (AudioFileChunks, AWavChunkWhoseHeaderCrossesTheRiffSizeMustFitTheFile)
{
    const auto makeFile = [] (juce::uint32 chunkSize)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        appendLittleEndian (out, 10, 4);
        out.write ("WAVEcue ", 8);
        appendLittleEndian (out, chunkSize, 4);

        for (int i = 0; i < 16; ++i)
            out.writeByte (0);

        return out.getMemoryBlock();
    };

    for (const auto& [chunkSize, wellFormed] : { std::pair { 0x64000110u, false }, std::pair { 16u, true } })
    {
        SCOPED_TRACE (chunkSize);
        const auto bytes = makeFile (chunkSize);
        juce::MemoryInputStream stream (bytes, false);
        EXPECT_EQ (VLAudioFileChunks::isWellFormed (stream), wellFormed);
    }

    // Read there, an XML chunk's text gets the same check as anywhere else.
    auto xml = makeFile (16);
    std::memcpy (static_cast<char*> (xml.getData()) + 12, "iXML", 4);
    std::memcpy (static_cast<char*> (xml.getData()) + 20, "<a><b/<?x?>>", 12);
    juce::MemoryInputStream stream (xml, false);
    const auto verdict = VLAudioFileChunks::check (stream);
    EXPECT_TRUE (verdict.wellFormed);
    ASSERT_EQ (verdict.patches.size(), 1u);
    EXPECT_EQ (verdict.patches[0].position, 12);
}

// The AIFF readers take the channel count as signed too.
TEST (AudioFileChunks, AnAiffWhoseChannelCountReadsNegativeIsRefused)
{
    for (const auto& [channels, wellFormed] : { std::pair { 0x7fff, true }, std::pair { 0x8001, false }, std::pair { 0xffff, false } })
    {
        SCOPED_TRACE (channels);
        auto bytes = vltest::makeAiff ({});
        ASSERT_EQ (findChunk (bytes, "COMM"), 12u);
        bytes[20] = (char) (channels >> 8);
        bytes[21] = (char) channels;
        juce::MemoryInputStream stream (bytes, false);
        EXPECT_EQ (VLAudioFileChunks::isWellFormed (stream), wellFormed);
    }
}

// A WAV "iXML" chunk goes to JUCE's XML parser: one whose text is not UTF-8 or would make
// that parser recurse too deep is hidden from the readers, and the audio still opens.
TEST (AudioFileChunks, WavXmlChunksThatJucesParserMustNotSeeAreHiddenAndTheAudioStillOpens)
{
    juce::String deep;

    for (int i = 0; i < 10000; ++i)
        deep << "<a>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock text;
        bool hidden;
    };

    const auto bytesOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    const char notUtf8[] = "<BWFXML><NOTE>\xc3</NOTE></BWFXML>";
    const Case cases[] = {
        { "valid", bytesOf ("<BWFXML><IXML_VERSION>2.1</IXML_VERSION></BWFXML>"), false },
        { "not UTF-8", juce::MemoryBlock (notUtf8, sizeof (notUtf8) - 1), true },
        { "nested 10 000 deep", bytesOf (deep), true },
        { "a processing instruction JUCE loops on", bytesOf ("<a><b/<?x?>>"), true },
    };

    vltest::ScopedTempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = makeWav (1, 2, 0, false);
        const auto chunkStart = bytes.getSize();
        const auto size = (juce::uint32) c.text.getSize();
        const juce::uint8 header[8] = { 'i', 'X', 'M', 'L', (juce::uint8) size, (juce::uint8) (size >> 8), (juce::uint8) (size >> 16), 0 };
        bytes.append (header, sizeof (header));
        bytes.append (c.text.getData(), c.text.getSize());

        if ((size & 1) != 0)
            bytes.append ("", 1);

        const auto riffSize = (juce::uint32) bytes.getSize() - 8;

        for (int b = 0; b < 4; ++b)
            bytes[(size_t) (4 + b)] = (char) (riffSize >> (8 * b));

        juce::MemoryInputStream stream (bytes, false);
        const auto verdict = VLAudioFileChunks::check (stream);
        ASSERT_TRUE (verdict.wellFormed);
        ASSERT_EQ (verdict.patches.size(), c.hidden ? 1u : 0u);

        if (c.hidden)
        {
            EXPECT_EQ (verdict.patches[0].position, (juce::int64) chunkStart);
            EXPECT_EQ (std::string_view (reinterpret_cast<const char*> (verdict.patches[0].bytes.data()), 4), "JUNK");
        }

        const auto file = temp.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto reader = VLAudioFileChunks::createReader (formats, file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, 4);
        EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::aswgVersion], c.hidden ? "" : "2.1");
    }
}
