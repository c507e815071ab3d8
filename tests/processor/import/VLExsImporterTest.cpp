/*
 * Tests the EXS reader alone, without loading any audio. ExsFileWriter builds an instrument in
 * memory, readBytes puts the bytes into a temporary file and reads them back, and the tests
 * inspect the records, the error text and the round-robin sequences. The first tests cover
 * well-formed files in both byte orders, text fields and linked groups. The later ones cover the
 * walk from chunk to chunk: flagged sizes, damaged sizes, files cut short and random corruption.
 * Several expectations depend on the order in which makeInstrument adds its records.
 */
#include "processor/import/VLExsImporter.h"

#include "support/VLExsFileWriter.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vltest::ExsFileWriter;
using vltest::ExsGroup;
using vltest::ExsSample;
using vltest::ExsZone;

/** Every field of every record, one line each, so two reads compare whole. */
juce::String describe (const VLExsImporter& reader)
{
    // Records are listed by kind, and the leading word keeps a zone from matching a group or
    // sample with the same values.
    juce::StringArray lines;

    for (const auto& z : reader.zones)
        lines.add (juce::StringArray { "zone", juce::String (z.id), z.name, juce::String ((int) z.pitch), juce::String ((int) z.oneShot),
                                       juce::String ((int) z.reverse), juce::String (z.rootKey), juce::String (z.fineTune), juce::String (z.pan),
                                       juce::String (z.volume), juce::String (z.coarseTune), juce::String (z.keyLow), juce::String (z.keyHigh),
                                       juce::String ((int) z.velocityRangeOn), juce::String (z.velocityLow), juce::String (z.velocityHigh),
                                       juce::String (z.sampleStart), juce::String (z.sampleEnd), juce::String (z.loopStart), juce::String (z.loopEnd),
                                       juce::String (z.loopCrossfade), juce::String ((int) z.loopOn), juce::String ((int) z.loopEqualPower),
                                       juce::String (z.output), juce::String (z.groupIndex), juce::String (z.sampleIndex),
                                       juce::String (z.extra188), juce::String (z.extra192) }.joinIntoString ("|"));

    for (const auto& g : reader.groups)
        lines.add (juce::StringArray { "group", g.name, juce::String (g.volume), juce::String (g.pan), juce::String (g.link),
                                       juce::String (g.sequencePosition) }.joinIntoString ("|"));

    for (const auto& s : reader.samples)
        lines.add (juce::StringArray { "sample", juce::String (s.id), s.name, juce::String (s.length), juce::String (s.sampleRate),
                                       juce::String (s.bitDepth), juce::String (s.type), s.folderPath, s.fileName }.joinIntoString ("|"));

    return lines.joinIntoString ("\n");
}

/** Two zones in a round robin of two groups, a zone without group, two samples. */
ExsFileWriter makeInstrument (bool bigEndian, const char* magic = nullptr)
{
    ExsFileWriter writer (bigEndian, magic);

    ExsZone low;
    low.name = "Low C";
    // These two bits turn on the velocity range and the use of the output byte; the reader test
    // expects both for this zone.
    low.flags = 0x08 | 0x40;
    // pan and coarseTune are signed bytes: 0xFA is 250 - 256 = -6 and 0xFE is 254 - 256 = -2. A
    // reader that took them as unsigned would fail.
    low.rootKey = 48; low.fineTune = -12; low.pan = (juce::int8) 0xFA; low.volume = -3; low.coarseTune = (juce::int8) 0xFE;
    low.keyLow = 36; low.keyHigh = 59; low.velocityLow = 10; low.velocityHigh = 100;
    // The four bytes of sampleEnd all differ, so a wrong byte order cannot go unnoticed: swapped,
    // it would read 0x04030201.
    low.sampleStart = 100; low.sampleEnd = 0x01020304; low.loopStart = 2000; low.loopEnd = 70000; low.loopCrossfade = 10;
    // Both loop bits are set: the loop is on and its crossfade has equal power.
    low.loopFlags = 0x03; low.output = 3; low.groupIndex = 0; low.sampleIndex = 0;
    // With the 84-byte header, 120 data bytes make a chunk of 204 bytes. That holds the fields at
    // 188 and 192 but ends before the float volume at 208, so the volume byte of -3 counts.
    low.dataSize = 120; low.extra188 = -7; low.extra192 = 0x7fffffff;

    ExsZone high;
    high.name = "High C";
    // Together these bits give a one-shot, reversed zone without pitch tracking. The velocity
    // range and output bits are left clear.
    high.flags = 0x01 | 0x02 | 0x04;
    high.rootKey = 72; high.keyLow = 60; high.keyHigh = 127; high.velocityLow = 1; high.velocityHigh = 2;
    // The output is written although its flag is off; the reader must ignore the 5 and report -1.
    high.groupIndex = 1; high.sampleIndex = 1; high.output = 5;
    // A fraction cannot come from the integer volume byte, so reading -2.5 proves that the float
    // was used.
    high.floatVolume = -2.5f;

    ExsZone loose;
    loose.name = "Loose";
    loose.groupIndex = -1;

    ExsGroup first;  first.name = "Round 1"; first.volume = -6; first.pan = 20; first.link = -1;
    // Linking to group 0 makes this group follow the first, which gives the sequence 0, 1 and the
    // positions 1 and 2.
    ExsGroup second; second.name = "Round 2"; second.link = 0;

    ExsSample a;
    a.name = "A"; a.fileName = "Piano C3.wav"; a.folderPath = "Macintosh HD:Samples:Piano"; a.length = 123456; a.sampleRate = 48000;
    a.bitDepth = 24; a.type = 0x57415645;
    ExsSample b;
    // 336 data bytes plus the 84-byte header make the short 420-byte chunk, which has no file name
    // field of its own. The reader then takes the record's name as the file name.
    b.name = "Piano C5 short.aif"; b.dataSize = 336; b.sampleRate = 44100;

    // Ids count over all records in this order, so sample a, the sixth, has id 5. The tables in
    // the truncation test follow the same order and must change with it.
    writer.add (low).add (high).add (loose).add (first).add (second).add (a).add (b);
    return writer;
}

