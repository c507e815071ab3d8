// The editor's file actions: drops, the save dialogs' start files and the bundle-folder dialog.

#include "VLEditorTestFixture.h"

#include "ui/shell/choosers/VLChooser.h"

#include "VLScriptedChooser.h"

namespace
{
// A preset without any samples, so loading it raises no question about missing files.
const char* const presetText = "<Vellichordium><groups/></Vellichordium>";
// A Scala scale: after the description come the number of notes and that many pitches. The four
// cent values are steps of 1200 / 5 = 240, and the ratio 2/1 closes the octave.
const char* const scaleText = "! five.scl\nFive\n 5\n!\n 240.0\n 480.0\n 720.0\n 960.0\n 2/1\n";
// A Scala keyboard mapping: a pattern of 12 keys for notes 0 to 127, starting at note 60, with
// note 69 tuned to 440 Hz and the octave at degree 12. The twelve entries after that leave the
// black keys unmapped, each marked x.
const char* const mappingText = "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n";

using vltest::ui::ScriptedChooser;

class VLEditorFileActionsTest : public VLEditorTest
{
protected:
    // The name may hold subfolders, such as "Strings/Violins.vlpreset"; they are created first,
    // since a file cannot be written into a folder that does not exist. An existing file gets the
    // new text.
    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    juce::File currentPresetFile()  { return processor->fileManager.getCurrentPresetUrl().getLocalFile(); }

    // The order of these members matters: folder is initialised from temp, and installed refers to
    // chooser. Destruction runs the other way, so the chooser is uninstalled before it goes.
    vltest::ScopedTempFolder temp;
    juce::File folder = temp.getFolder();
    ScriptedChooser chooser;
    VLChooser::ScopedInstall installed { chooser };
};
} // namespace

TEST_F (VLEditorFileActionsTest, DropsActOnTheFirstPathTheProgramTakes)
{
    auto& editor = openEditor();
    const auto text = write ("a.txt", "text");
    const auto preset = write ("b.vlpreset", presetText);
    const auto scale = write ("c.scl", scaleText);
    // The extension is in capitals to show that a drop takes a mapping whatever the case of its
    // extension.
    const auto mapping = write ("a.KBM", mappingText);
    // Broken because it announces three notes and lists only one.
    const auto brokenScale = write ("broken.scl", "! broken.scl\nBroken\n 3\n!\n 100.0\n");
    const auto plainPreset = write ("Plain/Inside.vlpreset", presetText);
    const auto plainFolder = plainPreset.getParentDirectory();

    EXPECT_FALSE (editor.isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ folder.getChildFile ("missing-folder").getFullPathName() }));
    // One usable path among several is enough to accept the drag, even when it is not the first.
    EXPECT_TRUE (editor.isInterestedInFileDrag ({ text.getFullPathName(), preset.getFullPathName() }));
    EXPECT_TRUE (editor.isInterestedInFileDrag ({ plainFolder.getFullPathName() }));
    EXPECT_TRUE (editor.isInterestedInFileDrag ({ mapping.getFullPathName() }));

    editor.filesDropped ({ text.getFullPathName(), preset.getFullPathName() }, 0, 0);
    EXPECT_EQ (currentPresetFile(), preset);

    // Without unloading, the check after the next drop would pass on the preset that the drop
    // before left loaded.
    processor->fileManager.unloadPreset (true, true);
    editor.filesDropped ({ preset.getFullPathName(), scale.getFullPathName() }, 0, 0);
    EXPECT_EQ (currentPresetFile(), preset);
    // The preset came first in the list, so the scale dropped with it was left alone.
    EXPECT_TRUE (processor->tuningManager.getSclUrl().isEmpty());

    editor.filesDropped ({ mapping.getFullPathName() }, 0, 0);
    EXPECT_EQ (processor->tuningManager.getKbmUrl().getLocalFile(), mapping);

    editor.filesDropped ({ brokenScale.getFullPathName() }, 0, 0);
    const auto messages = vltest::shownMessages (editor.getModalManager());
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("Scale error: ")) << messages[0];
    // Longer than the bare prefix, so some reason follows it.
    EXPECT_GT (messages[0].length(), juce::String ("Scale error: ").length());
    // A scale that fails to parse changes neither half of the tuning: no scale is set, and the
    // mapping from the earlier drop stays.
    EXPECT_TRUE (processor->tuningManager.getSclUrl().isEmpty());
    EXPECT_EQ (processor->tuningManager.getKbmUrl().getLocalFile(), mapping);

    // A folder without an extension opens as a library; its one preset loads.
    editor.filesDropped ({ text.getFullPathName(), plainFolder.getFullPathName() }, 0, 0);
    EXPECT_EQ (currentPresetFile(), plainPreset);
}

