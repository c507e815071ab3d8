/*
 * Builds the main menu on a test screen, reads it back as rows of texts, IDs, ticks and shortcuts,
 * then picks items by their text and checks what changed in the processor, the modal dialogs or
 * the recorded editor calls. The menu shows new state once it has been rebuilt, so tests either
 * call rebuildMainMenu or rely on a change that makes the screen rebuild. IDs follow building
 * order, which means that added recent files or favourites shift the later numbers. File dialogs
 * are answered in advance through chooser, and loads and button clicks need messages pumped before
 * their result is checked.
 */
#include "VLMainMenuTestSupport.h"

#include "ui/store/account/VLLoginModal.h"
#include "ui/store/account/VLMyAccountModal.h"
#include "support/VLFakeFileBrowser.h"
#include "support/VLLogCapture.h"
#include "ui/browser/preferences/VLPreferencesModal.h"
#include "ui/browser/settings/VLPerInstrumentUserSettingsModal.h"
#include "ui/shell/dialogs/VLAboutBoxModal.h"
#include "ui/shell/dialogs/VLConsoleLogModal.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "ui/shell/dialogs/VLValidatePresetModal.h"

using namespace vltest::ui;

namespace
{
// A Scala scale: comment lines start with an exclamation mark, then come the description, the note
// count and that many pitches. The five steps are 240 cents apart and end on the octave 2/1, so
// the count of 5 must match the lines after it.
const char* const scaleText = "! five.scl\nFive\n 5\n!\n 240.0\n 480.0\n 720.0\n 960.0\n 2/1\n";
// A Scala keyboard mapping: 12 keys per repeat, retuning notes 0 to 127, first entry on note 60,
// note 69 at 440 Hz, octave at degree 12. Twelve entries follow, where x leaves a key unmapped, so
// the leading 12 and the number of entries must stay equal.
const char* const mappingText = "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n";

// Counts the log lines with this prefix, case-sensitively. Counting, rather than looking for one,
// lets a test tell a single import from a repeated one.
int countStartingWith (const juce::StringArray& messages, const juce::String& start)
{
    int count = 0;

    for (const auto& message : messages)
        count += message.startsWith (start) ? 1 : 0;

    return count;
}
} // namespace

