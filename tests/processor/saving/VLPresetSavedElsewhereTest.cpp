// A preset saved into another folder than the one it was read from: every file it names
// is found again from the new file, in a fresh processor, and plays as before.

#include "processor/loading/VLLoadingRoadSupport.h"

#include "processor/paths/VLPresetPathRewriter.h"

using vltest::LoadingRoadTest;

namespace
{
/** The first blocks of a note on each of two keys, all channels of the main output in a row. */
std::vector<float> renderNotes (VLAudioProcessor& processor)
{
    processor.prepareToPlay (44100.0, 256);
    std::vector<float> rendered;

    // The two keys match the two zones of both test instruments, so a sample that was not found
    // changes the result.
    for (const int note : { 60, 61 })
    {
        // Six blocks of 256 are 1536 frames, well within the 6000 frames written for each tone.
        for (int block = 0; block < 6; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            // Releases the key on the last sample of its last block, before the next key is
            // struck.
            if (block == 5)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 255);

            processor.processBlock (buffer, midi);

            // Each block adds 256 values of the left channel and then 256 of the right, 6144 in
            // total for both keys. Two renderings can be compared directly because the layout is
            // the same.
            for (int channel = 0; channel < 2; ++channel)
                rendered.insert (rendered.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + 256);
        }
    }

    processor.releaseResources();
    return rendered;
}

// Asks for the complete status as well, since a load can also come to rest without having
// succeeded. Messages are pumped meanwhile because the fixture's own wait does not cover a second
// processor.
bool settled (VLFileManager& fileManager)
{
    return vltest::pumpMessagesUntil ([&fileManager] { return fileManager.isLoadSettled()
                                                              && fileManager.getProgress().status == VLLoadingProgress::statusComplete; },
                                      20000);
}

class PresetSavedElsewhere : public LoadingRoadTest
{
protected:
    void SetUp() override
    {
        // A library: its presets in "Presets", its samples in "Samples" beside them.
        ASSERT_TRUE (library.getChildFile ("Presets").createDirectory().wasOk());
        ASSERT_TRUE (library.getChildFile ("Samples").createDirectory().wasOk());
        // For presets saved below this folder the cases expect relative sample paths, and full
        // paths once they are saved outside it.
        ASSERT_TRUE (library.getChildFile ("VLLibraryInfo.xml").replaceWithText ("<VLLibraryInfo name='Keys'/>"));
        // One tone has one channel and the other two, so both kinds are compared after saving.
        writeTone (library.getChildFile ("Samples/low.wav"), 1);
        writeTone (library.getChildFile ("Samples/high.wav"), 2);

        // An SFZ instrument outside it, naming its samples relative to its own folder.
        ASSERT_TRUE (folder.getChildFile ("sfz/samples").createDirectory().wasOk());
        writeTone (folder.getChildFile ("sfz/samples/a.wav"), 1);
        writeTone (folder.getChildFile ("sfz/samples/b.wav"), 2);
        // One path uses a slash and the other a backslash; both must lead to a file.
        ASSERT_TRUE (sfzFile.replaceWithText ("<region> sample=samples/a.wav key=60\n<region> sample=samples\\b.wav key=61\n"));
    }

    // Returns void because the ASSERT macros leave the function with a plain return.
    static void writeTone (const juce::File& file, int channels)
    {
        vltest::AudioFileSpec spec;
        spec.frames = 6000;
        spec.channels = channels;
        ASSERT_TRUE (vltest::writeAudioFile (file, spec));
    }

    // Written again before each library case, because a case may save over this file and delete it
    // afterwards.
    juce::File writeLibraryPreset()
    {
        const auto preset = library.getChildFile ("Presets/Kit.vlpreset");
        // The second zone is written with backslashes and has its root one key lower, so it also
        // plays transposed.
        preset.replaceWithText ("<Vellichordium><groups><group>"
                                "<sample path='../Samples/low.wav' loNote='60' hiNote='60' rootNote='60'/>"
                                "<sample path='..\\Samples\\high.wav' loNote='61' hiNote='61' rootNote='60'/>"
                                "</group></groups></Vellichordium>");
        return preset;
    }

