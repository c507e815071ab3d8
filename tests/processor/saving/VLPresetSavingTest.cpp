// Saving the current preset as a preset file or a bundle: what the file holds, what the
// file manager takes on, and what a refused or failed save leaves alone.

#include "processor/loading/VLLoadingRoadSupport.h"

using vltest::LoadingRoadTest;

namespace
{
// Adds to the loading fixture a snapshot of which preset is current and ways to compare its tree
// and its sound, so that a test can show both what a save changed and what it left alone.
class PresetSaving : public LoadingRoadTest
{
protected:
    // The four values by which the file manager knows its current preset. A successful save moves
    // all of them together, and a failed one must move none.
    struct Location
    {
        juce::String name;
        juce::File folder;
        juce::URL url, canonicalUrl;
    };

    Location location() const
    {
        return { fileManager.presetName.toString(), fileManager.getPresetFolder(),
                 fileManager.libraryUrl, fileManager.libraryCanonicalUrl };
    }

    // The URLs are compared as text with their parameters included, so a failure prints both in
    // readable form.
    void expectLocation (const Location& expected, const juce::String& context)
    {
        const auto now = location();
        EXPECT_EQ (now.name, expected.name) << context;
        EXPECT_EQ (now.folder, expected.folder) << context;
        EXPECT_EQ (now.url.toString (true), expected.url.toString (true)) << context;
        EXPECT_EQ (now.canonicalUrl.toString (true), expected.canonicalUrl.toString (true)) << context;
    }

    // A failed ASSERT returns from this helper only. The calling test goes on, so its later
    // failures may just follow from a preset that never loaded.
    void loadAndSettle (const juce::File& preset)
    {
        ASSERT_TRUE (load (preset));
        ASSERT_TRUE (waitUntilSettled());
    }

    /** The first blocks of a note, all channels of the main output in a row. */
    std::vector<float> renderNote (int note)
    {
        // Preparing anew for each rendering and releasing at the end gives every call the same
        // starting point, which lets the tests compare renderings sample for sample.
        processor.prepareToPlay (44100.0, 256);
        std::vector<float> rendered;

        // Eight blocks of 256 samples on two channels give 4096 values, stored block by block: 256
        // of channel 0, then 256 of channel 1, so the second block begins at index 512.
        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            // The note starts on the very first sample and gets no note-off, so it is held through
            // all the blocks.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                rendered.insert (rendered.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + 256);
        }

        processor.releaseResources();
        return rendered;
    }

    /** The preset tree without the host-state attributes of the root. */
    juce::ValueTree presetTree() const
    {
        // Works on a copy, because removing properties from the live state would change the preset
        // under test.
        auto tree = processor.parameterTree.state.createCopy();

        // Runs backwards, since removing a property shifts those after it. Only the root is
        // stripped; attributes of child nodes stay in the comparison.
        for (int i = tree.getNumProperties(); --i >= 0;)
            if (tree.getPropertyName (i).toString().startsWithChar ('_'))
                tree.removeProperty (tree.getPropertyName (i), nullptr);

        return tree;
    }
};