// Pins the exact numbering, because a picked ID is what leads back to an action. Without recent
// files, Clear Menu takes 1, the two MIDI globals 2 and 3, the developer tools 4 to 18, and the
// main level runs from 19 to 33. Submenu headers and separators use up no number.
TEST_F (VLMainMenuTest, ItemsAreNumberedAcrossTheSubmenusInBuildingOrder)
{
    makeScreenWithPanel();

    struct Case
    {
        const char* name;
        int recentFiles;
        // One ID from each numbered stretch: the end of the recent list, the first MIDI global,
        // the first main-level item and the first item after the tuning submenu. Two recent files
        // push all four up by two, for instance Load... from 19 to 21.
        int clearMenuId, globalVolumeId, loadId, preferencesId;
    };

    // Load Recent, Favorites (no IDs without favourites), MIDI Learn (two globals), the
    // fifteen developer tools, then the main level with the tuning items inside it.
    const Case cases[] = {
        { "no recent files", 0, 1, 2, 19, 32 },
        { "two recent files", 2, 3, 4, 21, 34 },
    };

    for (const auto& c : cases)
    {
        // Starts each case from an empty list, so the count in the table is the whole count and
        // not an addition to the previous case.
        processor.fileManager.recentFiles.clear();

        for (int i = 0; i < c.recentFiles; ++i)
            processor.fileManager.recentFiles.addFile ("Recent " + juce::String (i), juce::URL (temp.getChildFile ("r" + juce::String (i))), {});

        screen->rebuildMainMenu();

        EXPECT_EQ (idOf (menu(), "Clear Menu"), c.clearMenuId) << c.name;
        EXPECT_EQ (idOf (menu(), "Global Volume"), c.globalVolumeId) << c.name;
        EXPECT_EQ (idOf (menu(), "Load..."), c.loadId) << c.name;
        EXPECT_EQ (idOf (menu(), "Preferences..."), c.preferencesId) << c.name;
    }

    // The recent list is newest first, and the separator comes before "Clear Menu" even when empty.
    EXPECT_EQ (textsOf (subMenuOf (menu(), "Load Recent")), juce::StringArray ({ "Recent 1", "Recent 0", "---", "Clear Menu" }));
    processor.fileManager.recentFiles.clear();     // tells the screen, which rebuilds
    EXPECT_EQ (textsOf (subMenuOf (menu(), "Load Recent")), juce::StringArray ({ "---", "Clear Menu" }));

    // Fields left out of a row take MenuRow's defaults, so the short rows stand for enabled, plain
    // items without a shortcut. Submenu headers and separators are listed with ID 0. The jump from
    // 25 to 32 is the tuning submenu, whose six items take 26 to 31.
    const MenuRow expected[] = {
        { 19, "Load..." }, { 20, "Open .vlbundle Folder..." }, { 0, "Load Recent", true, false, true },
        { 0, "Favorites", true, false, true }, { 21, "Reload", true, false, false, false, "F5" }, { 22, "Browse Presets..." },
        { 23, "Show Samples Folder..." }, { 0, "", true, false, false, true }, { 24, "Login..." },
        { 0, "", true, false, false, true }, { 0, "MIDI Learn", true, false, true }, { 25, "MIDI Input Settings..." },
        { 0, "Tuning Settings", true, false, true }, { 32, "Preferences..." }, { 33, "About..." },
        { 0, "", true, false, false, true }, { 0, "Developer Tools", true, false, true },
    };

    const auto rows = rowsOf (menu());
    // Must be fatal: the loop below indexes expected by the number of rows read, so a longer menu
    // would run past the end of the array.
    ASSERT_EQ (rows.size(), std::size (expected));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].id, expected[i].id) << i;
        EXPECT_EQ (rows[i].text, expected[i].text) << i;
        EXPECT_EQ (rows[i].isSubMenu, expected[i].isSubMenu) << i;
        EXPECT_EQ (rows[i].isSeparator, expected[i].isSeparator) << i;
        EXPECT_EQ (rows[i].shortcut, expected[i].shortcut) << i;
        EXPECT_TRUE (rows[i].enabled) << i;
    }

    EXPECT_EQ (textsOf (subMenuOf (menu(), "Tuning Settings")),
               juce::StringArray ({ "Revert to Default Tuning", "Remap A4 (Midi Note 69) to frequency...", "Load .kbm Keyboard Mapping...",
                                    "Load .scl Scale...", "Select samples based on scale tuning", "---", "Act as MTS-ESP Client" }));
    // The first and last tuning items are enough to fix the range: six items from 26 to 31, with
    // the separator between them taking no ID.
    EXPECT_EQ (idOf (menu(), "Revert to Default Tuning"), 26);
    EXPECT_EQ (idOf (menu(), "Act as MTS-ESP Client"), 31);
    EXPECT_EQ (textsOf (subMenuOf (menu(), "Developer Tools")),
               juce::StringArray ({ "Save Preset...", "Save as .vlbundle...", "Save as SFZ...", "Import EXS or SFZ File...", "---",
                                    "Preset Editor (beta)...", "Show Preset XML...", "Validate Preset...", "---", "Show Voice Count",
                                    "Show Bounding Boxes", "Disable Global Effects", "Disable Voice-Level Effects", "Save Screenshot...",
                                    "Save Screenshot without BG...", "Log Console...", "Random Notes Test..." }));
    // Fifteen tools from 4 to 18, although the list above has seventeen rows, since two of those
    // are separators. They are numbered before the main level even though their submenu stands
    // last in it.
    EXPECT_EQ (idOf (menu(), "Save Preset..."), 4);
    EXPECT_EQ (idOf (menu(), "Random Notes Test..."), 18);
    EXPECT_EQ (findItem (menu(), "Preset Editor (beta)...")->shortcutKeyDescription, "F12");
    EXPECT_EQ (findItem (menu(), "Show Preset XML...")->shortcutKeyDescription, "F11");
}

