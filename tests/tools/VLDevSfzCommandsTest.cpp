/*
 * Checks the conversion between SFZ text and presets in both directions. The import tests write
 * small SFZ files, run import-sfz and then read the preset as XML or pass it to validate; the
 * export test compares the written SFZ text as a whole. Input that is not understood or not found
 * is reported on the error stream without stopping the import, while a file without regions is
 * refused.
 */
#include "VLDevCommandRunner.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST (VLDevSfz, ImportWritesAPresetWhoseSamplesAreFoundFromItsOwnFolder)
{
    vltest::ScopedTempFolder folder;
    const auto sfzFolder = folder.getChildFile ("sfz");
    ASSERT_TRUE (sfzFolder.getChildFile ("samples").createDirectory());
    // The space in the name checks that the value of sample= runs on to the next opcode and does
    // not end at the first blank.
    ASSERT_TRUE (vltest::writeAudioFile (sfzFolder.getChildFile ("samples/a b.wav"), {}));
    ASSERT_TRUE (sfzFolder.getChildFile ("Piano.sfz").replaceWithText ("<group> group_label=Soft\n<region> sample=samples/a b.wav key=60\n"));
    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());

    const auto result = vltest::runVLDevCommand ("import-sfz", { sfzFolder.getChildFile ("Piano.sfz").getFullPathName(),
                                                                 folder.getChildFile ("out/Piano.vlpreset").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.contains ("1 groups, 1 zones")) << result.out;

    const auto preset = juce::parseXML (folder.getChildFile ("out/Piano.vlpreset"));
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getTagName(), "Vellichordium");
    const auto* zone = preset->getChildByName ("groups")->getChildByName ("group")->getChildByName ("sample");
    ASSERT_NE (zone, nullptr);
    // The path is expected in full, so it holds wherever the preset lies.
    EXPECT_EQ (zone->getStringAttribute ("path"), sfzFolder.getChildFile ("samples/a b.wav").getFullPathName());
    // The file gives just key=60, which has to supply the root note as well.
    EXPECT_EQ (zone->getStringAttribute ("rootNote"), "60");

    struct Case { juce::StringArray arguments; int exitCode; const char* error; };
    // A group header with an opcode but no region after it, so there is nothing to play.
    ASSERT_TRUE (folder.getChildFile ("empty.sfz").replaceWithText ("<group> lokey=1\n"));
    const Case refusals[] {
        { { folder.getChildFile ("missing.sfz").getFullPathName(), folder.getChildFile ("x.vlpreset").getFullPathName() }, 1, "missing.sfz" },
        { { folder.getChildFile ("empty.sfz").getFullPathName(), folder.getChildFile ("x.vlpreset").getFullPathName() }, 1, "holds no regions" },
        { { "one.sfz" }, 2, "usage: vldev import-sfz" },
    };

    for (const auto& c : refusals)
    {
        const auto refused = vltest::runVLDevCommand ("import-sfz", c.arguments);
        EXPECT_EQ (refused.exitCode, c.exitCode);
        EXPECT_TRUE (refused.err.contains (c.error)) << refused.err;
    }

    // One check after the loop is enough, since the two cases that name an output share this path.
    EXPECT_FALSE (folder.getChildFile ("x.vlpreset").exists());
}