struct ReadResult
{
    // Kept beside the reader because a failed read still leaves records and an error text to
    // inspect.
    bool ok = false;
    VLExsImporter reader;
};

ReadResult readBytes (const juce::MemoryBlock& bytes)
{
    // The folder lives until this function returns, so the tests examine the reader after its file
    // is gone.
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("Instrument.exs");
    file.replaceWithData (bytes.getData(), bytes.getSize());

    ReadResult result;
    result.ok = result.reader.read (file);
    return result;
}

ReadResult readWriter (const ExsFileWriter& writer)
{
    return readBytes (writer.toBytes());
}

TEST (ExsImporter, ReadsEveryRecordInEitherByteOrder)
{
    // The big-endian read is checked field by field. The other variants are then compared with it
    // as text, so each value is spelled out once.
    const auto reference = readWriter (makeInstrument (true));
    ASSERT_TRUE (reference.ok) << reference.reader.getError();
    EXPECT_TRUE (reference.reader.getError().isEmpty());

    const auto& zones = reference.reader.zones;
    ASSERT_EQ (zones.size(), 3);
    ASSERT_EQ (reference.reader.groups.size(), 2);
    ASSERT_EQ (reference.reader.samples.size(), 2);

    const auto& low = zones.getReference (0);
    EXPECT_EQ (low.name, "Low C");
    EXPECT_EQ (low.id, 0);
    EXPECT_TRUE (low.pitch);
    EXPECT_FALSE (low.oneShot);
    EXPECT_TRUE (low.velocityRangeOn);
    EXPECT_EQ (low.rootKey, 48);
    EXPECT_EQ (low.fineTune, -12);
    EXPECT_EQ (low.pan, -6);            // the byte 0xFA
    EXPECT_EQ (low.coarseTune, -2);     // the byte 0xFE
    EXPECT_EQ (low.volume, -3.0f);
    EXPECT_EQ (low.keyLow, 36);
    EXPECT_EQ (low.keyHigh, 59);
    EXPECT_EQ (low.velocityLow, 10);
    EXPECT_EQ (low.velocityHigh, 100);
    EXPECT_EQ (low.sampleStart, 100);
    EXPECT_EQ (low.sampleEnd, 0x01020304);
    EXPECT_EQ (low.loopStart, 2000);
    EXPECT_EQ (low.loopEnd, 70000);
    EXPECT_EQ (low.loopCrossfade, 10);
    EXPECT_TRUE (low.loopOn);
    EXPECT_TRUE (low.loopEqualPower);
    EXPECT_EQ (low.output, 3);
    EXPECT_EQ (low.groupIndex, 0);
    EXPECT_EQ (low.sampleIndex, 0);
    EXPECT_EQ (low.extra188, -7);
    EXPECT_EQ (low.extra192, 0x7fffffff);

    const auto& high = zones.getReference (1);
    EXPECT_FALSE (high.pitch);
    EXPECT_TRUE (high.oneShot);
    EXPECT_TRUE (high.reverse);
    EXPECT_FALSE (high.velocityRangeOn);
    EXPECT_EQ (high.output, -1);        // no output flag: the byte is not read
    EXPECT_EQ (high.volume, -2.5f);     // the float at 208 replaces the byte
    EXPECT_FALSE (high.loopOn);

    // A chunk of 188 bytes holds neither extra field.
    EXPECT_EQ (zones.getReference (2).groupIndex, -1);
    EXPECT_EQ (zones.getReference (2).extra188, 0);

    const auto& group = reference.reader.groups.getReference (0);
    EXPECT_EQ (group.name, "Round 1");
    EXPECT_EQ (group.volume, -6);
    EXPECT_EQ (group.pan, 20);
    EXPECT_EQ (group.link, -1);

    const auto& a = reference.reader.samples.getReference (0);
    EXPECT_EQ (a.id, 5);
    EXPECT_EQ (a.name, "A");
    EXPECT_EQ (a.fileName, "Piano C3.wav");     // the long chunk's own field
    EXPECT_EQ (a.folderPath, "Macintosh HD:Samples:Piano");
    EXPECT_EQ (a.length, 123456);
    EXPECT_EQ (a.sampleRate, 48000);
    EXPECT_EQ (a.bitDepth, 24);
    EXPECT_EQ (a.type, 0x57415645);
    EXPECT_EQ (reference.reader.samples.getReference (1).fileName, "Piano C5 short.aif");  // a 420-byte chunk: its name

    // The magic tells the byte order: in little-endian files its letters stand reversed, SOBT as
    // TBOS and SOBJ as JBOS.
    for (const auto& [bigEndian, magic] : { std::pair { true, "SOBJ" }, { false, "TBOS" }, { false, "JBOS" } })
    {
        const auto other = readWriter (makeInstrument (bigEndian, magic));
        EXPECT_TRUE (other.ok) << magic;
        EXPECT_EQ (describe (other.reader), describe (reference.reader)) << magic;
    }
}