// Goes through three states of the Favorites submenu: no favourite at all, favourites that are all
// missing from disk, and a mix of present and missing ones. The difference between the first two
// matters, since the explanation depends on what is marked and not on what can be listed.
TEST_F (VLMainMenuTest, FavouritesAreSortedByNameAndOnlyThoseOnDiskAreOffered)
{
    makeScreenWithPanel();
    auto& database = processor.database;

    const auto addLibrary = [&] (const juce::String& name, const juce::File& folder)
    {
        // The insert returns the row's ID, which the toggle needs. A new row starts unmarked, so
        // one toggle makes it a favourite; calling this twice for the same library would unmark it
        // again.
        const auto id = database.insertOrUpdateSampleLibraryRow (name, juce::URL (folder), {}, {}, {}, {});
        database.toggleSampleLibraryFavorite (id);
    };
    const auto addPreset = [&] (const juce::String& name, const juce::File& file)
    {
        const auto id = database.addOrUpdatePreset (name, juce::URL (file), -1, {}, {});
        database.togglePresetFavorite (id);
    };

    // Without any favourite the submenu explains where they come from, with no IDs.
    const MenuRow explanation[] = { { 0, "There are no favorites yet. Press BROWSE,", false },
                                    { 0, "then go to the FILE BROWSER tab. From", false },
                                    { 0, "there you can mark some libraries as favorites.", false } };
    // Read before the first favourite is added, as the explanation disappears for good in this
    // test once the database holds one.
    auto rows = rowsOf (subMenuOf (menu(), "Favorites"));
    ASSERT_EQ (rows.size(), std::size (explanation));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].text, explanation[i].text);
        EXPECT_LE (rows[i].id, 0);     // JUCE's "no ID" for an item that cannot be picked
        EXPECT_FALSE (rows[i].enabled);
    }

    // One favourite library whose folder is gone: an empty submenu, no explanation.
    addLibrary ("Gone", temp.getChildFile ("Gone.vlbundle"));
    screen->rebuildMainMenu();
    EXPECT_TRUE (textsOf (subMenuOf (menu(), "Favorites")).isEmpty());

    const auto folderOf = [this] (const juce::String& name)
    {
        const auto folder = temp.getChildFile (name);
        folder.createDirectory();
        return folder;
    };
    const auto fileOf = [this] (const juce::String& name)
    {
        const auto file = temp.getChildFile (name);
        // The listing needs just an existing file, so this bare root element will do here. It is
        // replaced by a loadable preset before the item is picked.
        file.replaceWithText ("<Vellichordium/>");
        return file;
    };

    // Added out of order on purpose: beta goes in before Alpha and the libraries before the
    // preset, so neither insertion order nor grouping by kind would give the expected list.
    addLibrary ("beta", folderOf ("beta.vlbundle"));
    addLibrary ("Alpha", folderOf ("Alpha.vlbundle"));
    addPreset ("alpha preset", fileOf ("alpha preset.vlpreset"));
    addPreset ("Zed", temp.getChildFile ("Zed.vlpreset"));      // no file
    screen->rebuildMainMenu();

    // Compared with capitals first, libraries and presets together.
    EXPECT_EQ (textsOf (subMenuOf (menu(), "Favorites")), juce::StringArray ({ "Alpha", "alpha preset", "beta" }));

    juce::StringArray listed;

    // The file manager keeps its own list of what was offered, and it must agree with the menu in
    // content and order, including the missing entries being left out.
    for (const auto& entry : processor.fileManager.favoriteEntries)
        listed.add (entry.friendlyName);

    EXPECT_EQ (listed, juce::StringArray ({ "Alpha", "alpha preset", "beta" }));
    EXPECT_EQ (database.getFavoritePresets().size(), 2);       // the missing one stays a favourite
    // Clear Menu holds 1, the three listed favourites take 2 to 4, and so the first MIDI global
    // moves from 2 to 5. The two missing favourites use no numbers.
    EXPECT_EQ (idOf (menu(), "Alpha"), 2);
    EXPECT_EQ (idOf (menu(), "Global Volume"), 5);

    // Picking one opens it.
    const auto presetFile = temp.getChildFile ("alpha preset.vlpreset");
    presetFile.replaceWithText (presetWithPanel ({}));
    pick ("alpha preset");
    // Loading finishes later than the pick, so the current URL means nothing until the load has
    // settled.
    ASSERT_TRUE (waitForLoadToSettle());
    EXPECT_EQ (processor.fileManager.getCurrentPresetUrl(), juce::URL (presetFile));
}

