/*
 * Tests the passes that turn the sample names of an imported preset into usable paths and loop
 * crossfades in frames. Each test writes small audio files into a temporary folder, builds a
 * preset tree by hand and runs the passes over it through Passes. It then checks the tree, the
 * return values and the text written to the two streams. The working folder matters because
 * samples are also looked up there, so the tests that search for files set it for their duration.
 */
#include "processor/import/VLSampleRelinker.h"

#include "foundation/ids/VLIds.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>

namespace
{
// The property that holds milliseconds until the conversion replaces it with VLIds::loopCrossfade
// in frames.
const auto& crossfadeMs = VLSampleRelinker::loopCrossfadeMilliseconds;

juce::ValueTree makeSample (const juce::String& path, int crossfadeMilliseconds = 0)
{
    juce::ValueTree sample (VLIds::sample);
    sample.setProperty (VLIds::path, path, nullptr);

    // Zero leaves the property out altogether, so the sample can take over the crossfade of its
    // group.
    if (crossfadeMilliseconds != 0)
        sample.setProperty (crossfadeMs, crossfadeMilliseconds, nullptr);

    return sample;
}

/** A preset with one group per list of samples. */
juce::ValueTree makePreset (std::initializer_list<std::initializer_list<juce::ValueTree>> groups)
{
    juce::ValueTree preset ("Vellichordium");
    juce::ValueTree groupsNode (VLIds::groups);

    for (const auto& samples : groups)
    {
        juce::ValueTree group (VLIds::group);

        for (const auto& sample : samples)
            group.appendChild (sample, nullptr);

        groupsNode.appendChild (group, nullptr);
    }

    preset.appendChild (groupsNode, nullptr);
    return preset;
}

juce::ValueTree sampleAt (const juce::ValueTree& preset, int group, int sample)
{
    // An index out of range gives an invalid tree with empty properties, so a wrong position shows
    // up as a failed comparison.
    return preset.getChildWithName (VLIds::groups).getChild (group).getChild (sample);
}

void writeWave (const juce::File& file, int sampleRate)
{
    vltest::AudioFileSpec spec;
    spec.sampleRate = sampleRate;
    spec.frames = 100;
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (vltest::writeAudioFile (file, spec));
}

/** The import's order: relink, convert the crossfades, make the paths relative. */
struct Passes
{
    // The formats are registered before run, since the conversion has to open audio files to learn
    // their sample rate.
    explicit Passes (juce::ValueTree tree) : preset (std::move (tree)) { formats.registerBasicFormats(); }

    bool run (const juce::File& folder, const juce::String& subfolder)
    {
        // The results are stored one by one and not chained with &&, which would skip the later
        // passes after a first failure. Relinking comes first because the conversion is given no
        // folder and depends on the full paths it stores; these become relative last.
        relinked = relinker.relinkSamples (folder, subfolder);
        converted = relinker.convertLoopCrossfades();
        madeRelative = relinker.makeSamplePathsRelative (folder);
        return relinked && converted && madeRelative;
    }