TEST_F (VLEditorFileActionsTest, ABrokenKeyboardMappingIsReportedAndTheTuningStays)
{
    auto& editor = openEditor();
    // The second line should be the first note of the range, but it is no number.
    const auto broken = write ("broken.kbm", "12\nzero\n");

    editor.filesDropped ({ broken.getFullPathName() }, 0, 0);

    const auto messages = vltest::shownMessages (editor.getModalManager());
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("Keyboard Mapping error: ")) << messages[0];
    EXPECT_TRUE (processor->tuningManager.getKbmUrl().isEmpty());
}

TEST_F (VLEditorFileActionsTest, SaveDialogsStartBesideTheCurrentPresetOrOnTheDesktopUnderAFreeName)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // The test creates and deletes files on the desktop, so it goes on only if that folder lies
    // inside the home directory.
    ASSERT_TRUE (desktop.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    desktop.createDirectory();

    const auto preset = write ("Strings/Violins.vlpreset", presetText);
    const auto find = [] (const juce::URL& url, const juce::String& name, const juce::String& extension)
    {
        return VLEditorFileActions::findSaveStartFile (url, name, extension);
    };

    // Expects a desktop without files of this name. Each create() below then takes the name just
    // found, which moves the search on: the plain name, then (2), then (3).
    EXPECT_EQ (find ({}, "Untitled Preset", "sfz"), desktop.getChildFile ("Untitled Preset.sfz"));
    desktop.getChildFile ("Untitled Preset.sfz").create();
    EXPECT_EQ (find ({}, "Untitled Preset", "sfz"), desktop.getChildFile ("Untitled Preset (2).sfz"));
    desktop.getChildFile ("Untitled Preset (2).sfz").create();
    EXPECT_EQ (find ({}, "Untitled Preset", "sfz"), desktop.getChildFile ("Untitled Preset (3).sfz"));

    // The folder of the preset exists, so the start file lies in it and only the extension
    // changes: Violins.vlpreset gives Violins.vlbundle.
    EXPECT_EQ (find (juce::URL (preset), "Violins", "vlbundle"), preset.withFileExtension ("vlbundle"));
    // The folder "Gone" was never created, so the start file falls back to the desktop under the
    // given name.
    EXPECT_EQ (find (juce::URL (folder.getChildFile ("Gone/Old.vlpreset")), "Old", "vlpreset"), desktop.getChildFile ("Old.vlpreset"));

    // A name from a preset file stays a name on the desktop.
    EXPECT_EQ (find ({}, "../../escape/Trick", "sfz").getParentDirectory(), desktop);

    // Left behind, these files would shift the numbering in the next run and change the first
    // start file that the test of the save dialogs expects.
    for (const auto* name : { "Untitled Preset.sfz", "Untitled Preset (2).sfz" })
        desktop.getChildFile (name).deleteFile();
}