// Splits the items into two groups: those that hand over to an operation of the editor, recorded
// by name in editorCalls, and those that open a modal dialog on this screen's modal manager.
TEST_F (VLMainMenuTest, EditorOperationsAndDialogsAreReachedFromTheirItems)
{
    makeScreenWithPanel();

    const std::pair<const char*, const char*> editorItems[] = {
        { "Load...", "openFileWithDialog" },
        { "Open .vlbundle Folder...", "openBundleFolder" },
        { "Browse Presets...", "showLibraryBrowser" },
        { "Save Preset...", "savePresetAs" },
        { "Save as .vlbundle...", "saveAsBundle" },
        { "Save as SFZ...", "saveAsSfz" },
        { "Preset Editor (beta)...", "showPresetEditor" },
        { "Show Preset XML...", "showPresetXml" },
    };

    for (const auto& [item, operation] : editorItems)
    {
        // Emptied before each pick so that the comparison with a one-element array proves that
        // exactly one operation ran, and that it was the right one.
        editorCalls.clear();
        pick (item);
        EXPECT_EQ (editorCalls, juce::StringArray (operation)) << item;
    }

    struct Dialog
    {
        const char* item;
        // Checks the concrete dialog type and, where the type alone is not enough, its contents:
        // the login must not be in its welcome flow, and the frequency box must start with the
        // current 440.0.
        std::function<bool (VLModal*)> isExpected;
        int width, height;
    };

    // The console and validation sizes are written as the 812 by 375 layout less a margin, giving
    // 792 by 355 and 772 by 335. The others are fixed sizes that fit into that layout.
    const Dialog dialogs[] = {
        { "Preferences...", [] (VLModal* m) { return dynamic_cast<VLPreferencesModal*> (m) != nullptr; }, 650, 260 },
        { "MIDI Input Settings...", [] (VLModal* m) { return dynamic_cast<VLPerInstrumentUserSettingsModal*> (m) != nullptr; }, 570, 278 },
        { "About...", [] (VLModal* m) { return dynamic_cast<VLAboutBoxModal*> (m) != nullptr; }, 300, 190 },
        { "Login...",
          [] (VLModal* m)
          {
              auto* login = dynamic_cast<VLLoginModal*> (m);
              return login != nullptr && ! login->isWelcomeFlow();
          },
          400, 180 },
        { "Log Console...", [] (VLModal* m) { return dynamic_cast<VLConsoleLogModal*> (m) != nullptr; }, 812 - 20, 375 - 20 },
        { "Validate Preset...", [] (VLModal* m) { return dynamic_cast<VLValidatePresetModal*> (m) != nullptr; }, 812 - 40, 375 - 40 },
        { "Remap A4 (Midi Note 69) to frequency...",
          [] (VLModal* m)
          {
              auto* box = dynamic_cast<VLSimpleTextboxModal*> (m);
              return box != nullptr && box->titleLabel.getText() == "Frequency for A 69" && box->textField.getText() == "440.0"
                     && box->textField.getTextToShowWhenEmpty() == "Frequency for A";
          },
          300, 110 },
    };

    for (const auto& d : dialogs)
    {
        // Every dialog stacks over the one already open.
        modalManager.dismissAll();
        // With one message already showing, a correct pick gives two modals with the new one at
        // the back of the list. A dialog that replaced the open one would leave one and fail the
        // size check.
        modalManager.showMessage ("underneath");
        pick (d.item);

        const auto shown = modalManager.getShownModals();
        ASSERT_EQ (shown.size(), 2u) << d.item;
        EXPECT_TRUE (d.isExpected (shown.back())) << d.item;
        EXPECT_EQ (shown.back()->getWidth(), d.width) << d.item;
        EXPECT_EQ (shown.back()->getHeight(), d.height) << d.item;
    }

    // A short editor gets the short login dialog.
    modalManager.dismissAll();
    // At a height of 170 the usual 180 of the login dialog no longer fits, and it comes out at
    // 150, which is the height less 20. This stays last because the changed layout would alter the
    // sizes expected above.
    layOutAt (812, 170);
    pick ("Login...");
    ASSERT_EQ (modalManager.getShownModals().size(), 1u);
    EXPECT_EQ (modalManager.getShownModals().front()->getHeight(), 150);
}

