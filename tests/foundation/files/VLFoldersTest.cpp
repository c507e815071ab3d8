/*
 * Checks where the program puts its data, temporary and cache folders on Linux, and what it falls
 * back to when a place cannot be used. The fixture redirects two environment variables into a
 * throwaway folder, so the folder functions under test resolve to paths a test can arrange and
 * inspect. Each test first builds an obstacle, such as a plain file where a folder should go, and
 * then compares the returned path with the expected one. Tests also check whether the call created
 * anything on disk, because some functions only name a folder while others make it.
 */
#include <foundation/files/VLFolders.h>
#include <foundation/logging/VLLogger.h>
#include <gtest/gtest.h>
#include <support/VLScopedEnvironmentVariable.h>
#include <support/VLTestSupport.h>

#include <regex>

namespace
{
/** Points the application-data and temporary folders into a fresh folder. */
class VLFolders : public ::testing::Test
{
protected:
    juce::File config() const { return temp.getChildFile ("config"); }
    juce::File tmp() const { return temp.getChildFile ("tmp"); }

    // Has to be declared before the two variables below: their initialisers call config() and
    // tmp(), which read it. Members are destroyed in reverse order, so the folder also outlives
    // both overrides.
    vltest::ScopedTempFolder temp;
    vltest::ScopedEnvironmentVariable configHome { "XDG_CONFIG_HOME", config().getFullPathName().toRawUTF8() };
    vltest::ScopedEnvironmentVariable tmpDir { "TMPDIR", tmp().getFullPathName().toRawUTF8() };
};

TEST_F (VLFolders, ApplicationDataFollowsXdgConfigHomeElseHomeConfig)
{
    EXPECT_EQ (getUserApplicationDataFolder(), config());

    const auto homeConfig = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    // Only an absolute path may redirect the folder. An unset, empty, relative or "~" value has to
    // give the .config folder in the home directory, with no expansion of the tilde.
    for (const char* value : { (const char*) nullptr, "", "relative/config", "~/elsewhere" })
    {
        // Lives for one pass of the loop, on top of the fixture's own value for the same variable.
        vltest::ScopedEnvironmentVariable override ("XDG_CONFIG_HOME", value);
        EXPECT_EQ (getUserApplicationDataFolder(), homeConfig) << (value != nullptr ? value : "(unset)");
    }
}

TEST_F (VLFolders, MakerFolderIsTwoNestedFolders)
{
    EXPECT_EQ (getMakerDataFolder(), config().getChildFile ("Hartwynne").getChildFile ("Vellichordium"));
    EXPECT_EQ (getFallbackUserDataFolder(), config().getChildFile ("Vellichordium"));
    EXPECT_FALSE (getMakerDataFolder().exists()); // only getUserDataFolder creates it
}

TEST_F (VLFolders, WritableAccountUsesTheMakerFolderAndLeavesNoTestFile)
{
    const auto folder = getUserDataFolder();

    EXPECT_EQ (folder, getMakerDataFolder());
    EXPECT_TRUE (folder.isDirectory());
    // Counts files and folders alike, so both a probe file left by the write check and a sample
    // library folder made too early would show up here.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (getDefaultSampleLibraryFolder(), folder.getChildFile ("Sample Libraries"));
    EXPECT_FALSE (getDefaultSampleLibraryFolder().exists());
}

TEST_F (VLFolders, MakerFolderThatCannotBeCreatedFallsBack)
{
    // create() makes the missing parent folder as well, so config() exists afterwards and only the
    // plain file stops the nested folder from being made.
    ASSERT_TRUE (config().getChildFile ("Hartwynne").create().wasOk()); // a plain file in the way

    EXPECT_EQ (getUserDataFolder(), getFallbackUserDataFolder());
    EXPECT_FALSE (getFallbackUserDataFolder().exists()); // neither created nor tested
}

TEST_F (VLFolders, MakerFolderThatCannotBeWrittenFallsBack)
{
    // Even root cannot create files in /proc, so a link there stands for a read-only folder.
    const juce::File readOnly ("/proc");

    if (! readOnly.isDirectory())
        GTEST_SKIP() << "no /proc";

    ASSERT_TRUE (config().getChildFile ("Hartwynne").createDirectory().wasOk());
    // The object is the target and the argument is the link to create, so the maker folder itself
    // becomes a link to /proc.
    ASSERT_TRUE (readOnly.createSymbolicLink (getMakerDataFolder(), false));
    // Makes sure the folder counts as existing, so the fallback below is due to the failed write
    // and not to a failed creation.
    ASSERT_TRUE (getMakerDataFolder().isDirectory());

    EXPECT_EQ (getUserDataFolder(), getFallbackUserDataFolder());
}

TEST_F (VLFolders, ProductTempFolder)
{
    // The fixture only names this folder in TMPDIR and does not create it, so tests that use it
    // have to.
    ASSERT_TRUE (tmp().createDirectory().wasOk());

    EXPECT_EQ (getProductTempFolder(), tmp().getChildFile ("Vellichordium"));
    EXPECT_TRUE (getProductTempFolder().isDirectory());

    // The folder made by the calls above must go first, since a file cannot be created under a
    // name that a folder holds.
    ASSERT_TRUE (tmp().getChildFile ("Vellichordium").deleteRecursively());
    ASSERT_TRUE (tmp().getChildFile ("Vellichordium").create().wasOk());
    EXPECT_EQ (getProductTempFolder(), tmp()); // a plain file in the way
}

TEST_F (VLFolders, UniqueTempFoldersAreFreshHexNames)
{
    ASSERT_TRUE (tmp().createDirectory().wasOk());

    // Only proposes a path. createUniqueTempFolder() below is the call that also makes the folder.
    const auto path = getUniqueTempFolderPath();
    EXPECT_EQ (path.getParentDirectory(), getProductTempFolder());
    EXPECT_FALSE (path.exists());

    juce::StringArray names;

    for (int i = 0; i < 20; ++i)
    {
        const auto folder = createUniqueTempFolder();
        EXPECT_TRUE (folder.isDirectory());
        // One to eight lower-case hex digits without leading zeros: temp_1a2 matches, temp_01a2
        // and temp_1A2 do not, and zero is written as a single digit.
        EXPECT_TRUE (std::regex_match (folder.getFileName().toStdString(), std::regex ("temp_[1-9a-f][0-9a-f]{0,7}|temp_0")))
            << folder.getFileName();
        // A repeated name is not added, so the final count of 20 holds only if all the names
        // differ.
        names.addIfNotAlreadyThere (folder.getFileName());
    }

    EXPECT_EQ (names.size(), 20);
}

TEST_F (VLFolders, ThumbnailCacheFolderIsCreatedOrEmptyWithOneError)
{
    const auto expected = config().getChildFile ("Vellichordium/Cache/Images");
    EXPECT_EQ (getThumbnailCacheFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
    EXPECT_EQ (getThumbnailCacheFolder(), expected); // existing folder

    // Replaces the top folder of the path with a plain file, so Cache/Images can no longer be
    // created below it.
    ASSERT_TRUE (config().getChildFile ("Vellichordium").deleteRecursively());
    ASSERT_TRUE (config().getChildFile ("Vellichordium").create().wasOk());

    EXPECT_EQ (getThumbnailCacheFolder(), juce::File());

    const auto lines = VLLogger::getInstance()->getRecentLines();
    ASSERT_FALSE (lines.isEmpty());
    // Index 0 has to be the newest line. Only its end is compared, which leaves room for whatever
    // the logger puts in front.
    EXPECT_TRUE (lines[0].endsWith ("Unable to create a thumbnail directory at " + expected.getFullPathName())) << lines[0];
}

TEST_F (VLFolders, SoleSubfolderOrSelf)
{
    const auto root = temp.getChildFile ("unpacked");
    ASSERT_TRUE (root.createDirectory().wasOk());
    // Walks through three states of one folder: no subfolder gives the folder itself, exactly one
    // gives that subfolder, and two give the folder itself again.
    EXPECT_EQ (getSoleSubfolderOrSelf (root), root);

    ASSERT_TRUE (root.getChildFile ("readme.txt").create().wasOk());
    ASSERT_TRUE (root.getChildFile (".Library").createDirectory().wasOk());
    EXPECT_EQ (getSoleSubfolderOrSelf (root), root.getChildFile (".Library")); // hidden ones count, files do not

    ASSERT_TRUE (root.getChildFile ("Other").createDirectory().wasOk());
    EXPECT_EQ (getSoleSubfolderOrSelf (root), root);
}
} // namespace