    /** The saved preset opened by a processor that has never seen the original. */
    static std::vector<float> renderInFreshProcessor (const juce::File& preset)
    {
        VLAudioProcessor fresh;
        const juce::URL url (preset);

        // A failed load gives an empty result, which cannot equal the original rendering and so
        // fails the comparison.
        if (! fresh.fileManager.loadPresetFromUrl (url, url, {}, false, VLLoadingProgress::originUser).succeeded
            || ! settled (fresh.fileManager))
            return {};

        return renderNotes (fresh);
    }

    const juce::File library { folder.getChildFile ("Library/Keys") };
    const juce::File sfzFile { folder.getChildFile ("sfz/Piano.sfz") };
};

// For each target the first sample's path is checked in the saved file, and then the sound in a
// new processor. From Presets/Sub the path climbs two folders to reach Samples, hence
// ../../Samples/low.wav. An SFZ sample is named relatively when the preset is saved in the SFZ's
// folder or below it, and by its full path from anywhere else, the library included.
TEST_F (PresetSavedElsewhere, EverySampleIsFoundFromTheNewFolderAndPlaysAsBefore)
{
    const auto libraryPreset = writeLibraryPreset();

    // For each source, the folders a user saves into and how the first sample is then written.
    const struct { const char* source; juce::File target; juce::String expectedPath; } cases[] = {
        { "library", libraryPreset, "../Samples/low.wav" },                                             // over itself
        { "library", library.getChildFile ("Presets/Sub/Kit.vlpreset"), "../../Samples/low.wav" },      // inside the library
        { "library", library.getChildFile ("Mine/Kit.vlpreset"), "../Samples/low.wav" },                // a sibling folder
        { "library", folder.getChildFile ("Elsewhere/deep/Kit.vlpreset"), library.getChildFile ("Samples/low.wav").getFullPathName() },
        { "sfz", folder.getChildFile ("sfz/Piano.vlpreset"), "samples/a.wav" },                          // beside itself
        { "sfz", folder.getChildFile ("sfz/samples/Piano.vlpreset"), "a.wav" },                          // below it
        { "sfz", folder.getChildFile ("sfz2/Piano.vlpreset"), folder.getChildFile ("sfz/samples/a.wav").getFullPathName() },
        { "sfz", library.getChildFile ("Presets/Piano.vlpreset"), folder.getChildFile ("sfz/samples/a.wav").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        const juce::String context = juce::String (c.source) + " saved as " + c.target.getFullPathName();
        ASSERT_TRUE (c.target.getParentDirectory().createDirectory().wasOk()) << context;

        // Loads the source afresh for each case, so that paths rewritten by the previous save are
        // not carried over.
        if (juce::String (c.source) == "library")
            ASSERT_TRUE (load (writeLibraryPreset())) << context;
        else
            ASSERT_TRUE (fileManager.importSfz (juce::URL (sfzFile)).succeeded) << context;

        ASSERT_TRUE (waitUntilSettled()) << context;
        const auto original = renderNotes (processor);
        // Two silent renderings would also be equal, so the original has to contain sound.
        ASSERT_GT (*std::max_element (original.begin(), original.end()), 0.0f) << context;
        const auto textBefore = c.target.existsAsFile() ? c.target.loadFileAsString() : juce::String();

        // Saved from the processor that loaded the source; everything after this works from the
        // file on disk.
        ASSERT_TRUE (fileManager.savePresetAs (c.target)) << context;

        const auto saved = juce::parseXML (c.target);
        ASSERT_NE (saved, nullptr) << context;
        const auto* zone = saved->getChildByName ("groups")->getChildByName ("group")->getChildByName ("sample");
        ASSERT_NE (zone, nullptr) << context;
        EXPECT_EQ (zone->getStringAttribute ("path"), c.expectedPath) << context;

        // The file is written anew, as the double quotes around the attribute show, but the
        // backslashes within the path remain.
        if (c.target == libraryPreset)
        {
            // Saved over itself, the paths stay exactly as they were written.
            EXPECT_TRUE (c.target.loadFileAsString().contains ("path=\"..\\Samples\\high.wav\"")) << textBefore;
        }

        // The samples are compared exactly, without tolerance, since the same audio files and the
        // same notes go in.
        EXPECT_EQ (renderInFreshProcessor (c.target), original) << context;
        // Removed so that no later case finds a preset left by this one.
        c.target.deleteFile();
    }
}

// Works on the XML directly, without a processor. The old and new folders lie side by side, so the
// files found are expected with their full paths.
TEST_F (PresetSavedElsewhere, WavetablesSnapshotsImpulseResponsesAndImagesAreRewrittenAsSamplesAre)
{
    // What the loader would find for each path where the preset was read.
    const auto oldFolder = folder.getChildFile ("old");
    const auto newFolder = folder.getChildFile ("new");

    ASSERT_TRUE (oldFolder.createDirectory().wasOk());
    ASSERT_TRUE (newFolder.createDirectory().wasOk());

    // Only whether a file exists matters here, so one letter will do for content. There is
    // deliberately no missing.png.
    for (const auto* name : { "a.wav", "t.wav", "s.snap", "ir.wav", "bg.png", "knob.png", "pic.png" })
        ASSERT_TRUE (oldFolder.getChildFile (name).replaceWithText ("x"));

    // The path pic.png would also lead to a file from the new folder, but to the wrong picture. It
    // must be rewritten all the same.
    ASSERT_TRUE (newFolder.getChildFile ("pic.png").replaceWithText ("a different picture"));

    // The note attribute has the same value as irFile, so the test shows that the attribute's name
    // decides and not whether its value looks like a file.
    auto xml = juce::parseXML ("<Vellichordium><groups><group><sample path='a.wav'/></group></groups>"
                               "<oscillator wavetableFile='t.wav' snapshotFile='s.snap'/>"
                               "<effect irFile='ir.wav' note='ir.wav'/>"
                               "<ui bgImage='bg.png'><knob skinImage='knob.png' translationValue='pic.png'/>"
                               "<image path='{instrumentLibraryRoot}/x.png'/><image path='missing.png'/></ui></Vellichordium>");
    ASSERT_NE (xml, nullptr);
    // The function passed in answers where a path led when the preset was read. It returns a File
    // even for one that does not exist, so the rewriter has to check that itself.
    VLPresetPathRewriter::rewrite (*xml, [&oldFolder] (const juce::String& path) { return oldFolder.getChildFile (path); }, newFolder);

    const auto oldPath = [&oldFolder] (const char* name) { return oldFolder.getChildFile (name).getFullPathName(); };
    const auto text = xml->toString();

    // JUCE writes attributes in double quotes, whichever kind the parsed text had, so the expected
    // pieces use those.
    for (const auto& expected : { "path=\"" + oldPath ("a.wav") + "\"", "wavetableFile=\"" + oldPath ("t.wav") + "\"",
                                  "snapshotFile=\"" + oldPath ("s.snap") + "\"", "irFile=\"" + oldPath ("ir.wav") + "\"",
                                  "bgImage=\"" + oldPath ("bg.png") + "\"", "skinImage=\"" + oldPath ("knob.png") + "\"",
                                  "translationValue=\"" + oldPath ("pic.png") + "\"",
                                  juce::String ("note=\"ir.wav\""),                                   // no file attribute
                                  juce::String ("path=\"{instrumentLibraryRoot}/x.png\""),            // the placeholder kept
                                  juce::String ("path=\"missing.png\"") })                            // nothing to find: kept
        EXPECT_TRUE (text.contains (expected)) << expected << "\n" << text;

    // A bundle copies samples, impulse responses and pictures itself; the rest is only named anew.
    auto bundleXml = juce::parseXML ("<Vellichordium><sample path='a.wav'/><oscillator wavetableFile='t.wav' snapshotFile='s.snap'/></Vellichordium>");
    ASSERT_NE (bundleXml, nullptr);
    VLPresetPathRewriter::rewriteOscillatorFiles (*bundleXml, [&oldFolder] (const juce::String& path) { return oldFolder.getChildFile (path); },
                                                  newFolder);
    // The sample would have been found in the old folder too, so its unchanged path shows that
    // this call leaves it out.
    EXPECT_EQ (bundleXml->getChildByName ("sample")->getStringAttribute ("path"), "a.wav");
    EXPECT_EQ (bundleXml->getChildByName ("oscillator")->getStringAttribute ("wavetableFile"), oldPath ("t.wav"));
    EXPECT_EQ (bundleXml->getChildByName ("oscillator")->getStringAttribute ("snapshotFile"), oldPath ("s.snap"));
}
} // namespace