// Covers the items that act on the processor or its managers without a dialog in between, and
// checks the state they leave behind rather than the call itself.
TEST_F (VLMainMenuTest, ProcessorActionsReachTheProcessor)
{
    makeScreenWithPanel();

    EXPECT_FALSE (processor.isRandomNotesTestActive());
    // The item is a switch: the first pick starts the test and the second stops it. Ending in the
    // stopped state also keeps random notes out of the rest of this test.
    pick ("Random Notes Test...");
    EXPECT_TRUE (processor.isRandomNotesTestActive());
    pick ("Random Notes Test...");
    EXPECT_FALSE (processor.isRandomNotesTestActive());

    // Moved away from 440 first, since reverting a tuning that is already the default would pass
    // without doing anything.
    processor.tuningManager.setA69Frequency (432.0f);
    pick ("Revert to Default Tuning");
    EXPECT_FLOAT_EQ (processor.tuningManager.getA69Frequency(), 440.0f);
    EXPECT_FALSE (processor.tuningManager.isCustomTuningActive());

    // Reload opens the preset file again: written here, so there is one.
    const auto presetFile = temp.getChildFile ("Reloaded.vlpreset");
    presetFile.replaceWithText (presetWithPanel ("<labeled-knob label='Reloaded'/>"));
    processor.fileManager.openFile (juce::URL (presetFile), false, false, VLLoadingProgress::originUser);
    ASSERT_TRUE (waitForLoadToSettle());
    // The file changes while the loaded preset still says Reloaded. The new label can appear just
    // by reading the file again, so a reload from memory would fail here.
    presetFile.replaceWithText (presetWithPanel ("<labeled-knob label='Changed on disk'/>"));
    pick ("Reload");
    ASSERT_TRUE (waitForLoadToSettle());
    EXPECT_EQ (tab().getChild (0)["label"].toString(), "Changed on disk");

    // Has to exist before the pick, so that it receives the request to show the folder. The single
    // argument expected is the full path of the temporary folder.
    vltest::FakeFileBrowser browser;
    pick ("Show Samples Folder...");
    ASSERT_TRUE (browser.waitForStarts (1));
    EXPECT_EQ (browser.getStarts()[0], juce::StringArray (temp.getFolder().getFullPathName()));

    // Puts one entry in the list so that clearing has something to remove. The submenu is then
    // read without an explicit rebuild, which shows that clearing updates the menu by itself.
    processor.fileManager.recentFiles.addFile ("Recent", juce::URL (presetFile), {});
    pick ("Clear Menu");
    EXPECT_TRUE (processor.fileManager.recentFiles.getEntries().isEmpty());
    EXPECT_EQ (textsOf (subMenuOf (menu(), "Load Recent")), juce::StringArray ({ "---", "Clear Menu" }));
}