TEST_F (PresetSaving, ASavedPresetIsWrittenForDiskAndReloadsToTheSameTree)
{
    writeSample ("tone.wav");
    // At 300 characters this value is long enough to make an XML writer that wraps its lines break
    // the tag, which the text check further down would notice.
    const juce::String longValue = juce::String::repeatedString ("x", 300);
    // The root gets attributes with a leading underscore, including an old preset name, so there
    // is host state that the saved file must leave out.
    loadAndSettle (writePreset ("Playing", { "tone.wav" },
                                "_samplePath='" + folder.getFolder().getFullPathName() + "' _presetName='Old' note='" + longValue + "'"));
    // Two snapshots for two questions: the tree shows that saving does not alter what is loaded,
    // and the state XML shows that the written file loads back to the same state.
    const auto treeBefore = presetTree();
    const auto presetBefore = fileManager.createStateXml (false);

    // Beside the first, so the relative sample path still finds the sample.
    const auto saveFolder = folder.getFolder();
    const auto target = saveFolder.getChildFile ("Warm Pad.vlpreset");
    ASSERT_TRUE (fileManager.savePresetAs (target));

    // The preset name comes from the file name without its extension, and both URLs now point at
    // the new file.
    expectLocation ({ "Warm Pad", saveFolder, juce::URL (target), juce::URL (target) }, "after the save");
    EXPECT_FALSE (fileManager.importedFromExs);
    EXPECT_FALSE (fileManager.importedFromSfz);

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vellichordium")) << text;
    // With every CRLF pair removed, a line feed that is still there must have stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends with CRLF";
    // In the text an attribute with a leading underscore would follow a space, so this pair of
    // characters gives away host state that slipped through.
    EXPECT_FALSE (text.contains (" _")) << text;
    EXPECT_TRUE (text.contains ("note=\"" + longValue + "\"")) << "a long line is not wrapped";
    // The two files are the preset loaded first and the new one. The second pattern also counts
    // names that begin with a dot, so a leftover temporary file of that kind would make it three.
    EXPECT_EQ (saveFolder.getNumberOfChildFiles (juce::File::findFiles, "*.vlpreset;.*"), 2) << "no temporary file is left";

    // The loaded tree is untouched, and the file brings it back as it was.
    EXPECT_TRUE (presetTree().isEquivalentTo (treeBefore));
    loadAndSettle (target);
    // Passing false makes the order of the attributes count too, so the reloaded state has to
    // match in sequence as well as in values.
    EXPECT_TRUE (fileManager.createStateXml (false)->isEquivalentTo (presetBefore.get(), false));
}

TEST_F (PresetSaving, ASaveThatFailsOrIsRefusedChangesNothing)
{
    writeSample ("tone.wav");
    const auto playing = writePreset ("Playing", { "tone.wav" });
    loadAndSettle (playing);
    const auto before = location();
    // The text of the loaded preset is kept so that the end of the test can show that none of the
    // attempts wrote to it.
    const auto playingText = playing.loadFileAsString();

    // A plain file stands where a folder would be needed, so nothing can be created below it.
    const auto notAFolder = folder.getChildFile ("not a folder");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    // The folder has a child, so a save that cleared the folder out of its way would be caught at
    // the end.
    const auto folderInTheWay = folder.getChildFile ("Taken.vlpreset");
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").createDirectory().wasOk());

    // A bundle may go into an existing or a new folder, so those two fail only as presets.
    const struct { const char* name; juce::File target; const char* message; bool asBundleToo; } cases[] = {
        { "inside a file", notAFolder.getChildFile ("Pad.vlpreset"), nullptr, true },
        { "over a folder", folderInTheWay, nullptr, false },
        { "no such folder", folder.getChildFile ("missing/Pad.vlpreset"), nullptr, false },
        { "climbing name", juce::File (folder.getFolder().getFullPathName() + "/sub/.."), "Invalid preset name.", true },
        { "backslash", folder.getChildFile ("a\\b.vlpreset"), "Invalid preset name.", true },
        { "control character", folder.getChildFile ("Pad\x01.vlpreset"), "Invalid preset name.", true },
        { "only spaces", folder.getChildFile ("   .vlpreset"), "Preset name cannot be empty.", true },
        { "only spaces, no extension", folder.getChildFile ("   "), "Preset name cannot be empty.", true },
    };

    for (const auto& c : cases)
    {
        for (const bool bundle : { false, true })
        {
            if (bundle && ! c.asBundleToo)
                continue;

            const auto context = juce::String (c.name) + (bundle ? " (bundle)" : "");
            // The capture lives for one attempt only, so each count below belongs to a single
            // save.
            vltest::LogCapture log;
            const auto childrenBefore = folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");

            EXPECT_FALSE (bundle ? fileManager.saveAsBundle (c.target) : fileManager.savePresetAs (c.target)) << context;
            expectLocation (before, context);
            // A null message becomes empty text here, so the search is for the bare prefix and
            // must find nothing.
            EXPECT_EQ (log.count ("[Message] " + juce::String (c.message)), c.message != nullptr ? 1 : 0) << context;

            // A write that fails is told to the user too.
            const auto file = bundle ? c.target.getChildFile (c.target.getFileNameWithoutExtension() + ".vlpreset") : c.target;
            // For a bundle the message names the preset inside it: the target "not a
            // folder/Pad.vlpreset" is reported as "not a folder/Pad.vlpreset/Pad.vlpreset".
            EXPECT_EQ (log.count ("[Message] Unable to save the preset to " + file.getFullPathName() + "."), c.message == nullptr ? 1 : 0)
                << context;

            // Only refused names are held to an unchanged folder. When the writing itself fails,
            // the test asks for the message and the old location, not for an equal number of
            // entries.
            if (c.message != nullptr)
            {
                EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), childrenBefore)
                    << context << ": a refused name creates nothing";
            }
        }
    }

    EXPECT_EQ (playing.loadFileAsString(), playingText);
    EXPECT_TRUE (notAFolder.existsAsFile());
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").isDirectory());
}

