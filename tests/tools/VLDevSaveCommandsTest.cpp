/*
 * Follows one preset through validate, save-bundle and validate again. The source is written with
 * a path whose capitals differ from those on disk, so the first check must complain. The bundle
 * made from it must then pass, which ties the two commands together: saving has to leave path and
 * file name in agreement.
 */
#include "VLDevCommandRunner.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST (VLDevSave, ABundleIsWrittenWithItsSamplesAndChecksClean)
{
    vltest::ScopedTempFolder folder;
    // The lower-case folder name is deliberate, as the preset below asks for Samples.
    ASSERT_TRUE (folder.getChildFile ("samples").createDirectory());
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("samples/tone.wav"), {}));
    const auto preset = folder.getChildFile ("Keys.vlpreset");
    ASSERT_TRUE (preset.replaceWithText ("<Vellichordium><groups><group><sample path='Samples/tone.wav' loNote='0' hiNote='127'/>"
                                         "</group></groups></Vellichordium>"));

    // The source preset spells its sample folder with another capital than the disk.
    const auto checked = vltest::runVLDevCommand ("validate", { preset.getFullPathName() });
    // An issue that was found counts as a failure, so scripts can rely on the exit code alone.
    EXPECT_EQ (checked.exitCode, 1);
    EXPECT_EQ (checked.out, "Incorrect path capitalization: <sample> @path=\"Samples/tone.wav\" (disk path: \"samples/tone.wav\")\n");

    // The folder Out does not exist yet, so the command has to create it along with the bundle.
    const auto bundle = folder.getChildFile ("Out/Keys.vlbundle");
    const auto saved = vltest::runVLDevCommand ("save-bundle", { preset.getFullPathName(), bundle.getFullPathName() });
    ASSERT_EQ (saved.exitCode, 0) << saved.err;
    // The bundled file lies under the spelling the preset uses, not under that of the source disk.
    EXPECT_TRUE (bundle.getChildFile ("Samples/tone.wav").existsAsFile());

    const auto bundled = bundle.getChildFile ("Keys.vlpreset");
    const auto clean = vltest::runVLDevCommand ("validate", { bundled.getFullPathName() });
    EXPECT_EQ (clean.exitCode, 0) << clean.out;
    EXPECT_EQ (clean.out, "no issues: " + bundled.getFullPathName() + "\n");

    // Without arguments both commands must end with the code for wrong usage.
    for (const auto* command : { "validate", "save-bundle" })
        EXPECT_EQ (vltest::runVLDevCommand (command, {}).exitCode, 2) << command;
}
} // namespace
