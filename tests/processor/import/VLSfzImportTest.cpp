// SFZ files through the file manager: what an import loads and names, what a refused
// one leaves alone, and what an export writes and reads back.

#include "processor/loading/VLLoadingRoadSupport.h"

#include "foundation/ids/VLIds.h"
#include "processor/import/VLSfzExsConverter.h"
#include "processor/import/VLSfzParser.h"

using vltest::LoadingRoadTest;

namespace
{
// The base class brings the folder, the file manager, the processor and the loading progress used
// below. Tests write their SFZ files into that folder, open or export them through the file
// manager, and then read the outcome from the processor's tree, the sampler and the messages.
class SfzImport : public LoadingRoadTest
{
protected:
    juce::File writeSfz (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        // EXPECT rather than ASSERT, since a failed ASSERT returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    VLFileOpenResult import (const juce::File& file)
    {
        // The result tells whether the file was accepted. After an accepted import, tests call
        // waitUntilSettled() before they count loaded samples or sampler sounds.
        return fileManager.importSfz (juce::URL (file));
    }

    /** The preset tree's groups section, each node's attributes sorted by name and
        bookkeeping attributes left out, one node a line. */
    juce::String groupsText()
    {
        juce::String text;
        describe (processor.parameterTree.state.getChildWithName (VLIds::groups), 0, text);
        return text;
    }

    // Appends one line for the node, indented two spaces per level, and then its children in tree
    // order. Attributes are sorted so that the order in which they were set does not matter; the
    // order of groups and zones is left alone, so two swapped zones still show as a difference.
    static void describe (const juce::ValueTree& node, int depth, juce::String& text)
    {
        juce::StringArray attributes;

        for (int i = 0; i < node.getNumProperties(); ++i)
            if (const auto name = node.getPropertyName (i).toString(); ! name.startsWithChar ('_'))
                attributes.add (name + "=" + node.getProperty (node.getPropertyName (i)).toString());

        attributes.sort (false);
        text << juce::String::repeatedString ("  ", depth) << node.getType().toString() << " " << attributes.joinIntoString (" ") << "\n";

        for (const auto& child : node)
            describe (child, depth + 1, text);
    }
};

TEST_F (SfzImport, AnImportIsNamedForItsFileUpToTheFirstDotAndPlaysFromItsFolder)
{
    writeSample ("soft a.wav");
    writeSample ("loud.wav");
    // The first sample name holds a space and its other opcodes start on the next line; the second
    // shares its line with them. Both samples must be found.
    const auto sfz = writeSfz ("Grand.Piano.sfz", "<group> ampeg_release=0.3\n"
                                                  "<region> sample=soft a.wav\nlokey=0 hikey=60 hivel=63\n"
                                                  "<region> sample=loud.wav lokey=0 hikey=60 lovel=64\n");

    const auto result = import (sfz);
    EXPECT_TRUE (result.succeeded);
    EXPECT_EQ (result.sourceUrl, juce::URL (sfz));
    EXPECT_TRUE (result.libraryUrl.isEmpty());
    EXPECT_FALSE (result.isTemporary);

    // The name is cut at the first dot, so Grand.Piano.sfz gives Grand; removing the extension
    // alone would give Grand.Piano.
    EXPECT_EQ (fileManager.presetName.toString(), "Grand");
    EXPECT_EQ (fileManager.getPresetFolder(), folder.getFolder());
    EXPECT_EQ (juce::File (fileManager.getSamplePath()), folder.getFolder());
    EXPECT_EQ (fileManager.getCurrentPresetUrl(), juce::URL (sfz));
    EXPECT_TRUE (fileManager.importedFromSfz);
    EXPECT_FALSE (fileManager.importedFromExs);

    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (progress.loadedSamples.load(), 2);
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 2);
    for (const auto& message : progress.popMessages())
        EXPECT_FALSE (message.isError) << message.text;

    // The default panel came with it.
    EXPECT_EQ (processor.parameterTree.state.getChildWithName (VLIds::ui).getChild (0).getNumChildren(), 7);
}

TEST_F (SfzImport, OpeningAnSfzFileImportsIt)
{
    writeSample ("tone.wav");
    const auto sfz = writeSfz ("Upright.sfz", "<region> sample=tone.wav key=60\n");

    // This is the general way to open a file, not importSfz(); it has to choose the import for an
    // .sfz file and leave the same kind of name and flag behind.
    const auto result = fileManager.loadFileByType (juce::URL (sfz), false, false, VLLoadingProgress::originUser);
    EXPECT_TRUE (result.succeeded);
    EXPECT_EQ (fileManager.presetName.toString(), "Upright");
    EXPECT_TRUE (fileManager.importedFromSfz);
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 1);
}

