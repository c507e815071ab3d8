/*
 * Checks how a path written in a preset, possibly on Windows, is turned into a file on a
 * case-sensitive file system. The fixture builds a small library with mixed-case names, and the
 * tests resolve differently written paths against it. A path that matches only when case is
 * ignored must lead to the real file and leave a log line; one that matches nothing must still
 * name a definite file. Only empty paths, and relative paths without a base, give an empty file.
 */
#include <foundation/logging/VLLogger.h>
#include <foundation/files/VLPresetPaths.h>
#include <gtest/gtest.h>
#include <support/VLTestSupport.h>

namespace
{
class VLPresetPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Upper and lower case are mixed on purpose, as in Deep.WAV, so a match that ignores case
        // differs visibly from an exact one. Outside.wav lies beside the library and is reached
        // only through "..".
        for (const auto* path : { "Library/Samples/Piano C3.wav", "Library/Samples/Sub/Deep.WAV",
                                  "Library/IR/Hall.wav", "Outside.wav" })
        {
            auto file = temp.getChildFile (path);
            // create() also makes the missing parent folders, which is how the whole tree comes
            // about.
            ASSERT_TRUE (file.create().wasOk());
            ASSERT_TRUE (file.replaceWithText (path));
        }
    }

    juce::File base() const { return temp.getChildFile ("Library"); }

    vltest::ScopedTempFolder temp;
};

TEST_F (VLPresetPaths, BackslashesBecomeSeparators)
{
    EXPECT_EQ (normalisePresetPath ("Samples\\Sub\\a.wav"), "Samples/Sub/a.wav");
    EXPECT_EQ (normalisePresetPath ("Samples/a.wav"), "Samples/a.wav");
    EXPECT_EQ (normalisePresetPath (""), "");
}

TEST_F (VLPresetPaths, WindowsAndMiscasedPathsFindTheirFiles)
{
    struct Case
    {
        const char* written;
        const char* expectedRelativeToTemp;
    };

    // Parts are matched one after another: "Samples\..\ir\hall.wav" goes into Samples, back to the
    // library, then finds IR for "ir" and Hall.wav for "hall.wav". Doubled separators count as
    // one, and a folder can be the result as well as a file.
    const Case cases[] = {
        { "Samples/Piano C3.wav", "Library/Samples/Piano C3.wav" },
        { "Samples\\Piano C3.wav", "Library/Samples/Piano C3.wav" },
        { ".\\Samples\\Piano C3.wav", "Library/Samples/Piano C3.wav" },
        { "samples\\piano c3.WAV", "Library/Samples/Piano C3.wav" },
        { "SAMPLES/sub/deep.wav", "Library/Samples/Sub/Deep.WAV" },
        { "Samples\\\\Sub\\Deep.WAV", "Library/Samples/Sub/Deep.WAV" },
        { "Samples\\..\\ir\\hall.wav", "Library/IR/Hall.wav" },
        { "..\\Outside.wav", "Outside.wav" },   // paths that leave the folder are the author's choice
        { "..\\OUTSIDE.wav", "Outside.wav" },
        { "samples", "Library/Samples" },
    };

    for (const auto& c : cases)
    {
        const auto resolved = resolvePresetRelativePath (base(), c.written);
        EXPECT_TRUE (resolved.exists()) << c.written;
        // Compares the spelling on disk, so a result that merely kept the written case would fail
        // here.
        EXPECT_EQ (resolved.getRelativePathFrom (temp.getFolder()), juce::String (c.expectedRelativeToTemp)) << c.written;
    }
}

TEST_F (VLPresetPaths, MissingPathsGiveTheExactNonExistingFile)
{
    // Covers a missing file, a file used as a folder, a missing folder, a Windows drive path, and
    // a path whose four ".." lead from Sub to the parent of the temporary folder.
    const char* missing[] = { "Samples\\Missing.wav", "Samples\\Piano C3.wav\\extra", "Nowhere\\a.wav",
                              "C:\\Samples\\a.wav", "Samples\\Sub\\..\\..\\..\\..\\nothing.wav" };

    for (const auto* written : missing)
    {
        const auto resolved = resolvePresetRelativePath (base(), written);
        EXPECT_FALSE (resolved.exists()) << written;
        // A missing file must stay distinguishable from an empty path, which resolves to
        // juce::File().
        EXPECT_NE (resolved, juce::File()) << written;
    }

    EXPECT_EQ (resolvePresetRelativePath (base(), "Samples\\Missing.wav"), base().getChildFile ("Samples/Missing.wav"));
}

TEST_F (VLPresetPaths, EmptyPathsAndRelativePathsWithoutBaseResolveToNothing)
{
    EXPECT_EQ (resolvePresetRelativePath (base(), ""), juce::File());
    // The file exists in the library, but without a base folder a relative path has nothing to
    // start from.
    EXPECT_EQ (resolvePresetRelativePath ({}, "Samples\\Piano C3.wav"), juce::File());
}

TEST_F (VLPresetPaths, AbsolutePathsAreTakenAsWrittenAndMatchedIgnoringCase)
{
    const auto exact = base().getChildFile ("Samples/Piano C3.wav");
    EXPECT_EQ (resolvePresetRelativePath ({}, exact.getFullPathName()), exact);
    // The base is not where this file lies directly, and it must make no difference to an absolute
    // path.
    EXPECT_EQ (resolvePresetRelativePath (temp.getFolder(), exact.getFullPathName()), exact);

    // Joins a correctly written path with backslashes and wrong case, so both repairs have to work
    // on an absolute path too.
    const auto miscased = base().getFullPathName() + "\\SAMPLES\\piano c3.wav";
    EXPECT_EQ (resolvePresetRelativePath (temp.getFolder(), miscased), exact);
}

TEST_F (VLPresetPaths, MatchesIgnoringCaseAreLoggedAsDetail)
{
    auto* logger = VLLogger::getInstance();
    // The logger is shared with other tests, so its level is put back at the end. The checks in
    // between are EXPECTs, which do not leave the test early and skip that step.
    const auto previousLevel = logger->getLogLevel();
    logger->setLogLevel (VLLogger::detailLevel);

    const auto countMentions = [logger] (const juce::String& text)
    {
        int count = 0;

        for (const auto& line : logger->getRecentLines())
            count += line.contains (text) ? 1 : 0;

        return count;
    };

    resolvePresetRelativePath (base(), "Samples\\Piano C3.wav");
    // The quotation marks belong to the searched text, so the path is counted only where it stands
    // complete.
    EXPECT_EQ (countMentions ("\"Samples\\Piano C3.wav\""), 0); // exact paths are not worth a line

    resolvePresetRelativePath (base(), "SAMPLES\\piano c3.wav");
    EXPECT_EQ (countMentions ("\"SAMPLES\\piano c3.wav\" found as \"" + base().getFullPathName() + "/Samples/Piano C3.wav\""), 1);

    logger->setLogLevel (previousLevel);
}
} // namespace
