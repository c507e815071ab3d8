/*
 * Checks how the file manager turns a resource path into a file and how it stores the sample
 * folder. A test works on a fresh processor with two temporary folders: it fills them, points the
 * file manager at them and then asks. The lookup test writes the folder members directly, while
 * the storage test goes through the setter, because that is the road that reaches the state and
 * the undo history.
 */
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FileManagerTest : public ::testing::Test
{
protected:
    VLAudioProcessor processor;
    // Bound to a member of processor, so processor has to be declared first: members are built in
    // declaration order.
    VLFileManager& fileManager { processor.fileManager };
    vltest::ScopedTempFolder presets, samples;
};

TEST_F (FileManagerTest, ResourcesResolveBelowThePresetFolderThenTheSampleFolder)
{
    for (const auto* path : { "images/knob.png", "shared.wav" })
        ASSERT_TRUE (presets.getChildFile (path).create().wasOk());

    // knob.png exists in both folders, so the result shows which one wins; only-here.png can come
    // only from the second.
    for (const auto* path : { "images/knob.png", "images/only-here.png", "IR/hall.wav" })
        ASSERT_TRUE (samples.getChildFile (path).create().wasOk());

    ASSERT_TRUE (presets.getChildFile ("IR/hall.wav").createDirectory().wasOk());

    fileManager.presetFolder = presets.getFolder();
    fileManager.samplePath = samples.getFolder();

    const std::pair<juce::String, juce::File> cases[] =
    {
        { "images/knob.png", presets.getChildFile ("images/knob.png") },
        { "images\\knob.png", presets.getChildFile ("images/knob.png") },
        { "images\\only-here.png", samples.getChildFile ("images/only-here.png") },
        { "IR/hall.wav", samples.getChildFile ("IR/hall.wav") },            // a folder in the preset folder does not count
        { presets.getChildFile ("shared.wav").getFullPathName(), presets.getChildFile ("shared.wav") },
        { "images/missing.png", {} },
        { "images", {} },
        { "", {} }
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (fileManager.resolveResourcePath (path), expected) << path;

    // With no sample folder set, the path that resolved above has nowhere left to be found.
    fileManager.samplePath = juce::File();
    EXPECT_EQ (fileManager.resolveResourcePath ("images/only-here.png"), juce::File());
}

TEST_F (FileManagerTest, TheSampleFolderIsRecordedUndoablyInTheState)
{
    const auto folder = samples.getFolder().getFullPathName();
    processor.undoManager.clearUndoHistory();

    fileManager.setSamplePath (folder);
    EXPECT_EQ (fileManager.getSamplePath(), folder);
    EXPECT_EQ (processor.parameterTree.state[VLIds::_samplePath].toString(), folder);
    EXPECT_TRUE (processor.undoManager.canUndo());

    // The first call left an undo step. Unless it is cleared, canUndo() would stay true whatever
    // the second call did.
    processor.undoManager.clearUndoHistory();
    fileManager.setSamplePath (folder);
    EXPECT_FALSE (processor.undoManager.canUndo());      // an unchanged value records nothing

    fileManager.setSamplePath ({});
    EXPECT_EQ (fileManager.getSamplePath(), "");
}
} // namespace