TEST_F (SfzImport, WhatTheImportDroppedIsAmongTheLoadingMessagesOnceByName)
{
    writeSample ("tone.wav");
    const auto sfz = writeSfz ("Kit.sfz", "<curve> v000=0\n<group> ampeg_hold=0.1\n"
                                          "<region> sample=tone.wav key=36 ampeg_hold=0.2 cutoff=300\n"
                                          "<region> sample=tone.wav key=38\n");

    ASSERT_TRUE (import (sfz).succeeded);
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (progress.loadedSamples.load(), 2);

    // The import's own lines, among the loader's lines for each sample.
    const auto importLines = [this]
    {
        juce::StringArray texts;

        // Messages are taken anew on each call, and the second call below expects just the one
        // line of the second import.
        for (const auto& message : progress.popMessages())
            if (message.text.startsWith ("SFZ import: "))
                texts.add (message.text);

        return texts;
    };

    const auto texts = importLines();

    // ampeg_hold is counted across levels, once on the group and once on the region. cutoff was
    // dropped once, so its line carries no count.
    EXPECT_EQ (texts.joinIntoString ("\n"), juce::StringArray ({ "SFZ import: the header <curve> is not supported and was dropped.",
                                           "SFZ import: the opcode ampeg_hold is not supported and was dropped (2 times).",
                                           "SFZ import: the opcode cutoff is not supported and was dropped." }).joinIntoString ("\n"));

    // An import whose samples are all missing says so beside the loader's own lines.
    const auto lost = writeSfz ("Lost.sfz", "<region> sample=gone.wav key=36\n");
    // Samples that are not found are no reason to refuse a file: it holds a region, so the import
    // succeeds and a message tells of the loss.
    ASSERT_TRUE (import (lost).succeeded);
    ASSERT_TRUE (waitUntilSettled());
    const auto lostLines = importLines();
    ASSERT_EQ (lostLines.size(), 1);
    EXPECT_TRUE (lostLines[0].contains ("none of the samples of its 1 region was found")) << lostLines[0];
}

TEST_F (SfzImport, AFileThatCannotBeReadOrHoldsNoRegionIsRefusedAndThePresetThatPlaysStays)
{
    writeSample ("tone.wav");
    // The marker is an attribute on the preset's root, so it is still there later only if no
    // refused file replaced the tree.
    ASSERT_TRUE (load (writePreset ("Playing", { "tone.wav" }, "marker='playing'")));
    ASSERT_TRUE (waitUntilSettled());
    const auto playingUrl = fileManager.getCurrentPresetUrl();

    // A folder with an .sfz name exists but has no text to read, so it must be refused with the
    // same reason as a file that is not there.
    folder.getChildFile ("folder.sfz").createDirectory();
    const juce::uint8 garbage[] { 0x00, 0xff, 0x3c, 0x13, 0x9a, 0x3d, 0x00, 0x3e, 0xd8, 0x00 };
    // These bytes can be read, so the expected reason is the lack of zones and not a failed read.
    folder.getChildFile ("garbage.sfz").replaceWithData (garbage, sizeof (garbage));

    struct Case { const char* name; juce::File file; const char* reason; };
    // Files that cannot be read and files that read but hold no region give different reasons. In
    // the last two cases the message also names what took the regions away: header names are case
    // sensitive, so <Region> is unsupported, and an include that is not found is left out. The
    // files are all written before the loop, so each needs its own name.
    const Case cases[] {
        { "missing file", folder.getChildFile ("missing.sfz"), "Unable to import the SFZ file: " },
        { "a folder", folder.getChildFile ("folder.sfz"), "Unable to import the SFZ file: " },
        { "empty file", writeSfz ("empty.sfz", {}), "no sample zones were found" },
        { "garbage bytes", folder.getChildFile ("garbage.sfz"), "no sample zones were found" },
        { "only groups", writeSfz ("groups.sfz", "<global> volume=-3\n<group> lokey=1\n"), "no sample zones were found" },
        { "regions under an unsupported header", writeSfz ("control.sfz", "<control> default_path=x\n<Region> sample=tone.wav"),
          "the header <Region> is not supported" },
        { "regions only in a missing include", writeSfz ("program.sfz", "#include \"mapping/gone.sfz\"\n"),
          "#include \"mapping/gone.sfz\" was left out" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh capture for each case keeps an earlier case's message from satisfying this one.
        vltest::LogCapture log;

        const auto result = import (c.file);
        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.sourceUrl, juce::URL (c.file));

        const auto messages = log.getNewMessages().joinIntoString ("\n");
        EXPECT_TRUE (messages.contains (c.reason)) << messages;

        // The state is checked after every case, so the trace names the first file that disturbed
        // the playing preset.
        EXPECT_EQ (processor.parameterTree.state["marker"].toString(), "playing");
        EXPECT_EQ (fileManager.presetName.toString(), "Playing");
        EXPECT_EQ (fileManager.getCurrentPresetUrl(), playingUrl);
        EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 1);
        EXPECT_FALSE (fileManager.importedFromSfz);
    }
}

