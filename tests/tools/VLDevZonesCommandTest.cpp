/*
 * Checks the text that the "zones" command prints for a preset. The main test builds a folder with
 * two real samples and a preset that also names a missing one, then compares the whole listing
 * line by line, so any change to the command's wording or number format has to be made in the
 * expected text too. A second test covers the exit codes for a missing preset and for a call
 * without arguments.
 */
#include "VLDevCommandRunner.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vltest::CommandResult;

CommandResult runZones (const juce::StringArray& arguments)
{
    return vltest::runVLDevCommand ("zones", arguments);
}
} // namespace

TEST (VLDevZones, PrintsEveryZoneAsTheEngineSeesItAndTheLoadingReport)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    folder.getChildFile ("Samples").createDirectory();
    // The loop end is exclusive here, so 900 appears as 899 in the listing.
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("Samples/Loop.wav"), { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1000, 100, 900 }));
    // No loop is given for this file, which the listing shows as "loop 0..0".
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("Samples/tail.flac"), { SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 480 }));

    const auto presetFile = folder.getChildFile ("demo.vlpreset");
    // The first path uses a backslash and lower case for a file stored as Samples/Loop.wav, and
    // the listing must show the name as it is on disk. Tags are set on all three levels, so a
    // zone's list shows how they add up: "all", then "g1", then "pad".
    presetFile.replaceWithText (R"(<Vellichordium>
  <groups tags="all">
    <group volume="-6dB" groupTuning="2" tags="g1">
      <effects><effect type="gain"/></effects>
      <oscillator/>
      <sample path="samples\loop.wav" loNote="C3" hiNote="E3" loVel="10" hiVel="100" loCC64="0" hiCC64="63"
              seqMode="round_robin" seqLength="2" seqPosition="1" tags="pad" output2Target="AUX_STEREO_OUTPUT_3" output2Volume="0.5"/>
      <sample path="Samples\missing.wav" trigger="cc" onLoCC1="64" onHiCC1="127" previousNotes="C3,D3" silencedByTags="pad"/>
    </group>
    <group>
      <sample path="Samples/tail.flac" loopEnabled="1" loopCrossfadeMode="linear" rootNote="A3" legatoInterval="-2"
              output1Target="BUS_2" playbackMode="memory" end="300"/>
    </group>
  </groups>
</Vellichordium>
)");

    const auto result = runZones ({ presetFile.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // The missing sample is no failure of the command: the status stays 0, and the loss appears
    // only in the listing and its loading report.
    EXPECT_EQ (result.err, "");

    // Some values are derived: -6 dB is 10^(-6/20) = 0.501187, C3 is note 60 and A3 is 69, and a
    // zone without an end plays to its last frame, 1000 - 1 = 999. The explicit end of 300 bounds
    // both the playback and the loop of tail.flac. The zone whose file is not open keeps -1 for
    // its frames, loop and crossfade. The folder differs from run to run, so a placeholder stands
    // for it until the replacement at the end.
    const auto expected = juce::String (R"(group 0 (groups/group[0]): volume 0.501187, modVolume 1, pan 0, tuning 2, tags ["g1"], 1 oscillators, 1 effects
  zone 0 (groups/group[0]/sample[0])
    path: "Samples/Loop.wav" -> {folder}/Samples/Loop.wav
    file: 2 channels, 44100 Hz, 1000 frames, loop 100..899, memory-mapped
    play: enabled, frames 0..999, loop on 100..899 crossfade 0 equal_power, auto
    keys: 60..64, root 48, tuning 0, velocity 10..100
    controllers: cc64 0..63
    trigger: attack, on controllers: none, previous notes: none, legato interval none
    round robin: round_robin, length 2, position 1, sequence length 2
    tags: ["all", "g1", "pad"], silenced by: []
    routes: 1 MAIN_OUTPUT x1, 2 AUX_STEREO_OUTPUT_3 x0.5
  zone 1 (groups/group[0]/sample[1])
    path: "Samples\missing.wav" -> {folder}/Samples/missing.wav (not open)
    play: enabled, frames -1..-1, loop off -1..-1 crossfade -1 equal_power, auto
    keys: 0..127, root 48, tuning 0, velocity 0..127
    controllers: none
    trigger: cc, on controllers: cc1 64..127, previous notes: 60, 62, legato interval none
    round robin: always, length 0, position 1, sequence length 0
    tags: ["all", "g1"], silenced by: ["pad"]
    routes: 1 MAIN_OUTPUT x1
group 1 (groups/group[1]): volume 1, modVolume 1, pan 0, tuning 0, tags [], 0 oscillators, 0 effects
  zone 0 (groups/group[1]/sample[0])
    path: "Samples/tail.flac" -> {folder}/Samples/tail.flac
    file: 1 channels, 48000 Hz, 480 frames, loop 0..0, streamed
    play: enabled, frames 0..300, loop on 0..300 crossfade 0 linear, memory
    keys: 0..127, root 69, tuning 0, velocity 0..127
    controllers: none
    trigger: attack, on controllers: none, previous notes: none, legato interval -2
    round robin: always, length 0, position 1, sequence length 1
    tags: ["all"], silenced by: []
    routes: 1 BUS_2 x1
loading report:
  Loop.wav: OK
  missing.wav: ERROR
  tail.flac: OK
loaded 2 of 3 samples
)").replace ("{folder}", folder.getFullPathName());

    const auto actualLines = juce::StringArray::fromLines (result.out);
    const auto expectedLines = juce::StringArray::fromLines (expected);
    // A wrong line count ends the test with the full output, since one missing line would make the
    // lines after it appear wrong as well.
    ASSERT_EQ (actualLines.size(), expectedLines.size()) << result.out;

    for (int i = 0; i < expectedLines.size(); ++i)
        EXPECT_EQ (actualLines[i], expectedLines[i]) << "line " << i + 1;
}

TEST (VLDevZones, RefusesMissingPresetsAndWrongArguments)
{
    const auto missing = runZones ({ vltest::getTestRoot().getChildFile ("none.vlpreset").getFullPathName() });
    // A preset that does not exist gives status 1; a call with no arguments gives 2.
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.err.contains ("no such file"));
    EXPECT_EQ (runZones ({}).exitCode, 2);
}