    // Members are built in the order of their declaration, so the tree, formats and streams must
    // stand above the relinker that receives them. A ValueTree is a shared handle, so changes made
    // by the relinker show up in preset.
    juce::ValueTree preset;
    juce::AudioFormatManager formats;
    std::ostringstream out, err;
    VLSampleRelinker relinker { preset, formats, out, err };
    bool relinked = false, converted = false, madeRelative = false;
};

/** Runs the test's body with the working folder set to folder. */
struct ScopedWorkingFolder
{
    explicit ScopedWorkingFolder (const juce::File& folder) { folder.setAsCurrentWorkingDirectory(); }
    ~ScopedWorkingFolder() { previous.setAsCurrentWorkingDirectory(); }
    // Initialised before the constructor's body runs, so it holds the folder that was current
    // before the change.
    juce::File previous { juce::File::getCurrentWorkingDirectory() };
};

TEST (SampleRelinker, FindsSamplesInTheInstrumentsFoldersAndStoresThemRelative)
{
    struct Case { const char* subfolder; int sampleRate; int crossfadeMs; int expectedFrames; };

    // The frames are rate * ms / 1000, so 48000 * 10 / 1000 = 480. The second row keeps its file
    // in "Samples" while the passes are asked for "Piano", which tests the fallback folder.
    const Case cases[] =
    {
        { "Piano", 48000, 10, 480 },
        { "Samples", 44100, 10, 441 },
        { "Piano", 22050, 3, 66 },      // 66.15 frames: the fraction is dropped
    };

    for (const auto& c : cases)
    {
        vltest::ScopedTempFolder temp;
        // The library lies one level below the working folder, so C3.wav cannot be found by its
        // bare name.
        const auto folder = temp.getChildFile ("Library");
        writeWave (folder.getChildFile (c.subfolder).getChildFile ("C3.wav"), c.sampleRate);
        // Declared after temp and so destroyed first: the process leaves the folder before it is
        // deleted.
        ScopedWorkingFolder working (temp.getFolder());

        Passes passes (makePreset ({ { makeSample ("C3.wav", c.crossfadeMs) } }));
        EXPECT_TRUE (passes.run (folder, "Piano")) << passes.err.str();

        const auto sample = sampleAt (passes.preset, 0, 0);
        EXPECT_EQ (sample[VLIds::path].toString(), juce::String (c.subfolder) + "/C3.wav");
        EXPECT_EQ ((int) sample[VLIds::loopCrossfade], c.expectedFrames) << c.subfolder << " " << c.sampleRate;
        EXPECT_FALSE (sample.hasProperty (crossfadeMs));

        const auto found = folder.getChildFile (c.subfolder).getChildFile ("C3.wav").getFullPathName();
        // Two messages per sample: relinking reports the full path, and the last pass reports the
        // relative one.
        EXPECT_EQ (passes.out.str(), "Sample file path changed to \"" + found.toStdString() + "\".\n"
                                     "Sample file path changed to \"" + c.subfolder + "/C3.wav\".\n");
        EXPECT_EQ (passes.err.str(), "");
    }
}

TEST (SampleRelinker, TheInstrumentsFoldersComeBeforeTheWorkingFolder)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getChildFile ("Library");
    writeWave (folder.getChildFile ("Piano/C3.wav"), 48000);
    // Has the same name as the file in the library's "Piano" folder, which must win.
    writeWave (temp.getChildFile ("C3.wav"), 44100);
    writeWave (temp.getChildFile ("OnlyHere.wav"), 44100);
    writeWave (folder.getChildFile ("Absolute.wav"), 44100);
    ScopedWorkingFolder working (temp.getFolder());

    Passes passes (makePreset ({ { makeSample ("C3.wav"), makeSample ("OnlyHere.wav"),
                                   makeSample (folder.getChildFile ("Absolute.wav").getFullPathName()) } }));
    EXPECT_TRUE (passes.run (folder, "Piano")) << passes.err.str();

    EXPECT_EQ (sampleAt (passes.preset, 0, 0)[VLIds::path].toString(), "Piano/C3.wav");
    // The library is a subfolder of the working folder, so the relative path has to climb one
    // level.
    EXPECT_EQ (sampleAt (passes.preset, 0, 1)[VLIds::path].toString(), "../OnlyHere.wav");
    EXPECT_EQ (sampleAt (passes.preset, 0, 2)[VLIds::path].toString(), "Absolute.wav");
    // A file found under the name it already has is reported as found, not as changed.
    EXPECT_NE (passes.out.str().find ("Sample file \"OnlyHere.wav\" found."), std::string::npos);
    EXPECT_NE (passes.out.str().find ("Sample file \"" + folder.getChildFile ("Absolute.wav").getFullPathName().toStdString() + "\" found."),
               std::string::npos);
}

TEST (SampleRelinker, EverySampleIsTriedOnItsOwnAndEachMissingFileReported)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    writeWave (folder.getChildFile ("Piano/A.wav"), 48000);
    writeWave (folder.getChildFile ("Piano/C.wav"), 48000);
    // The file exists, so relinking succeeds, but no sample rate can be read from it and its
    // conversion fails.
    folder.getChildFile ("Piano/Broken.wav").replaceWithText ("not audio");
    ScopedWorkingFolder working (temp.getFolder());

    // Good files stand after missing ones in both the list and the second group, so a pass that
    // stopped at its first failure would leave C.wav untouched.
    Passes passes (makePreset ({ { makeSample ("A.wav", 10), makeSample ("Missing1.wav", 10) },
                                 { makeSample ("Missing2.wav"), makeSample ("C.wav", 10), makeSample ("Broken.wav", 10) } }));
    EXPECT_FALSE (passes.run (folder, "Piano"));
    EXPECT_FALSE (passes.relinked);
    EXPECT_FALSE (passes.converted);
    EXPECT_FALSE (passes.madeRelative);

    // The files found after a missing one are still relinked and converted.
    for (const auto& [group, index] : { std::pair { 0, 0 }, { 1, 1 } })
    {
        const auto sample = sampleAt (passes.preset, group, index);
        EXPECT_TRUE (sample[VLIds::path].toString().startsWith ("Piano/")) << sample[VLIds::path].toString();
        EXPECT_EQ ((int) sample[VLIds::loopCrossfade], 480);
    }

    // Missing files keep their names and milliseconds; an unreadable one loses no more than its crossfade.
    EXPECT_EQ (sampleAt (passes.preset, 0, 1)[VLIds::path].toString(), "Missing1.wav");
    // The milliseconds stay because frames cannot be worked out without the file's sample rate.
    EXPECT_EQ ((int) sampleAt (passes.preset, 0, 1)[crossfadeMs], 10);
    EXPECT_EQ (sampleAt (passes.preset, 1, 0)[VLIds::path].toString(), "Missing2.wav");
    EXPECT_EQ (sampleAt (passes.preset, 1, 2)[VLIds::path].toString(), "Piano/Broken.wav");
    EXPECT_FALSE (sampleAt (passes.preset, 1, 2).hasProperty (VLIds::loopCrossfade));

    const auto errors = passes.err.str();
    EXPECT_NE (errors.find ("Sample file \"Missing1.wav\" not found."), std::string::npos) << errors;
    EXPECT_NE (errors.find ("Sample file \"Missing2.wav\" not found."), std::string::npos) << errors;
    EXPECT_NE (errors.find ("Broken.wav\" could not be read"), std::string::npos) << errors;
}