TEST_F (SfzImport, AnExportTakesTheFileAsThePresetsOwnOnlyOnceItIsWritten)
{
    writeSample ("tone.wav");
    ASSERT_TRUE (load (writePreset ("Playing", { "tone.wav" })));
    ASSERT_TRUE (waitUntilSettled());
    const auto playingUrl = fileManager.getCurrentPresetUrl();

    // A file that cannot be written changes nothing.
    const auto blocked = folder.getChildFile ("not a folder");
    // A plain file stands where the target's parent folder would have to be, so the write must
    // fail.
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    EXPECT_FALSE (fileManager.exportAsSfz (blocked.getChildFile ("Strings.sfz")));
    EXPECT_EQ (fileManager.presetName.toString(), "Playing");
    EXPECT_EQ (fileManager.getPresetFolder(), folder.getFolder());
    EXPECT_EQ (fileManager.libraryUrl, playingUrl);

    const auto exportFolder = folder.getChildFile ("G");
    ASSERT_TRUE (exportFolder.createDirectory());
    const auto target = exportFolder.getChildFile ("Strings.sfz");

    // A successful write moves the name, the folder and both library URLs to the new file.
    // importedFromSfz stays false, because the preset was written as SFZ and not read from it.
    EXPECT_TRUE (fileManager.exportAsSfz (target));
    EXPECT_EQ (fileManager.presetName.toString(), "Strings");
    EXPECT_EQ (fileManager.getPresetFolder(), exportFolder);
    EXPECT_EQ (fileManager.libraryUrl, juce::URL (target));
    EXPECT_EQ (fileManager.libraryCanonicalUrl, juce::URL (target));
    EXPECT_FALSE (fileManager.importedFromSfz);

    // The sample outside the new file's folder is named by its full path.
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.contains ("sample=" + folder.getChildFile ("tone.wav").getFullPathName() + "\n")) << text;
}

TEST_F (SfzImport, AnExportedInstrumentImportsAgainWithTheSameZones)
{
    // A name with a space and one in a subfolder have to survive both writing and reading.
    for (const auto* name : { "a.wav", "b c.wav", "sub/d.wav" })
    {
        folder.getChildFile (name).getParentDirectory().createDirectory();
        writeSample (name, 4000);
    }

    // Every opcode the import reads, on every level it may stand on.
    const auto original = writeSfz ("Original.sfz",
        "<global> ampeg_attack=0.01 ampeg_decay=0.4 ampeg_sustain=80 ampeg_release=1.5 amp_veltrack=50 volume=-2\n"
        "<group> group_label=Layer One lovel=0 hivel=63 group=1 off_by=2 off_mode=normal tune=-25\n"
        "<region> sample=a.wav key=60 pan=20 transpose=2 pitch_keytrack=50 loop_mode=one_shot\n"
        "<region> sample=b c.wav\nlokey=61 hikey=64 pitch_keycenter=62 offset=100 end=3000 volume=-6\n"
        "<region> sample=sub/d.wav lokey=65 hikey=70 loop_mode=loop_continuous loop_start=200 loop_end=2000\n"
        "<group> group_label=Round\n"
        "<region> sample=a.wav key=72 seq_length=2 seq_position=1 trigger=release sw_previous=36 tune=150\n"
        "<region> sample=b c.wav key=72 seq_length=2 seq_position=2 amp_veltrack=100 ampeg_sustain=25\n");

    ASSERT_TRUE (import (original).succeeded);
    ASSERT_TRUE (waitUntilSettled());
    // The baseline is the tree of the first import, not the text of Original.sfz, since the export
    // may write the same zones in a different way.
    const auto imported = groupsText();

    const auto exported = folder.getChildFile ("Exported.sfz");
    ASSERT_TRUE (fileManager.exportAsSfz (exported));

    ASSERT_TRUE (import (exported).succeeded);
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (groupsText(), imported) << exported.loadFileAsString();
    // Five zones come from three files: a.wav and b c.wav are used twice and counted per zone. The
    // count covers the second import alone, or it would be 10.
    EXPECT_EQ (progress.loadedSamples.load(), 5);
}
} // namespace