TEST (VLDevSfz, ImportListsWhatItDroppedAndItsPresetPassesValidation)
{
    vltest::ScopedTempFolder folder;
    ASSERT_TRUE (folder.getChildFile ("Samples").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Programs").createDirectory());
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("Samples/a.wav"), {}));
    // default_path is relative to the SFZ file: from Programs it leads one step up into Samples,
    // where a.wav lies. The curve header and the two opcodes ampeg_hold and amp_velcurve_1 are
    // there to be dropped, the first opcode twice.
    ASSERT_TRUE (folder.getChildFile ("Programs/Kit.sfz").replaceWithText (
        "<control> default_path=../Samples/\n<curve> v000=0\n"
        "<region> sample=a.wav key=36 ampeg_hold=1 amp_velcurve_1=0.5\n<region> sample=a.wav key=37 ampeg_hold=2\n"));

    const auto preset = folder.getChildFile ("Programs/Kit.vlpreset");
    const auto result = vltest::runVLDevCommand ("import-sfz", { folder.getChildFile ("Programs/Kit.sfz").getFullPathName(),
                                                                 preset.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // A repeated opcode gives one line with its count. The opcodes are not listed as they occur in
    // the file: amp_velcurve_1 comes first, as in sorted order, although ampeg_hold is met before
    // it.
    EXPECT_EQ (result.err, "SFZ import: the header <curve> is not supported and was dropped.\n"
                           "SFZ import: the opcode amp_velcurve_1 is not supported and was dropped.\n"
                           "SFZ import: the opcode ampeg_hold is not supported and was dropped (2 times).\n");

    // What was dropped must leave no trace that validation would object to, and the samples must
    // be found.
    const auto checked = vltest::runVLDevCommand ("validate", { preset.getFullPathName() });
    EXPECT_EQ (checked.exitCode, 0) << checked.out << checked.err;

    // Samples that are nowhere: said, and the preset is written all the same.
    ASSERT_TRUE (folder.getChildFile ("Programs/Lost.sfz").replaceWithText ("<region> sample=gone.wav\n<region> sample=gone2.wav\n"));
    const auto lost = vltest::runVLDevCommand ("import-sfz", { folder.getChildFile ("Programs/Lost.sfz").getFullPathName(),
                                                               folder.getChildFile ("Programs/Lost.vlpreset").getFullPathName() });
    // Lost samples are a warning, not a failure, so the code stays 0.
    EXPECT_EQ (lost.exitCode, 0);
    EXPECT_TRUE (lost.err.contains ("none of the samples of its 2 regions was found")) << lost.err;
}

TEST (VLDevSfz, ExportWritesThePresetsZonesAsRegions)
{
    vltest::ScopedTempFolder folder;
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("tone.wav"), {}));
    // The release stands on the groups element, the name and voice group on the group, and the
    // rest on the samples, so each SFZ level has something to receive.
    ASSERT_TRUE (folder.getChildFile ("Strings.vlpreset").replaceWithText (
        "<Vellichordium><groups release='1.5'><group name='Bows' tags='voice-group-4'>"
        "<sample path='tone.wav' loNote='40' hiNote='50' rootNote='45' tuning='-0.25' volume='-6dB' sustain='0.8'/>"
        "<sample path='tone.wav' loNote='51' hiNote='60' tuning='0.125'/>"
        "</group></groups></Vellichordium>"));

    const auto target = folder.getChildFile ("Strings.sfz");
    const auto result = vltest::runVLDevCommand ("export-sfz", { folder.getChildFile ("Strings.vlpreset").getFullPathName(),
                                                                 target.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    // Units change on the way: a tuning of -0.25 semitones becomes -25 cents and 0.125 becomes
    // 12.5, a sustain of 0.8 becomes 80 percent, and the volume loses its dB. The tag
    // voice-group-4 turns into group=4.
    EXPECT_EQ (target.loadFileAsString(), "<global>\nampeg_release=1.5\n\n"
                                          "<group>\ngroup_label=Bows\ngroup=4\n\n"
                                          "<region>\nsample=tone.wav\nlokey=40\nhikey=50\npitch_keycenter=45\n"
                                          "tune=-25\nvolume=-6\nampeg_sustain=80\n\n"
                                          // A zone without a root of its own names the preset's default.
                                          "<region>\nsample=tone.wav\nlokey=51\nhikey=60\npitch_keycenter=48\ntune=12.5\n\n");

    const auto missing = vltest::runVLDevCommand ("export-sfz", { folder.getChildFile ("none.vlpreset").getFullPathName(),
                                                                  target.getFullPathName() });
    // A preset that is not there gives 1, missing arguments give 2.
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_EQ (vltest::runVLDevCommand ("export-sfz", {}).exitCode, 2);
}
} // namespace
