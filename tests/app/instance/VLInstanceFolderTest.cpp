/*
 * Checks how the instance folder is chosen from the environment: a private runtime folder is taken
 * as it stands, otherwise a folder under the cache is made with access for its owner only. The
 * tests work in a temporary root and point the XDG variables into it, so the user's own folders
 * stay out of play.
 */
#include "app/instance/VLInstanceFolder.h"
#include "support/VLScopedEnvironmentVariable.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
mode_t modeOf (const juce::File& folder)
{
    struct stat info {};
    ::lstat (folder.getFullPathName().toRawUTF8(), &info);
    // lstat describes a link itself and not its target; the mask drops the file type, leaving
    // permission bits that compare directly with 0700.
    return info.st_mode & 0777;
}

class InstanceFolderTest : public ::testing::Test
{
protected:
    juce::File find()
    {
        juce::String error;
        auto found = VLInstanceFolder::find (error);
        lastError = error;
        return found;
    }

    vltest::ScopedTempFolder root;
    // The order of these members matters: the paths need root, and cacheVariable needs cache.
    juce::File runtime { root.getChildFile ("run") };
    juce::File cache { root.getChildFile ("cache") };
    juce::File fallback { cache.getChildFile ("Vellichordium/instance") };
    vltest::ScopedEnvironmentVariable cacheVariable { "XDG_CACHE_HOME", cache.getFullPathName().toRawUTF8() };
    juce::String lastError;
};

TEST_F (InstanceFolderTest, APrivateRuntimeFolderIsUsedAsItIs)
{
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    vltest::ScopedEnvironmentVariable variable ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8());

    EXPECT_EQ (find(), runtime);
    // The fallback must not even be created when the runtime folder will do.
    EXPECT_FALSE (fallback.exists());
}

TEST_F (InstanceFolderTest, WithoutAUsableRuntimeFolderAPrivateCacheFolderIsMade)
{
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0755);
    const auto relative = juce::String ("relative/run");

    // Four unusable values: unset, empty, relative, and an existing folder whose mode 0755 lets
    // others in.
    for (const char* value : { (const char*) nullptr, "", relative.toRawUTF8(), runtime.getFullPathName().toRawUTF8() })
    {
        vltest::ScopedEnvironmentVariable variable ("XDG_RUNTIME_DIR", value);
        EXPECT_EQ (find(), fallback) << (value != nullptr ? value : "(unset)") << ": " << lastError;
        EXPECT_EQ (modeOf (fallback), 0700u);
    }

    // One opened to others since is closed again.
    ::chmod (fallback.getFullPathName().toRawUTF8(), 0777);
    vltest::ScopedEnvironmentVariable unset ("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ (find(), fallback);
    EXPECT_EQ (modeOf (fallback), 0700u);
}

TEST_F (InstanceFolderTest, AFallbackFolderThatIsALinkIsNotUsed)
{
    vltest::ScopedEnvironmentVariable unset ("XDG_RUNTIME_DIR", nullptr);
    const auto target = root.getChildFile ("elsewhere");
    ASSERT_TRUE (target.createDirectory());
    // Only the parent is made, which leaves the last name free for the link.
    ASSERT_TRUE (fallback.getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), fallback.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (find(), juce::File());
    EXPECT_FALSE (lastError.isEmpty());
}
} // namespace