// Reading a sample's rate for its crossfade never opens a FIFO (which would block the
// import) or a device: each is reported as unreadable and the readable one is converted.
TEST (SampleRelinker, SamplesThatAreNoRegularFilesAreNeverOpenedForTheirCrossfade)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    writeWave (folder.getChildFile ("Piano/A.wav"), 48000);
    // Opening a FIFO for reading waits until a writer appears, and none ever does here, so a
    // mistake would hang the test.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Piano/Pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    // Reached through a link, so looking at the link alone would not reveal the device behind it.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Piano/Zero.wav"), true));
    ScopedWorkingFolder working (temp.getFolder());

    // The readable file comes last, so its 480 frames show that the pass went on after both
    // rejected ones.
    Passes passes (makePreset ({ { makeSample ("Pipe.wav", 10), makeSample ("Zero.wav", 10), makeSample ("A.wav", 10) } }));
    EXPECT_FALSE (passes.run (folder, "Piano"));
    EXPECT_FALSE (passes.converted);
    EXPECT_EQ ((int) sampleAt (passes.preset, 0, 2)[VLIds::loopCrossfade], 480);

    const auto errors = passes.err.str();
    EXPECT_NE (errors.find ("Pipe.wav\" could not be read"), std::string::npos) << errors;
    EXPECT_NE (errors.find ("Zero.wav\" could not be read"), std::string::npos) << errors;
}

TEST (SampleRelinker, GroupsPassTheirCrossfadeOnToTheirSamples)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    writeWave (folder.getChildFile ("Kit/S.wav"), 48000);
    ScopedWorkingFolder working (temp.getFolder());

    Passes passes (makePreset ({ { makeSample ("S.wav") }, { makeSample ("S.wav") }, { makeSample ("S.wav", 5) } }));
    // This handle shares its node with the preset, so the properties set here are seen by the
    // passes.
    auto groups = passes.preset.getChildWithName (VLIds::groups);
    groups.setProperty (crossfadeMs, 10, nullptr);
    groups.getChild (1).setProperty (crossfadeMs, 20, nullptr);

    EXPECT_TRUE (passes.run (folder, "Kit")) << passes.err.str();
    // The nearest value wins at 48000 Hz. The first sample inherits 10 ms from the groups node
    // (480 frames), the second 20 ms from its group (960), and the third keeps its own 5 ms (240).
    EXPECT_EQ ((int) sampleAt (passes.preset, 0, 0)[VLIds::loopCrossfade], 480);
    EXPECT_EQ ((int) sampleAt (passes.preset, 1, 0)[VLIds::loopCrossfade], 960);
    EXPECT_EQ ((int) sampleAt (passes.preset, 2, 0)[VLIds::loopCrossfade], 240);
    EXPECT_FALSE (groups.hasProperty (crossfadeMs));
    EXPECT_FALSE (groups.getChild (1).hasProperty (crossfadeMs));
    EXPECT_FALSE (groups.getChild (1).hasProperty (VLIds::loopCrossfade));  // a group without a file has no frames
}

TEST (SampleRelinker, APresetWithoutGroupsIsLeftAlone)
{
    juce::ValueTree preset ("Vellichordium");
    preset.appendChild (juce::ValueTree (VLIds::effects), nullptr);
    // A deep copy is needed, since preset and passes.preset share one tree and would always
    // compare equal.
    const auto before = preset.createCopy();

    Passes passes (preset);
    // Having nothing to do counts as success in all three passes, and neither stream receives any
    // text.
    EXPECT_TRUE (passes.run (vltest::getTestRoot(), "Piano"));
    EXPECT_TRUE (passes.preset.isEquivalentTo (before));
    EXPECT_EQ (passes.out.str() + passes.err.str(), "");
}
} // namespace