TEST (ExsImporter, TextFieldsEndAtTheirFirstNulAndReadBytesAsLatin1)
{
    ExsFileWriter writer;
    ExsSample sample;
    // The bytes C3 and A9 become the characters U+00C3 and U+00A9, which the expectation below
    // writes in UTF-8 as C3 83 and C2 A9.
    sample.fileName = juce::String::fromUTF8 ("Caf\xc3\xa9.wav");  // UTF-8 bytes are two Latin-1 characters
    // White space at the end of a name, tabs included, is expected to be trimmed.
    sample.name = "Trailing  \t ";
    writer.add (sample);

    const auto result = readWriter (writer);
    ASSERT_EQ (result.reader.samples.size(), 1);
    EXPECT_EQ (result.reader.samples[0].fileName, juce::String::fromUTF8 ("Caf\xc3\x83\xc2\xa9.wav"));
    EXPECT_EQ (result.reader.samples[0].name, "Trailing");

    // A name filling its whole field has no NUL and is read whole.
    ExsGroup fullName;
    // 64 characters fill the field exactly, so the read must stop at the field's end and not run
    // on in search of a NUL.
    fullName.name = juce::String::repeatedString ("x", 64);
    ExsFileWriter full;
    full.add (fullName);
    EXPECT_EQ (readWriter (full).reader.groups[0].name.length(), 64);
}

