// Starting an empty preset: its name, the not yet written file it is known by, and the
// folder that file is in.

#include "processor/loading/VLLoadingRoadSupport.h"

using vltest::LoadingRoadTest;

namespace
{
// Each test starts with a preset of one sample loaded and settled, so that starting an empty one
// has something to replace.
class NewPreset : public LoadingRoadTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (libraryFolder.createDirectory().wasOk());
        // Points the fallback folder into the test's own folder, so that a preset placed there can
        // be predicted and the user's real library is not involved.
        fileManager.sampleLibraryFolder = libraryFolder;

        ASSERT_TRUE (piano.getParentDirectory().createDirectory().wasOk());
        writeSample ("tone.wav");
        ASSERT_TRUE (piano.replaceWithText ("<Vellichordium><groups><group><sample path='../tone.wav' loNote='0' hiNote='127'/>"
                                            "</group></groups></Vellichordium>"));
        ASSERT_TRUE (load (piano));
        // Loading continues after load() returns, so the sound count is dependable only from here
        // on.
        ASSERT_TRUE (waitUntilSettled());
    }

    juce::File libraryFolder { folder.getChildFile ("Sample Libraries") };
    juce::File piano { folder.getChildFile ("Lib/Piano.vlpreset") };
};

TEST_F (NewPreset, TheEmptyPresetIsNamedUntitledAndKnownByAFreeFileNamedAfterTheCurrentOne)
{
    // Without a sound to begin with, the count of 0 below would prove nothing.
    ASSERT_EQ (processor.sampler.getNumSamplerSounds(), 1);
    fileManager.createNewPreset();

    EXPECT_EQ (fileManager.presetName.toString(), "Untitled Preset");
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 0);
    EXPECT_EQ (processor.parameterTree.state.getChildWithName ("groups").getNumChildren(), 0);
    EXPECT_EQ (fileManager.getPresetFolder(), piano.getParentDirectory());

    const auto file = fileManager.libraryUrl.getLocalFile();
    EXPECT_EQ (file.getParentDirectory(), piano.getParentDirectory());
    // The base name comes from the preset that was open, but that file exists, so the new name has
    // to differ from it while staying in the same folder.
    EXPECT_TRUE (file.getFileName().startsWith ("Piano")) << file.getFileName();
    EXPECT_TRUE (file.hasFileExtension (".vlpreset")) << file.getFileName();
    EXPECT_NE (file, piano);
    EXPECT_FALSE (file.exists()) << "nothing is written";
    EXPECT_EQ (fileManager.libraryCanonicalUrl, fileManager.libraryUrl);
    EXPECT_TRUE (waitUntilSettled());
}

TEST_F (NewPreset, WithoutAUsablePresetFolderOrNameTheSampleLibraryFolderAndUntitledTakeTheirPlace)
{
    // The preset folder has gone, and the name came from host state that names another folder.
    ASSERT_TRUE (piano.getParentDirectory().deleteRecursively());
    // Used as a file name, this would lead two folders up and out of the chosen one, so it must
    // not find its way into the URL.
    fileManager.presetName = "../../elsewhere";

    fileManager.createNewPreset();

    EXPECT_EQ (fileManager.getPresetFolder(), libraryFolder);
    // The library folder holds no file of this name yet, so the plain name is free and can be
    // checked exactly.
    EXPECT_EQ (fileManager.libraryUrl.getLocalFile(), libraryFolder.getChildFile ("Untitled Preset.vlpreset"));
    EXPECT_EQ (fileManager.presetName.toString(), "Untitled Preset");
    EXPECT_TRUE (waitUntilSettled());
}
TEST_F (NewPreset, ALoadStillRunningLeavesNothingOfItsPresetBehind)
{
    juce::StringArray samples;

    // Forty samples keep the load busy. There is no wait between load() and createNewPreset(), so
    // the empty preset starts while samples may still be on their way.
    for (int i = 0; i < 40; ++i)
        samples.add ("tone.wav");

    ASSERT_TRUE (load (writePreset ("Many", samples)));
    fileManager.createNewPreset();

    // The checks come after settling because a late result of the abandoned load could otherwise
    // arrive unnoticed after them.
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (fileManager.presetName.toString(), "Untitled Preset");
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 0);
    EXPECT_EQ (processor.instrument.soundsWaitingToLoad.size(), 0);
}
} // namespace
