/*
 * Builds small EXS instruments with a file writer, runs them through the importer and converter,
 * and checks the preset tree that comes out. The convert helper carries each one along the whole
 * path: write to a temporary folder, read, convert, and return the preset. Zones end up as samples
 * inside groups, with indices, flags and end points translated on the way. The cases cover
 * single-zone attributes, zones whose group or sample does not exist, and linked groups that turn
 * into round robins.
 */
#include "processor/import/VLExsImporter.h"
#include "processor/import/VLSampleRelinker.h"
#include "processor/import/VLSfzExsConverter.h"

#include "foundation/ids/VLIds.h"
#include "support/VLExsFileWriter.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vltest::ExsFileWriter;
using vltest::ExsGroup;
using vltest::ExsSample;
using vltest::ExsZone;

/** The preset the converter builds from the writer's file; stdout is captured into printed. */
juce::ValueTree convert (const ExsFileWriter& writer, std::string* printed = nullptr)
{
    vltest::ScopedTempFolder folder;
    const auto file = folder.getChildFile ("Instrument.exs");
    EXPECT_TRUE (writer.writeTo (file));

    // The importer has to have read the file before it is handed to the converter, which takes its
    // data from there.
    VLExsImporter reader;
    reader.read (file);

    VLSfzExsConverter converter;
    // Capturing starts just before the conversion and is always ended, even if nobody asks for the
    // text, because GoogleTest allows one capture of stdout at a time.
    testing::internal::CaptureStdout();
    converter.convertExs (reader);
    const auto output = testing::internal::GetCapturedStdout();

    if (printed != nullptr)
        *printed = output;

    return converter.preset;
}

juce::ValueTree groupsOf (const juce::ValueTree& preset)
{
    return preset.getChildWithName (VLIds::groups);
}

// A groupIndex of -1 stands for a zone that belongs to no group. Sample 0 is the default, so each
// instrument needs at least one sample for its zones to survive.
ExsZone zoneIn (int groupIndex, const juce::String& name = "zone", int sampleIndex = 0)
{
    ExsZone zone;
    zone.name = name;
    zone.groupIndex = groupIndex;
    zone.sampleIndex = sampleIndex;
    return zone;
}

// The link is the index of another group in the same file, and -1 means that the group is not
// linked.
ExsGroup groupNamed (const juce::String& name, int link = -1)
{
    ExsGroup group;
    group.name = name;
    group.link = link;
    return group;
}

ExsSample sampleFile (const juce::String& fileName)
{
    ExsSample sample;
    sample.fileName = fileName;
    return sample;
}

ExsFileWriter makeInstrument (bool bigEndian)
{
    ExsZone zone = zoneIn (0, "Low C");
    // The flags decide which attributes appear: 0x08 makes the velocity limits count, and 0x02
    // leads to a pitchKeyTrack of 0. The cases further down leave 0x02 out and expect no such
    // attribute.
    zone.flags = 0x02 | 0x08;
    zone.rootKey = 48; zone.fineTune = -12; zone.coarseTune = -2; zone.pan = -6; zone.floatVolume = -2.5f;
    zone.keyLow = 36; zone.keyHigh = 59; zone.velocityLow = 10; zone.velocityHigh = 100;
    zone.sampleStart = 100; zone.sampleEnd = 5000; zone.loopStart = 2000; zone.loopEnd = 4000; zone.loopCrossfade = 10;
    // Bit 0 turns the loop on, and bit 1 selects the equal-power crossfade instead of the linear
    // one.
    zone.loopFlags = 0x03;

    ExsGroup group = groupNamed ("Soft");
    group.volume = -6;
    group.pan = 12;

    ExsFileWriter writer (bigEndian);
    // Indices follow the order of adding, so the zone's group 0 and sample 0 are the ones added
    // here.
    writer.add (zone).add (group).add (sampleFile ("Piano C3.wav"));
    return writer;
}