TEST (ExsImporter, LinkedGroupsFormRoundRobinSequences)
{
    struct Case
    {
        // links[i] is the group that group i follows, or -1 for none.
        std::vector<int> links;
        juce::String sequences;
        // Positions count from 1 within a sequence; 0 marks a group that belongs to none.
        std::vector<int> positions;
    };

    // In the last row group 1 follows 0, group 3 follows 2 and group 4 follows 3, which gives two
    // separate sequences. The rows where links form a circle also show that the search ends.
    const Case cases[] =
    {
        { { -1, 0, 1 }, "[0,1,2]", { 1, 2, 3 } },           // each group follows the one before it
        { { 1, 0 }, "[1,0]", { 2, 1 } },                     // two groups linking to each other
        { { 0 }, "", { 0 } },                                // a group linking to itself
        { { -1, -1 }, "", { 0, 0 } },
        { { -1, 0, 0 }, "[0,1][0,2]", { 1, 2, 2 } },         // two followers: the later sequence wins
        { { 5, -1 }, "[5,0]", { 2, 0 } },                    // a link to no group leads on to group 0
        { { -1, 0, -1, 2, 3 }, "[0,1][2,3,4]", { 1, 2, 1, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        ExsFileWriter writer;

        // A group's index is its place among the added groups, so the links must be added in their
        // listed order.
        for (auto link : c.links)
        {
            ExsGroup group;
            group.link = link;
            writer.add (group);
        }

        const auto result = readWriter (writer);
        ASSERT_TRUE (result.ok);

        // The sequences are joined in the order the reader holds them, so a row checks that order
        // as well as the members.
        juce::String sequences;

        for (const auto& sequence : result.reader.sequences)
        {
            juce::StringArray members;

            for (auto index : sequence)
                members.add (juce::String (index));

            sequences << "[" << members.joinIntoString (",") << "]";
        }

        std::vector<int> positions;

        for (const auto& group : result.reader.groups)
            positions.push_back (group.sequencePosition);

        EXPECT_EQ (sequences, c.sequences) << sequences;
        EXPECT_EQ (positions, c.positions) << sequences;
    }
}

TEST (ExsImporter, FlaggedSizesAndUnknownChunksAreWalkedOver)
{
    // A first size above 0x8000 means every size above it carries that bit.
    ExsFileWriter flagged;
    ExsZone zone;
    // Each claimed size applies to the record added just before it. Taken literally, 104 + 0x8000
    // is 32872 bytes and would run far past the end of this small file. The unknown chunk has a
    // plain size of 40, below the bit, and must be skipped by that size as it stands.
    flagged.add (zone).claimDataSize (104 + 0x8000)
           .addOther (7, 40)
           .add (ExsGroup {}).claimDataSize (84 + 0x8000)
           .add (ExsSample {}).claimDataSize (592 + 0x8000);

    const auto result = readWriter (flagged);
    EXPECT_TRUE (result.ok) << result.reader.getError();
    EXPECT_EQ (result.reader.zones.size(), 1);
    EXPECT_EQ (result.reader.groups.size(), 1);
    EXPECT_EQ (result.reader.samples.size(), 1);

    // The same bytes claiming exactly the rest of the file end the walk normally.
    ExsFileWriter exact;
    // The unknown chunk has no data but claims 188 bytes, just the length of the zone behind it
    // (84 + 104). The walk steps over that zone and lands on the end of the file, so one zone is
    // read and nothing is wrong.
    exact.add (ExsZone {}).addOther (9, 0).claimDataSize (188).add (ExsZone {});
    const auto swallowed = readWriter (exact);
    EXPECT_TRUE (swallowed.ok);
    EXPECT_EQ (swallowed.reader.zones.size(), 1);
}

TEST (ExsImporter, DamagedFilesFailWithTheRecordsReadBeforeTheDamage)
{
    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock()> bytes;
        int zones, groups, samples;
    };

    // Puts the bad chunk between good ones. The zone behind it must not be read, which is why
    // these cases expect one zone and one group, not two zones. addBad is captured by copy because
    // the returned function runs after this one has ended.
    const auto withBadLast = [] (auto addBad)
    {
        return [addBad]
        {
            ExsFileWriter writer;
            writer.add (ExsZone {}).add (ExsGroup {});
            addBad (writer);
            writer.add (ExsZone {});
            return writer.toBytes();
        };
    };

    // The sizes sit at the edges of what is accepted. 103 is one below a zone's minimum, and 400
    // lies between the short sample size of 336 and the long one of 592. 0xfffffff0 is -16 as a
    // signed number, and 0x7fffffff overflows 32 signed bits as soon as a header or offset is
    // added. 189 is one more than the 188 bytes of the zone that follows.
    const Case cases[] =
    {
        { "wrong magic", [] { return ExsFileWriter (true, "RIFF").add (ExsZone {}).toBytes(); }, 0, 0, 0 },
        { "shorter than its magic", [] { return juce::MemoryBlock ("SOBT", 4); }, 0, 0, 0 },
        { "zone under 104 bytes", withBadLast ([] (auto& w) { w.add (ExsZone {}).claimDataSize (103); }), 1, 1, 0 },
        { "sample chunk of 400 bytes", withBadLast ([] (auto& w) { ExsSample odd; odd.dataSize = 400; w.add (odd); }), 1, 1, 0 },
        { "negative size", withBadLast ([] (auto& w) { w.add (ExsGroup {}).claimDataSize (0xfffffff0u); }), 1, 1, 0 },
        { "size past the end", withBadLast ([] (auto& w) { w.add (ExsGroup {}).claimDataSize (0x7fffffffu); }), 1, 1, 0 },
        { "size one past the end", withBadLast ([] (auto& w) { w.addOther (9, 0).claimDataSize (188 + 1); }), 1, 1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto result = readBytes (c.bytes());
        EXPECT_FALSE (result.ok) << c.what;
        EXPECT_FALSE (result.reader.getError().isEmpty()) << c.what;
        EXPECT_EQ (result.reader.zones.size(), c.zones) << c.what;
        EXPECT_EQ (result.reader.groups.size(), c.groups) << c.what;
        EXPECT_EQ (result.reader.samples.size(), c.samples) << c.what;
        EXPECT_TRUE (result.reader.sequences.isEmpty()) << c.what;
    }

    // A folder, a missing file and an empty path must each fail as a plain return value. The same
    // reader serves all three calls.
    VLExsImporter reader;
    vltest::ScopedTempFolder folder;
    EXPECT_FALSE (reader.read (folder.getFolder()));
    EXPECT_FALSE (reader.read (folder.getChildFile ("missing.exs")));
    EXPECT_FALSE (reader.read (juce::File()));
}

TEST (ExsImporter, ATruncatedFileKeepsTheWholeChunksBeforeTheCut)
{
    const auto writer = makeInstrument (false);
    const auto bytes = writer.toBytes();
    auto offsets = writer.getChunkOffsets();
    // The file's length is added as a last boundary, so the uncut file is tested too. That makes
    // eight entries for seven chunks, matching the tables below.
    offsets.push_back (bytes.getSize());
    // Entry i counts the whole records before boundary i. At i = 4 the three zones and the first
    // group are complete, so the tables give 3, 1 and 0.
    const int zonesBefore[] = { 0, 1, 2, 3, 3, 3, 3, 3 };
    const int groupsBefore[] = { 0, 0, 0, 0, 1, 2, 2, 2 };
    const int samplesBefore[] = { 0, 0, 0, 0, 0, 0, 1, 2 };

    for (size_t i = 0; i < offsets.size(); ++i)
    {
        // At a boundary the walk ends normally; inside a chunk's data it fails.
        for (const auto cut : { offsets[i], offsets[i] + 100 })
        {
            // Skips the second cut at the end of the file, where there is no chunk left to cut
            // into.
            if (cut > bytes.getSize())
                continue;

            const auto result = readBytes (juce::MemoryBlock (bytes.getData(), cut));
            const bool atBoundary = cut == offsets[i];

            // A cut at 0 leaves an empty file, which has no magic and must fail although it lies
            // on a boundary.
            EXPECT_EQ (result.ok, atBoundary && cut > 0) << cut;
            EXPECT_EQ (result.reader.zones.size(), zonesBefore[i]) << cut;
            EXPECT_EQ (result.reader.groups.size(), groupsBefore[i]) << cut;
            EXPECT_EQ (result.reader.samples.size(), samplesBefore[i]) << cut;
        }
    }
}

TEST (ExsImporter, CorruptedBytesNeverReadOutsideTheFile)
{
    // Sanitizer builds turn any read past the buffer into a failure here.
    const auto original = makeInstrument (true).toBytes();
    const auto offsets = makeInstrument (true).getChunkOffsets();
    // The fixed seed repeats the same corruptions on each run, so a failing round can be
    // reproduced.
    juce::Random random (34);

    for (int round = 0; round < 300; ++round)
    {
        // A fresh copy per round keeps the damage from piling up over the rounds.
        auto bytes = original;
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        // Changes one to eight bytes: the count is lowered before the test, so a start value of 1
        // runs the body once.
        for (int flips = 1 + random.nextInt (8); --flips >= 0;)
        {
            // Chunk words and sizes are what the walk trusts: hit them more often.
            const auto header = offsets[(size_t) random.nextInt ((int) offsets.size())];
            // Half of the hits land in the first eight bytes of a chunk, the other half anywhere
            // in the file.
            const auto index = random.nextBool() ? header + (size_t) random.nextInt (8) : (size_t) random.nextInt ((int) bytes.getSize());
            data[juce::jmin (index, bytes.getSize() - 1)] = (juce::uint8) random.nextInt (256);
        }

        // About half of the rounds also cut the file at a random length, possibly 0.
        const auto cut = random.nextBool() ? bytes.getSize() : (size_t) random.nextInt ((int) bytes.getSize());
        const auto result = readBytes (juce::MemoryBlock (bytes.getData(), cut));

        // Corrupted bytes may still form a readable file, so success is accepted; a failure must
        // come with an error text.
        if (! result.ok)
        {
            EXPECT_FALSE (result.reader.getError().isEmpty());
        }
    }
}
} // namespace
