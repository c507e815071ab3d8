/*
 * Copies a small source tree with copyFolderContents and inspects the target afterwards, for a
 * copy that succeeds, one that fails midway and ones that must be refused at the start. A failed
 * copy has to undo its own work without touching what the target already held, so those tests look
 * at the files left behind as well as at the result.
 */
#include <foundation/files/VLFolderCopy.h>
#include <gtest/gtest.h>
#include <support/VLTestSupport.h>

#include <sys/stat.h>

namespace
{
class FolderCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source.getChildFile ("Samples/Low").createDirectory();
        source.getChildFile ("Piano.vlpreset").replaceWithText ("preset");
        source.getChildFile ("Samples/C3.wav").replaceWithText ("c3");
        source.getChildFile ("Samples/Low/C1.wav").replaceWithText ("c1");
        source.getChildFile ("Empty").createDirectory();
    }

    // Must stay declared before source and outside, whose initialisers call it; members are
    // initialised in declaration order.
    vltest::ScopedTempFolder temp;
    juce::File source { temp.getChildFile ("Source") };
    juce::File outside { temp.getChildFile ("Outside") };
};

TEST_F (FolderCopy, CopiesTheWholeTreeButNoLinksDevicesOrPipes)
{
    outside.getChildFile ("secret.txt").replaceWithText ("secret");
    ASSERT_TRUE (outside.createSymbolicLink (source.getChildFile ("LinkedFolder"), true));
    ASSERT_TRUE (outside.getChildFile ("secret.txt").createSymbolicLink (source.getChildFile ("linked.wav"), true));
    // Opening a pipe for reading normally blocks until something writes to it, so a copy that
    // treated it as a file could hang here.
    ASSERT_EQ (::mkfifo (source.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);

    const auto target = temp.getChildFile ("Library/Piano");
    // Only the parent is made; the Piano folder itself is left for the copy to create.
    temp.getChildFile ("Library").createDirectory();
    juce::String problem;

    ASSERT_TRUE (copyFolderContents (source, target, problem)) << problem;

    EXPECT_EQ (target.getChildFile ("Piano.vlpreset").loadFileAsString(), "preset");
    EXPECT_EQ (target.getChildFile ("Samples/Low/C1.wav").loadFileAsString(), "c1");
    EXPECT_TRUE (target.getChildFile ("Empty").isDirectory());

    // exists() follows links and is false for a broken one, so isSymbolicLink() is needed to catch
    // a copied link whose target is gone.
    for (const auto* name : { "LinkedFolder", "linked.wav", "pipe" })
        EXPECT_FALSE (target.getChildFile (name).exists() || target.getChildFile (name).isSymbolicLink()) << name;

    EXPECT_TRUE (source.getChildFile ("Samples/C3.wav").existsAsFile());
}

TEST_F (FolderCopy, AFailedCopyRemovesWhatItMadeAndKeepsWhatWasThere)
{
    // A folder where a file of the source must go cannot be replaced by it.
    const auto target = temp.getChildFile ("Existing");
    // createDirectory makes the parents as well, so Samples and Low are also there beforehand and
    // must survive the clean-up.
    target.getChildFile ("Samples/Low/C1.wav").createDirectory();
    target.getChildFile ("mine.txt").replaceWithText ("mine");
    juce::String problem;

    EXPECT_FALSE (copyFolderContents (source, target, problem));

    // Whatever order the folder lists in, only what was there before is left.
    EXPECT_TRUE (problem.contains ("C1.wav")) << problem;
    EXPECT_TRUE (target.getChildFile ("mine.txt").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Samples/Low/C1.wav").isDirectory());
    EXPECT_FALSE (target.getChildFile ("Piano.vlpreset").exists());
    EXPECT_FALSE (target.getChildFile ("Samples/C3.wav").exists());
    EXPECT_FALSE (target.getChildFile ("Empty").exists());
}

TEST_F (FolderCopy, AFolderIsNotCopiedIntoItselfOrFromNothing)
{
    juce::String problem;
    // A target inside the source would become part of the tree being copied. The refusal must come
    // before the folder is made, as the next check shows.
    EXPECT_FALSE (copyFolderContents (source, source.getChildFile ("Samples/Copy"), problem));
    EXPECT_FALSE (source.getChildFile ("Samples/Copy").exists());
    EXPECT_FALSE (copyFolderContents (source, source, problem));
    EXPECT_FALSE (copyFolderContents (temp.getChildFile ("Missing"), temp.getChildFile ("Target"), problem));
    EXPECT_FALSE (temp.getChildFile ("Target").exists());
}
} // namespace