TEST (ExsConversion, ZonesBecomeSamplesWithTheirKeysTuningLoopAndLevel)
{
    const auto preset = convert (makeInstrument (true));
    ASSERT_EQ (preset.getType().toString(), "Vellichordium");
    EXPECT_TRUE (preset.getChild (0).hasType (VLIds::effects));
    EXPECT_TRUE (preset.getChild (1).hasType (VLIds::ui));

    const auto group = groupsOf (preset).getChild (0);
    ASSERT_EQ (groupsOf (preset).getNumChildren(), 1);
    EXPECT_EQ (group[VLIds::name].toString(), "Soft");
    EXPECT_EQ ((int) group[VLIds::pan], 12);
    EXPECT_EQ (group[VLIds::volume].toString(), "-6dB");
    // A group without links gets no round-robin properties at all.
    EXPECT_FALSE (group.hasProperty (VLIds::seqPosition));

    const auto sample = group.getChild (0);
    // End points come out one lower than in the file, 5000 as 4999 and 4000 as 3999, whereas start
    // points are unchanged.
    const std::pair<juce::Identifier, juce::String> expected[] =
    {
        { VLIds::path, "Piano C3.wav" }, { VLIds::name, "Low C" }, { VLIds::pitchKeyTrack, "0" },
        { VLIds::rootNote, "48" }, { VLIds::loNote, "36" }, { VLIds::hiNote, "59" }, { VLIds::loVel, "10" }, { VLIds::hiVel, "100" },
        { VLIds::pan, "-6" }, { VLIds::volume, "-2.5dB" }, { VLIds::start, "100" }, { VLIds::end, "4999" },
        { VLIds::loopEnabled, "1" }, { VLIds::loopStart, "2000" }, { VLIds::loopEnd, "3999" },
        { VLSampleRelinker::loopCrossfadeMilliseconds, "10" }, { VLIds::loopCrossfadeMode, "equal_power" },
    };

    // Going through XML lets every property be compared as text, whatever type the tree holds.
    const auto xml = sample.createXml();

    for (const auto& [id, text] : expected)
        EXPECT_EQ (xml->getStringAttribute (id), text) << id.toString();

    // Coarse tuning counts semitones and fine tuning cents, so the result is -2 + -12 / 100 =
    // -2.12.
    EXPECT_FLOAT_EQ ((float) sample[VLIds::tuning], -2.12f);

    // The same instrument written little-endian converts to the same preset.
    EXPECT_EQ (convert (makeInstrument (false)).toXmlString(), preset.toXmlString());
}

TEST (ExsConversion, VelocityFlagAndLoopEndRules)
{
    struct Case { juce::uint8 flags, loopFlags; juce::int32 loopEnd, sampleEnd; const char* loVel; const char* hiVel; const char* end; const char* loopEnd_; const char* mode; };

    // An empty string means that the attribute is missing. A sampleEnd of 0 writes no end, while 1
    // gives "0" and 10 gives "9". The loop end is also lowered by one but never falls below 0, so
    // 0 and -1 both give "0".
    const Case cases[] =
    {
        { 0x00, 0x01, 1000, 0, "0", "127", "", "999", "linear" },     // no velocity flag: the bytes do not count
        { 0x08, 0x01, 0, 1, "5", "90", "0", "0", "linear" },          // loop end 0 stays 0
        { 0x08, 0x03, -1, 10, "5", "90", "9", "0", "equal_power" },   // below 1: 0
        { 0x00, 0x00, 1000, 10, "0", "127", "9", "", "" },             // loop off: no loop attributes
    };

    for (const auto& c : cases)
    {
        ExsZone zone = zoneIn (-1);
        zone.flags = c.flags;
        zone.velocityLow = 5; zone.velocityHigh = 90;
        zone.loopFlags = c.loopFlags; zone.loopEnd = c.loopEnd; zone.sampleEnd = c.sampleEnd;

        ExsFileWriter writer;
        writer.add (zone).add (sampleFile ("a.wav"));
        // With no group of its own, the zone lands in the nameless group, which is the first and
        // sole child here.
        const auto xml = groupsOf (convert (writer)).getChild (0).getChild (0).createXml();
        // An invalid tree gives a null pointer, so a zone that was dropped stops the test here.
        ASSERT_NE (xml, nullptr);

        EXPECT_EQ (xml->getStringAttribute (VLIds::loVel), c.loVel);
        EXPECT_EQ (xml->getStringAttribute (VLIds::hiVel), c.hiVel);
        EXPECT_EQ (xml->getStringAttribute (VLIds::end), c.end);
        EXPECT_EQ (xml->getStringAttribute (VLIds::loopEnd), c.loopEnd_);
        EXPECT_EQ (xml->getStringAttribute (VLIds::loopCrossfadeMode), c.mode);
        EXPECT_EQ (xml->hasAttribute (VLIds::loopEnabled), (c.loopFlags & 1) != 0);
        EXPECT_FALSE (xml->hasAttribute (VLIds::pitchKeyTrack));
        EXPECT_FALSE (xml->hasAttribute (VLIds::tuning));
    }
}