// Each tick is compared with the live flag it stands for, before and after a pick. The second pick
// proves that the item switches both ways and puts the flag back before the next case.
TEST_F (VLMainMenuTest, TicksFollowTheirFlagsAndTwoPicksRestoreThem)
{
    makeScreenWithPanel();

    struct Case
    {
        const char* item;
        // Reads the flag afresh at every call, so the same function serves before and after the
        // picks. The lambdas hold this, which is fine while the cases live inside the test body.
        std::function<bool()> flag;
    };

    const Case cases[] = {
        { "Show Voice Count", [this] { return screen->getVoiceCountOverlay().isVisible(); } },
        { "Show Bounding Boxes", [this] { return screen->getPerformanceView().isShowingBoundingBoxes(); } },
        { "Disable Global Effects", [this] { return processor.getDisableGlobalEffects(); } },
        { "Disable Voice-Level Effects", [this] { return processor.getDisableVoiceLevelEffects(); } },
        { "Select samples based on scale tuning", [this] { return processor.getSelectSamplesBasedOnAdjustedTuning(); } },
        { "Act as MTS-ESP Client", [this] { return processor.tuningManager.isMtsClientEnabled(); } },
    };

    for (const auto& c : cases)
    {
        // Takes the starting value as it is instead of assuming off, so the case still holds if a
        // default changes.
        const auto first = c.flag();
        EXPECT_EQ (findItem (menu(), c.item)->isTicked, first) << c.item;

        pick (c.item);
        EXPECT_EQ (c.flag(), ! first) << c.item;
        EXPECT_EQ (findItem (menu(), c.item)->isTicked, ! first) << c.item;

        pick (c.item);
        EXPECT_EQ (c.flag(), first) << c.item;
        EXPECT_EQ (findItem (menu(), c.item)->isTicked, first) << c.item;
    }
}

// An ID that matches no recorded action must fall through without an editor call, a dialog or a
// change to the random notes test.
TEST_F (VLMainMenuTest, DismissedMenusAndUnknownIdsDoNothing)
{
    makeScreenWithPanel();
    // With no recent files or favourites this is 18 and the highest ID in the menu is 33, so
    // adding 100 gives 118, beyond the end. JUCE reports 0 when a popup menu is dismissed without
    // a choice.
    const auto lastId = idOf (menu(), "Random Notes Test...");

    for (const auto id : { 0, -1, lastId + 100, 100000 })
        screen->handleMainMenuResult (id);

    // Kinds and codes the menu never records.
    screen->performMenuAction ({ 3, 0, {}, {} });
    screen->performMenuAction ({ VLMainMenuAction::command, -7, {}, {} });
    screen->performMenuAction ({ VLMainMenuAction::openFile, 0, {}, {} });

    EXPECT_TRUE (editorCalls.isEmpty());
    EXPECT_TRUE (modalManager.getShownModals().empty());
    EXPECT_FALSE (processor.isRandomNotesTestActive());
}

// The importer is chosen by the last extension, ignoring case: Strings.EXS goes to the EXS import,
// while Strings.sfz.bak counts as .bak and starts none. The log tells which import ran.
TEST_F (VLMainMenuTest, ImportOpensOnlyExsAndSfzFiles)
{
    makeScreenWithPanel();

    struct Case
    {
        const char* name;       // nullptr: the chooser is cancelled
        const char* importer;   // the log line of the import that ran, if one did
    };

    const Case cases[] = {
        { "Strings.EXS", "importExs(): " },
        { "Strings.sfz", "importSfz(): " },
        { "Strings.txt", nullptr },
        { "Strings.sfz.bak", nullptr },
        { nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        // None of the files exists, so an import that runs refuses it and logs why.
        chooser.answer.clear();

        if (c.name != nullptr)
            chooser.answerWith (temp.getChildFile (c.name));

        // Opened after the answer is set and before the pick, inside the loop, so each case sees
        // its own messages and not those of earlier imports.
        vltest::LogCapture log;
        pick ("Import EXS or SFZ File...");
        const auto messages = log.getNewMessages();

        // Both prefixes are checked in each case, so a file sent to the wrong importer, or to
        // both, fails. A null importer becomes an empty juce::String, which matches neither prefix
        // and expects 0 twice.
        EXPECT_EQ (countStartingWith (messages, "importExs(): "), juce::String (c.importer) == "importExs(): " ? 1 : 0) << c.name;
        EXPECT_EQ (countStartingWith (messages, "importSfz(): "), juce::String (c.importer) == "importSfz(): " ? 1 : 0) << c.name;
    }

    // Requests pile up over the loop; the first one will do, as the title, patterns and flags do
    // not depend on the answer.
    const auto& request = chooser.requests.getReference (0);
    EXPECT_EQ (request.title, "Select an EXS or SFZ file to import...");
    EXPECT_EQ (request.filePatterns, "*.exs,*.sfz");
    EXPECT_EQ (request.parent, &parent);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::openMode, 0);
}

