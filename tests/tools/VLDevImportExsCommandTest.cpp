/*
 * Builds small EXS files with a writer, runs the import-exs command on them and checks the exit
 * code, both output streams and the preset XML that results. The single test runs in stages that
 * share one temporary folder and one writer: a good file, then the same blocks with a damaged
 * tail, then inputs that are refused. Because the writer keeps its blocks, the damaged stage
 * builds on the good one and has to come after it.
 */
#include "VLDevCommandRunner.h"
#include "support/VLExsFileWriter.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST (VLDevImportExs, WritesAPresetWhoseSamplesAreFoundFromItsOwnFolder)
{
    vltest::ScopedTempFolder folder;
    ASSERT_TRUE (folder.getChildFile ("exs/Samples").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());
    vltest::AudioFileSpec spec;
    // The rate matters to the loop check further down: a crossfade of 10 becomes 48000 * 10 / 1000
    // = 480 in the preset.
    spec.sampleRate = 48000;
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("exs/Samples/C3.wav"), spec));

    vltest::ExsZone zone;
    zone.groupIndex = 0;
    zone.loopFlags = 0x01;
    zone.loopCrossfade = 10;
    vltest::ExsSample sample;
    sample.fileName = "C3.wav";
    vltest::ExsFileWriter writer (false);
    // Both zones point to group 0, so the second group stays empty, and the summary is expected to
    // count 1 group and 2 zones. One zone stands before the sample block and one after it.
    writer.add (zone).add (vltest::ExsGroup {}).add (vltest::ExsGroup {}).add (sample).add (zone);
    ASSERT_TRUE (writer.writeTo (folder.getChildFile ("exs/Piano.exs")));

    const auto result = vltest::runVLDevCommand ("import-exs", { folder.getChildFile ("exs/Piano.exs").getFullPathName(),
                                                                 folder.getChildFile ("out/Piano.vlpreset").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.contains ("1 groups, 2 zones, 0 round robins")) << result.out;
    EXPECT_EQ (result.err, "");

    const auto preset = juce::parseXML (folder.getChildFile ("out/Piano.vlpreset"));
    ASSERT_NE (preset, nullptr);
    // Takes the first sample of the first group; the second zone is a copy of it and is not looked
    // at.
    const auto* zoneElement = preset->getChildByName ("groups")->getChildByName ("group")->getChildByName ("sample");
    ASSERT_NE (zoneElement, nullptr);
    // The path is relative to the preset's folder: from out one step up, then down into exs.
    EXPECT_EQ (zoneElement->getStringAttribute ("path"), "../exs/Samples/C3.wav");
    EXPECT_EQ (zoneElement->getStringAttribute ("loopCrossfade"), "480");

    // A damaged tail still converts what came before it, with the reason on the error stream.
    writer.add (vltest::ExsSample {}).claimDataSize (400);
    // The writer still holds the five blocks of the good file, so there are whole zones ahead of
    // the sample that claims 400 bytes.
    ASSERT_TRUE (writer.writeTo (folder.getChildFile ("exs/Damaged.exs")));
    const auto damaged = vltest::runVLDevCommand ("import-exs", { folder.getChildFile ("exs/Damaged.exs").getFullPathName(),
                                                                  folder.getChildFile ("out/Damaged.vlpreset").getFullPathName() });
    EXPECT_EQ (damaged.exitCode, 0) << damaged.err;
    EXPECT_TRUE (damaged.err.contains ("read only up to a damaged part")) << damaged.err;

    struct Case { juce::StringArray arguments; int exitCode; const char* error; };
    // A group alone makes a file that can be read but has nothing to convert.
    ASSERT_TRUE (vltest::ExsFileWriter().add (vltest::ExsGroup {}).writeTo (folder.getChildFile ("empty.exs")));
    // Exit code 1 stands for an input that cannot be converted, 2 for a wrong number of arguments.
    const Case refusals[] {
        { { folder.getChildFile ("missing.exs").getFullPathName(), folder.getChildFile ("x.vlpreset").getFullPathName() }, 1, "does not exist" },
        { { folder.getChildFile ("empty.exs").getFullPathName(), folder.getChildFile ("x.vlpreset").getFullPathName() }, 1, "holds no zones" },
        { { "one.exs" }, 2, "usage: vldev import-exs" },
    };

    for (const auto& c : refusals)
    {
        const auto refused = vltest::runVLDevCommand ("import-exs", c.arguments);
        EXPECT_EQ (refused.exitCode, c.exitCode) << c.error;
        EXPECT_TRUE (refused.err.contains (c.error)) << refused.err;
        // A refusal must not leave a preset behind, not even an empty one.
        EXPECT_FALSE (folder.getChildFile ("x.vlpreset").exists());
    }
}
} // namespace