TEST_F (PresetSaving, AWriteThatBreaksOffLeavesTheOldFileAsItWasAndTellsTheUser)
{
    writeSample ("tone.wav");
    const auto playing = writePreset ("Playing", { "tone.wav" });
    loadAndSettle (playing);
    const auto before = location();

    // The disk gives out half-way through every file: the writer is the real one, its content cut short.
    fileManager.writeSavedFile = [] (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
    {
        // Only the content callback is replaced. Going through the real atomic writer means that
        // its own handling of a failure is what gets tested.
        return writeFileAtomically (target, [&write] (juce::OutputStream& stream)
        {
            // The whole content is collected in memory first, because its length must be known
            // before half of it can be passed on.
            juce::MemoryOutputStream whole;
            write (whole);
            stream.write (whole.getData(), whole.getDataSize() / 2);
            // The bytes written so far look like an ordinary stream; this result is what tells the
            // writer that the content is incomplete.
            return false;
        });
    };

    // Each target already holds text of its own, so a writer that truncated or replaced it before
    // finishing would be found out.
    const auto existing = folder.getChildFile ("Existing.vlpreset");
    ASSERT_TRUE (existing.replaceWithText ("the user's earlier work"));
    const auto bundle = folder.getChildFile ("Kit.vlbundle");
    ASSERT_TRUE (bundle.createDirectory().wasOk());
    ASSERT_TRUE (bundle.getChildFile ("Kit.vlpreset").replaceWithText ("the bundle's earlier preset"));
    const auto sfz = folder.getChildFile ("Kit.sfz");
    ASSERT_TRUE (sfz.replaceWithText ("the earlier instrument"));

    // The saves are stored as callables so that each runs inside the loop, after its file's old
    // text has been read and a fresh log capture is in place. For the bundle, the file to watch is
    // the preset inside the folder.
    const struct { const char* name; std::function<bool()> save; juce::File file; juce::String message; } cases[] = {
        { "preset", [&] { return fileManager.savePresetAs (existing); }, existing,
          "Unable to save the preset to " + existing.getFullPathName() + "." },
        { "over itself", [&] { return fileManager.savePresetAs (playing); }, playing,
          "Unable to save the preset to " + playing.getFullPathName() + "." },
        { "bundle", [&] { return fileManager.saveAsBundle (bundle); }, bundle.getChildFile ("Kit.vlpreset"),
          "Unable to save the preset to " + bundle.getChildFile ("Kit.vlpreset").getFullPathName() + "." },
        { "SFZ", [&] { return fileManager.exportAsSfz (sfz); }, sfz, "Unable to save the SFZ file to " + sfz.getFullPathName() + "." },
    };

    for (const auto& c : cases)
    {
        const auto textBefore = c.file.loadFileAsString();
        vltest::LogCapture log;

        EXPECT_FALSE (c.save()) << c.name;
        EXPECT_EQ (c.file.loadFileAsString(), textBefore) << c.name;
        EXPECT_EQ (log.count ("[Message] " + c.message), 1) << c.name;
        expectLocation (before, c.name);
        // The parent is the bundle folder for the bundle case and the shared test folder for the
        // others, so the search takes place beside the file being written.
        EXPECT_EQ (c.file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << c.name << ": no temporary file is left";
    }
}

TEST_F (PresetSaving, ABundleCarriesCopiesOfItsFilesAndPlaysTheSame)
{
    // Two different samples with the same name, told apart by their channels.
    vltest::AudioFileSpec mono, stereo;
    // Both samples have the same length, so the channel count is the difference the test sets
    // between them.
    mono.frames = stereo.frames = 4000;
    stereo.channels = 2;
    ASSERT_TRUE (folder.getChildFile ("a").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("b").createDirectory().wasOk());
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("a/tone.wav"), mono));
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("b/tone.wav"), stereo));
    loadAndSettle (writePreset ("Kit", { "a/tone.wav", "b/tone.wav" }, "_presetName='Kit'"));
    const auto treeBefore = presetTree();
    const auto firstBefore = renderNote (0);
    const auto secondBefore = renderNote (1);
    // If both notes sounded alike, a bundle that mixed up the two samples would still pass the
    // comparisons below.
    ASSERT_NE (firstBefore, secondBefore);

    // The test does not create "Out", so the save has to make the parent folder as well as the
    // bundle.
    const auto bundle = folder.getChildFile ("Out/My Kit.vlbundle");
    ASSERT_TRUE (fileManager.saveAsBundle (bundle));

    // All three folders are expected even though the test supplies nothing but samples.
    for (const auto* subFolder : { "Samples", "Images", "IR" })
        EXPECT_TRUE (bundle.getChildFile (subFolder).isDirectory()) << subFolder;

    const auto presetFile = bundle.getChildFile ("My Kit.vlpreset");
    const auto text = presetFile.loadFileAsString();
    // Both samples land in one folder under the same name, so the second copy is renamed to
    // "tone_1.wav" and its path in the preset must follow.
    EXPECT_TRUE (text.contains ("path=\"Samples/tone.wav\"")) << text;
    EXPECT_TRUE (text.contains ("path=\"Samples/tone_1.wav\"")) << text;
    EXPECT_FALSE (text.contains (" _")) << text;
    EXPECT_EQ (bundle.getChildFile ("Samples").getNumberOfChildFiles (juce::File::findFiles, "*"), 2);

    // After saving a bundle, the folder itself is the location, not the preset file inside it.
    expectLocation ({ "My Kit", bundle, juce::URL (bundle), juce::URL (bundle) }, "after the save");
    EXPECT_TRUE (presetTree().isEquivalentTo (treeBefore)) << "only the file carries the bundle's paths";

    // Without the originals, the bundle alone plays as the preset did.
    ASSERT_TRUE (folder.getChildFile ("a").deleteRecursively());
    ASSERT_TRUE (folder.getChildFile ("b").deleteRecursively());
    ASSERT_TRUE (fileManager.openFile (juce::URL (bundle), false, false, VLLoadingProgress::originUser).succeeded);
    ASSERT_TRUE (waitUntilSettled());
    // Opening the bundle resolves to the preset inside, so the save below writes over the very
    // preset that is loaded.
    ASSERT_EQ (fileManager.libraryUrl, juce::URL (presetFile));
    EXPECT_EQ (renderNote (0), firstBefore);
    EXPECT_EQ (renderNote (1), secondBefore);

    // Saved into itself again, it uses the copies it has rather than making new ones.
    ASSERT_TRUE (fileManager.saveAsBundle (bundle));
    EXPECT_EQ (bundle.getChildFile ("Samples").getNumberOfChildFiles (juce::File::findFiles, "*"), 2);
    // Equal text shows that the paths were kept too: a second round of copying would have brought
    // in new file names.
    EXPECT_EQ (presetFile.loadFileAsString(), text);
}
} // namespace