// Three outcomes are told apart: a good file is taken, a file with the right extension but bad
// content gives an error message, and a wrong extension or a cancelled chooser is passed over
// silently.
TEST_F (VLMainMenuTest, TuningFilesAreReadAndTheirErrorsShown)
{
    makeScreenWithPanel();

    const auto write = [this] (const juce::String& name, const juce::String& text)
    {
        const auto file = temp.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };

    const auto scale = write ("five.scl", scaleText);
    const auto mapping = write ("map.kbm", mappingText);
    // Announces three notes but lists one, so the extension is accepted and reading the content
    // fails.
    const auto brokenScale = write ("broken.scl", "! broken.scl\nBroken\n 3\n!\n 100.0\n");
    const auto brokenMapping = write ("broken.kbm", "not a mapping");
    // The content is the valid scale again. That it is not taken shows that the extension decides
    // before the file is read.
    const auto scaleNamedWrongly = write ("five.txt", scaleText);

    struct Case
    {
        const char* item;
        juce::File file;
        const char* messageStart;      // the error shown, if any
        // Which of the two URLs should point at the good file afterwards. Both are checked in
        // every case, so loading a scale must not set a mapping, nor the other way round.
        bool takesScale, takesMapping;
    };

    const Case cases[] = {
        { "Load .scl Scale...", scale, nullptr, true, false },
        { "Load .kbm Keyboard Mapping...", mapping, nullptr, false, true },
        { "Load .scl Scale...", brokenScale, "Scale error: ", false, false },
        { "Load .kbm Keyboard Mapping...", brokenMapping, "Keyboard Mapping error: ", false, false },
        { "Load .scl Scale...", scaleNamedWrongly, nullptr, false, false },
        { "Load .kbm Keyboard Mapping...", scale, nullptr, false, false },
        { "Load .scl Scale...", {}, nullptr, false, false },    // cancelled
    };

    for (const auto& c : cases)
    {
        // Forgets the scale or mapping of the case before. Otherwise five.scl, taken in the first
        // case, would still be reported when the broken scale is tried.
        processor.tuningManager.resetToDefaultTuning();
        modalManager.dismissAll();
        chooser.answer.clear();

        // A default-constructed File marks the cancelled case: the answer stays empty and the
        // chooser returns no file.
        if (c.file != juce::File())
            chooser.answerWith (c.file);

        pick (c.item);

        const auto context = juce::String (c.item) + " " + c.file.getFileName();
        EXPECT_EQ (processor.tuningManager.getSclUrl() == juce::URL (scale), c.takesScale) << context;
        EXPECT_EQ (processor.tuningManager.getKbmUrl() == juce::URL (mapping), c.takesMapping) << context;

        const auto shown = modalManager.getShownModals();

        if (c.messageStart == nullptr)
        {
            EXPECT_TRUE (shown.empty()) << context;
            continue;
        }

        ASSERT_EQ (shown.size(), 1u) << context;
        auto* message = dynamic_cast<VLSimpleMessageModal*> (shown.front());
        ASSERT_NE (message, nullptr) << context;
        EXPECT_TRUE (message->messageLabel.getText().startsWith (c.messageStart)) << message->messageLabel.getText();
        // Longer than the prefix means that the reader's own reason follows it, without tying the
        // test to the wording of that reason.
        EXPECT_GT (message->messageLabel.getText().length(), juce::String (c.messageStart).length()) << context;
    }

    // These indexes depend on the order of the cases: the first asks for a scale and the second
    // for a mapping.
    EXPECT_EQ (chooser.requests.getReference (0).title, "Select a Scala (.scl) file...");
    EXPECT_EQ (chooser.requests.getReference (0).filePatterns, "*.scl");
    EXPECT_EQ (chooser.requests.getReference (1).title, "Select a Keyboard Mapping (.kbm) file...");
    EXPECT_EQ (chooser.requests.getReference (1).filePatterns, "*.kbm");
}