TEST (ExsConversion, ZonesFindTheirGroupsOrPlaceholders)
{
    ExsFileWriter writer;
    // Each zone meets a different fate. Index 3 has no group and gets a placeholder, the two loose
    // ones share the nameless group, and "first" joins "Real". "no sample" is dropped because
    // there is just one sample, and index 101 is dropped with the printed warning.
    writer.add (zoneIn (3, "needs placeholder"))
          .add (zoneIn (-1, "loose"))
          .add (zoneIn (0, "first"))
          .add (zoneIn (0, "no sample", 7))
          .add (zoneIn (101, "too far"))
          .add (zoneIn (-1, "loose too"))
          .add (groupNamed ("Real"))
          .add (groupNamed ("Empty"))
          .add (sampleFile ("a.wav"));

    std::string printed;
    const auto groups = groupsOf (convert (writer, &printed));
    EXPECT_EQ (printed, "This zone's group index is greater than 100. This converter may not support this file.\n");

    // The zones of no group come first, in a group without a name; groups without zones are left out.
    juce::StringArray layout;

    for (const auto& group : groups)
    {
        juce::StringArray names;

        for (const auto& sample : group)
            names.add (sample[VLIds::name].toString());

        layout.add (group[VLIds::name].toString() + ": " + names.joinIntoString (", "));
    }

    // The placeholder comes after the real groups although its zone was added first.
    EXPECT_EQ (layout.joinIntoString (" | "), ": loose, loose too | Real: first | Couldn't find group index 3: needs placeholder");
    // The name property is absent, not merely empty, which the text comparison above could not
    // tell apart.
    EXPECT_FALSE (groups.getChild (0).hasProperty (VLIds::name));
}

TEST (ExsConversion, LinkedGroupsBecomeRoundRobinsOfTheLongestLength)
{
    ExsFileWriter writer;

    // Groups 0-1 and 2-3-4 are linked; group 5 stands alone.
    const int links[] = { -1, 0, -1, 2, 3, -1 };

    // Every group needs a zone, since groups without one would be left out and shift the indices
    // checked below.
    for (int g = 0; g < 6; ++g)
        writer.add (zoneIn (g, "z" + juce::String (g)));

    for (auto link : links)
        writer.add (groupNamed ("g", link));

    writer.add (sampleFile ("a.wav"));
    const auto groups = groupsOf (convert (writer));
    ASSERT_EQ (groups.getNumChildren(), 6);

    // A 0 marks the group outside any chain; its missing properties read back as 0 and as empty
    // text.
    const int positions[] = { 1, 2, 1, 2, 3, 0 };

    for (int g = 0; g < 6; ++g)
    {
        const auto group = groups.getChild (g);
        EXPECT_EQ ((int) group[VLIds::seqPosition], positions[g]) << g;
        // The length is that of the longest chain in the instrument, so the pair 0-1 also gets 3
        // although it fills just positions 1 and 2.
        EXPECT_EQ ((int) group[VLIds::seqLength], positions[g] != 0 ? 3 : 0) << g;
        EXPECT_EQ (group[VLIds::seqMode].toString(), positions[g] != 0 ? "round_robin" : "") << g;
    }
}
} // namespace