TEST_F (VLEditorFileActionsTest, EachSaveAsksWithItsTitleFilterAndStartFileAndWritesOnlyWhenConfirmed)
{
    auto& editor = openEditor();
    // The first dialog builds its start file from this name, as no preset file is loaded yet.
    processor->fileManager.presetName = "Untitled Preset";

    // Each save makes its file the current preset's, so the next dialog starts beside it.
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    struct Case { void (VLAudioProcessorEditor::*save)(); const char* title; const char* filter; juce::File start; const char* chosen; };
    // The rows depend on their order. Export.sfz, saved by the first, makes the second start at
    // Export.vlpreset; Saved.vlpreset then makes the third start at Saved.vlbundle.
    const Case cases[] {
        { &VLAudioProcessorEditor::saveAsSfz, "Choose an SFZ file name...", "*.sfz", desktop.getChildFile ("Untitled Preset.sfz"), "Export.sfz" },
        { &VLAudioProcessorEditor::savePresetAs, "Choose a preset file name...", "*.vlpreset", folder.getChildFile ("Export.vlpreset"), "Saved.vlpreset" },
        { &VLAudioProcessorEditor::saveAsBundle, "Choose a .vlbundle directory name...", "*.vlbundle", folder.getChildFile ("Saved.vlbundle"), "Bundled.vlbundle" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // Drops the requests of the row before, so that exactly one remains to be checked after
        // the cancelled save.
        chooser.requests.clear();
        // An empty answer stands for a cancelled dialog.
        chooser.answer = {};
        (editor.*c.save)();

        ASSERT_EQ (chooser.requests.size(), 1);
        // Refers into the chooser's array, so it is used only before the second save, which may
        // add a request and move the elements.
        const auto& request = chooser.requests.getReference (0);
        EXPECT_EQ (request.title, c.title);
        EXPECT_EQ (request.filePatterns, c.filter);
        EXPECT_EQ (request.initialLocation, c.start);
        EXPECT_TRUE ((request.flags & juce::FileBrowserComponent::saveMode) != 0);
        EXPECT_TRUE ((request.flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0);
        EXPECT_EQ (request.parent, &editor);
        EXPECT_FALSE (folder.getChildFile (c.chosen).exists());            // cancelled

        chooser.answer = { juce::URL (folder.getChildFile (c.chosen)) };
        (editor.*c.save)();
        // Asks for exists() and not existsAsFile(), because the bundle of the last row is a
        // folder.
        EXPECT_TRUE (folder.getChildFile (c.chosen).exists());
    }

    // The preset inside takes the name of the bundle and not that of Saved.vlpreset, which was
    // current before.
    EXPECT_TRUE (folder.getChildFile ("Bundled.vlbundle/Bundled.vlpreset").existsAsFile());
}

TEST_F (VLEditorFileActionsTest, TheBundleFolderDialogAcceptsBundlesAndFoldersHoldingAPreset)
{
    auto& editor = openEditor();
    const auto makeFolder = [this] (const juce::String& path) { auto f = folder.getChildFile (path); f.createDirectory(); return f; };

    struct Case { juce::File chosen; bool refused; };
    // A folder passes by its exact extension or by a preset directly inside it. In the last row
    // the preset lies one level deeper, in Inner, which does not count.
    const Case cases[] {
        { makeFolder ("Piano.vlbundle"), false },                                     // the extension alone is enough
        { makeFolder ("Piano.VLBUNDLE"), true },                                      // the extension is compared exactly
        { write ("Loose/Grand.vlpreset", presetText).getParentDirectory(), false },
        { write ("Nested/Inner/Grand.vlpreset", presetText).getParentDirectory().getParentDirectory(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFileName());
        // A refusal still shown from the row before would be taken for this one's.
        editor.getModalManager().dismissAll();
        chooser.answer = { juce::URL (c.chosen) };
        editor.openBundleFolder();

        // Looks for this one message only; whatever else an accepted folder may show, such as one
        // without a preset, is not judged here.
        EXPECT_EQ (vltest::shownMessages (editor.getModalManager()).contains (VLEditorFileActions::notABundleMessage), c.refused);
    }

    EXPECT_EQ (chooser.requests.getFirst().title, "Select a .vlbundle folder...");
    EXPECT_TRUE ((chooser.requests.getFirst().flags & juce::FileBrowserComponent::canSelectDirectories) != 0);

    // Cancelled, or a file instead of a folder: nothing at all.
    for (const auto& answer : { juce::Array<juce::URL>(), juce::Array<juce::URL> { juce::URL (write ("x.vlpreset", presetText)) } })
    {
        editor.getModalManager().dismissAll();
        chooser.answer = answer;
        editor.openBundleFolder();
        EXPECT_TRUE (editor.getModalManager().getShownModals().empty());
    }
}

TEST_F (VLEditorFileActionsTest, TheOpenDialogOpensTheChosenFileAndACancelOpensNothing)
{
    auto& editor = openEditor();

    // No answer has been set yet, so this first dialog counts as cancelled.
    editor.openFileWithDialog();
    EXPECT_EQ (currentPresetFile(), juce::File());

    const auto& request = chooser.requests.getReference (0);
    EXPECT_EQ (request.title, "Select a preset file...");
    EXPECT_EQ (request.filePatterns, "*.vlpreset;*.vllibrary;*.vlbundle;*.zip");
    // An empty file means that the program suggests no place to start in.
    EXPECT_EQ (request.initialLocation, juce::File());

    const auto preset = write ("Chosen.vlpreset", presetText);
    chooser.answer = { juce::URL (preset) };
    editor.openFileWithDialog();
    EXPECT_EQ (currentPresetFile(), preset);
}

TEST_F (VLEditorFileActionsTest, ANewPresetReplacesTheLoadedOneAndTheKeyboardSwitchReachesTheMainView)
{
    auto& editor = openEditor();
    const auto preset = write ("Loaded.vlpreset", presetText);
    processor->fileManager.openFile (juce::URL (preset), true, false, VLLoadingProgress::originUser);
    ASSERT_EQ (currentPresetFile(), preset);

    editor.createNewPreset();
    EXPECT_EQ (processor->fileManager.presetName.toString(), "Untitled Preset");
    // Checks only that no file is behind the current preset, since a new one has not been saved
    // yet.
    EXPECT_FALSE (currentPresetFile().existsAsFile());

    // Both values are set in turn, so the check cannot pass on the keyboard's default alone.
    for (const bool respond : { false, true })
    {
        editor.setKeyboardRespondsToComputerKeys (respond);
        EXPECT_EQ (editor.getMainView().getKeyboard().respondToComputerKeyboard, respond);
    }
}