// The limits 50 and 1000 are themselves accepted, while 49.9 and 1001 are refused. The parser is
// checked by itself first, which needs no screen, and then the same rule through the dialog.
TEST_F (VLMainMenuTest, TheA4FrequencyIsTakenOnlyWithinTheTuningsRangeAndRefusedAloudOutsideIt)
{
    // No value means refused. Text that is not a number, the empty string and nan must end up
    // there too; nan needs care because it compares false with both limits.
    const std::pair<const char*, std::optional<float>> cases[] = {
        { "49", std::nullopt }, { "49.9", std::nullopt }, { "50", 50.0f }, { "432.5", 432.5f }, { "440", 440.0f },
        { "1000", 1000.0f }, { "1001", std::nullopt }, { "1400", std::nullopt }, { "12000", std::nullopt },
        { "nan", std::nullopt }, { "-440", std::nullopt }, { "", std::nullopt }, { "abc", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (VLMainViewScreen::parseA4Frequency (text), expected) << text;

    // Through the dialog: OK retunes, Cancel changes nothing, refused text says why.
    makeScreenWithPanel();
    // Opens the dialog anew, types the text, presses OK or Cancel and waits for the outcome. It
    // must return void for the fatal assertion inside, which leaves this lambda and not the whole
    // test.
    const auto answer = [this] (const juce::String& text, bool ok)
    {
        modalManager.dismissAll();
        pick ("Remap A4 (Midi Note 69) to frequency...");
        auto* box = dynamic_cast<VLSimpleTextboxModal*> (modalManager.getShownModals().back());
        ASSERT_NE (box, nullptr);
        box->textField.setText (text);
        (ok ? box->okButton : box->cancelButton).triggerClick();
        // triggerClick acts through the message queue, so the result comes later. The wait ends
        // when the dialog has closed with nothing after it, or when a message has taken its place.
        // Testing the size first keeps back() from being called on an empty list.
        vltest::pumpMessagesUntil ([this] { return modalManager.getShownModals().size() != 1
                                                   || dynamic_cast<VLSimpleTextboxModal*> (modalManager.getShownModals().back()) == nullptr; });
    };

    answer ("432", true);
    EXPECT_FLOAT_EQ (processor.tuningManager.getA69Frequency(), 432.0f);
    EXPECT_TRUE (modalManager.getShownModals().empty());
    // 466 is within the range, so the unchanged 432 is due to Cancel and not to a refusal.
    answer ("466", false);
    EXPECT_FLOAT_EQ (processor.tuningManager.getA69Frequency(), 432.0f);

    // The frequency stays at the 432 set earlier, which shows that refused text neither changes
    // the tuning nor puts it back to 440.
    for (const auto* refused : { "49.9", "1001", "12000", "nan" })
    {
        answer (refused, true);
        EXPECT_FLOAT_EQ (processor.tuningManager.getA69Frequency(), 432.0f) << refused;
        const auto shown = modalManager.getShownModals();
        ASSERT_EQ (shown.size(), 1u) << refused;
        auto* message = dynamic_cast<VLSimpleMessageModal*> (shown.front());
        ASSERT_NE (message, nullptr) << refused;
        EXPECT_EQ (message->messageLabel.getText(), "The frequency for A4 must be a number from 50 to 1000 Hz.") << refused;
    }
}

// Nobody is logged in to begin with, so the Login item is there before and after and proves
// nothing about a rebuild. The tick checked at the end does that.
TEST_F (VLMainMenuTest, LoggingOutRebuildsTheMenu)
{
    makeScreenWithPanel();
    // idOf gives 0 for an item that is not in the menu, so these two lines say that Login is
    // offered and My Account is not.
    EXPECT_NE (idOf (menu(), "Login..."), 0);
    EXPECT_EQ (idOf (menu(), "My Account..."), 0);

    // Built again: a flag changed meanwhile without telling anyone shows its tick.
    processor.setDisableGlobalEffects (true);
    processor.onlineManager.logout();
    EXPECT_NE (idOf (menu(), "Login..."), 0);
    EXPECT_TRUE (findItem (menu(), "Disable Global Effects")->isTicked);
}
