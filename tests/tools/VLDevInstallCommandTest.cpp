/*
 * Packs small archives, runs the install command with a library folder inside the temporary folder
 * and checks what is printed and what reaches the disk. One test follows an archive that installs,
 * the other an archive that is refused as a whole. The --library option keeps both runs inside the
 * temporary folder.
 */
#include "VLDevCommandRunner.h"
#include "processor/library/VLTestArchives.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

TEST (VLDevInstall, InstallsAnArchiveIntoTheGivenLibraryFolderAndListsItsPresets)
{
    vltest::ScopedTempFolder folder;
    const auto library = folder.getChildFile ("Library");
    // The extra dot in the archive's name tells the two names apart: the presets are expected in
    // Keys, not in Keys.Deluxe.
    const auto archive = vltest::writeArchive (folder.getChildFile ("Keys.Deluxe.zip"),
                                               { { "Keys/Soft.vlpreset", vltest::minimalPreset },
                                                 { "Keys/Hard.vlpreset", vltest::minimalPreset } },
                                               folder.getChildFile ("scratch"));

    const auto result = vltest::runVLDevCommand ("install", { archive.getFullPathName(), "--library", library.getFullPathName() });

    EXPECT_EQ (result.exitCode, 0) << result.err;
    const auto installed = library.getChildFile ("Keys");
    // The whole output is compared, so the order counts: Hard comes before Soft although the
    // archive holds Soft first.
    EXPECT_EQ (result.out, "installed\t" + installed.getFullPathName() + "\n"
                           "preset\t" + installed.getChildFile ("Hard.vlpreset").getFullPathName() + "\n"
                           "preset\t" + installed.getChildFile ("Soft.vlpreset").getFullPathName() + "\n");
    EXPECT_TRUE (installed.getChildFile ("Soft.vlpreset").existsAsFile());
}

TEST (VLDevInstall, SaysWhyAnArchiveIsRefused)
{
    vltest::ScopedTempFolder folder;
    // The third field makes an entry a symbolic link, here to a folder outside the library. The
    // preset beside it is an ordinary one, so the link alone is the reason for the refusal.
    const auto archive = vltest::writeArchive (folder.getChildFile ("Evil.zip"),
                                               { { "Lib/A.vlpreset", vltest::minimalPreset }, { "Lib/link", {}, "/etc" } },
                                               folder.getChildFile ("scratch"));

    const auto result = vltest::runVLDevCommand ("install", { archive.getFullPathName(), "--library", folder.getChildFile ("Library").getFullPathName() });

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.out, "");
    EXPECT_TRUE (result.err.contains ("The archive holds a symbolic link: Lib/link")) << result.err;
    // The library folder did not exist before, so its absence shows that the good preset was not
    // unpacked either.
    EXPECT_FALSE (folder.getChildFile ("Library").exists());

    EXPECT_EQ (vltest::runVLDevCommand ("install", {}).exitCode, 2);
}
