// What the file browser changes on disk: renames, deletions, conversions between
// libraries and folders, and new folders. Each case checks the disk, the database file
// (through the sqlite3 program) and the search index on its own.

#include "VLFileBrowserTestSupport.h"

#include "foundation/files/VLTrash.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "support/VLCommandRunner.h"

using namespace vltest;
using namespace vltest::ui;

namespace
{
using Kind = VLFileBrowserItemType;

// Drives the browser through the calls its menus and buttons lead to, answers the modal dialog
// that comes up, then looks at the result from outside. The constructor builds the host and its
// window and opens three folders, so that the items the cases need are listed. The helpers look
// tree items up by path and read the database file through a separate program, which shows what
// was really written and not what the running database object remembers. A change on disk can
// rebuild the tree, so a case takes ids before the operation and looks items up again after it.
class VLFileBrowserItemOperationsTest : public FileBrowserTest
{
protected:
    // The window takes the host by reference and comes second. Parents are opened before their
    // children: "Ensembles/Bowed" can be found once "Ensembles" has filled in its sub-items.
    VLFileBrowserItemOperationsTest()
    {
        host = makeHost();
        window = std::make_unique<TestWindow> (*host);
        open ("Ensembles");
        open ("Ensembles/Bowed");
        open ("Keys");
    }

    // The order matters. Dialogs are dismissed while their manager still lives, and the window
    // goes before the host it shows. The last pump lets messages already posted run while the
    // inherited processor still exists.
    ~VLFileBrowserItemOperationsTest() override
    {
        host->manager.dismissAll();
        window.reset();
        host.reset();
        pumpMessagesFor (20);
    }

    VLFileBrowser& browser()    { return host->browser; }
    VLModalManager& manager()   { return host->manager; }

    // The slash in front ties the match to the start of a name, so "Keys" becomes "/Keys" and
    // cannot match the end of a longer folder name. The result is null when the tree has no such
    // item, which some cases check for.
    VLFileBrowserTreeViewItem* item (const juce::String& relativePath)
    {
        return find (browser().getRootItem(), "/" + relativePath);
    }

    // Returns once the item's children are listed, so a nested lookup may follow directly. An item
    // that isn't found gives null and opens nothing.
    VLFileBrowserTreeViewItem* open (const juce::String& relativePath)
    {
        auto* i = item (relativePath);

        if (i != nullptr)
        {
            i->setOpen (true);
            waitUntilFilledIn (*i);
        }

        return i;
    }

    /** Rows of the database file, one "a|b" line each, read by the sqlite3 program. */
    juce::StringArray sqlite (const juce::String& sql) const
    {
        // Error output is captured as well, so that a complaint from sqlite3 appears in the
        // failure text below.
        const auto outcome = runCommand ({ "/usr/bin/sqlite3", processor.database.getDatabaseFile().getFullPathName(), sql },
                                         CapturedStreams::outputAndError);
        EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
        // Without the trim the newline after the last row would count as one more, empty line. A
        // query without rows gives an empty array, which the isEmpty() checks rely on.
        return juce::StringArray::fromLines (outcome.output.trimEnd());
    }

    // Doubles single quotes, as SQL literals need: Bob's becomes 'Bob''s'.
    static juce::String quotedSql (const juce::String& text) { return "'" + text.replace ("'", "''") + "'"; }

    /** The names of the library rows at exactly this folder. */
    juce::StringArray libraryRowNames (const juce::File& folder) const
    {
        // The column holds the folder as URL text, so the comparison is with the same text form
        // and not with the plain path.
        return sqlite ("SELECT name FROM sample_libraries WHERE file_url = " + quotedSql (juce::URL (folder).toString (false)));
    }

    /** The kinds of the current generation's index entries at exactly this path. */
    juce::StringArray indexKinds (const juce::File& path) const
    {
        // The table can hold entries of more than one generation; the inner query picks the one
        // the settings name as current. In the cases below is_preset reads "1" for a library and
        // "0" for a plain folder.
        return sqlite ("SELECT is_preset FROM search_index WHERE path = " + quotedSql (path.getFullPathName())
                       + " AND search_index = (SELECT value FROM settings WHERE name = 'current_index')");
    }

    // A missing or unreadable info file gives a marker text, which keeps it apart from a file that
    // merely lacks the attribute and gives an empty string.
    juce::String infoAttribute (const juce::File& folder, const juce::String& attribute) const
    {
        const auto xml = juce::parseXML (folder.getChildFile ("VLLibraryInfo.xml"));
        return xml != nullptr ? xml->getStringAttribute (attribute) : juce::String ("<no info file>");
    }

    /** Answers the name dialog on top with the text; false when none is shown. */
    bool answerName (const juce::String& text, bool ok = true) { return answerTextBox (manager(), text, ok); }

    // Messages stay in this list until they are dismissed, so cases that count them dismiss them
    // between rounds.
    juce::StringArray messages() const  { return shownMessages (host->manager); }

    // Declared before the window, which refers to it: members are destroyed in reverse order, the
    // same order the destructor uses explicitly.
    std::unique_ptr<BrowserHost> host;
    std::unique_ptr<TestWindow> window;
};
} // namespace

// Takes a picture of each dialog. The dialogs pictured are dismissed unanswered, so one case
// leaves the disk as it was for the next.
TEST_F (VLFileBrowserItemOperationsTest, EachDialogOverTheBrowser)
{
    // The calls are stored as functions so that the item is looked up when its case runs, not when
    // the table is built.
    struct Case { const char* name; std::function<void()> show; };
    const Case cases[] =
    {
        { "rename-folder", [this] { browser().renameItem (item ("Ensembles/Bowed")); } },
        { "rename-library", [this] { browser().renameItem (item ("Keys/Piano.vlbundle")); } },
        { "delete-folder-question", [this] { browser().deleteItem (item ("Ensembles/Bowed")); } },
        { "delete-library-question", [this] { browser().deleteItem (item ("Keys/Piano.vlbundle")); } },
        { "new-folder", [this] { browser().newFolderButton.triggerClick(); pumpMessagesFor (30); } },
        { "loaded-library-refused", [this]
          {
              // What counts as loaded is decided by this URL. The refusal comes after the question
              // has been answered with yes, so the picture shows the message and not the question.
              processor.fileManager.libraryUrl = juce::URL (library ("Keys/Piano.vlbundle"));
              browser().deleteItem (item ("Keys/Piano.vlbundle"));
              answerQuestion (manager(), true);
          } },
    };

    for (const auto& c : cases)
    {
        c.show();
        pumpMessagesFor (30);
        // Without a dialog the picture would show the bare browser and still be saved.
        EXPECT_FALSE (manager().getShownModals().empty()) << c.name;
        saveScreenshot (*host, "file-browser-operations", c.name);
        manager().dismissAll();
        pumpMessagesFor (20);
    }
}

// For a folder the typed name is the whole new name: "Strings.old" becomes "Strings", not
// "Strings.old" with a new stem. The library inside keeps its database row, whose URL must follow
// the move.
TEST_F (VLFileBrowserItemOperationsTest, RenamingAFolderDropsItsExtensionAndMovesTheRowsBelowIt)
{
    const auto old = library ("Ensembles/Strings.old");
    touch (old.getChildFile ("Solo.vlbundle/Solo.vlpreset"));
    // The folder was made behind the tree's back, so the tree has to read the disk again before
    // the item can be opened.
    browser().refreshTree (browser().getRootItem());
    open ("Ensembles/Strings.old");
    // Taken before the rename, because afterwards the row is looked up by this id to see which URL
    // it holds now.
    const auto soloId = item ("Ensembles/Strings.old/Solo.vlbundle")->databaseId;

    browser().renameItem (item ("Ensembles/Strings.old"));
    // Fails here when no dialog came up; the checks below would mean nothing then.
    ASSERT_TRUE (answerName ("Strings"));

    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (library ("Ensembles/Strings/Solo.vlbundle/Solo.vlpreset").existsAsFile());
    // Comparing with a one-line array also rules out a second row for the same id.
    EXPECT_EQ (sqlite ("SELECT file_url FROM sample_libraries WHERE sample_library_id = " + juce::String (soloId)),
               juce::StringArray (juce::URL (library ("Ensembles/Strings/Solo.vlbundle")).toString (false)));
    EXPECT_NE (item ("Ensembles/Strings"), nullptr) << "the tree shows the new name";
    EXPECT_TRUE (messages().isEmpty());
}

// For a library the typed name replaces the stem and the extension stays: "Grand" gives
// "Grand.vlbundle". The row keeps its id while its name and URL change, and in the info file the
// name changes while the version stays.
TEST_F (VLFileBrowserItemOperationsTest, RenamingALibraryKeepsItsExtensionAndRewritesItsInfoFile)
{
    const auto pianoId = item ("Keys/Piano.vlbundle")->databaseId;

    browser().renameItem (item ("Keys/Piano.vlbundle"));
    ASSERT_TRUE (answerName ("Grand"));

    const auto grand = library ("Keys/Grand.vlbundle");
    EXPECT_FALSE (library ("Keys/Piano.vlbundle").exists());
    EXPECT_TRUE (grand.getChildFile ("cover.png").existsAsFile());
    EXPECT_EQ (infoAttribute (grand, "name"), "Grand");
    // The info file names the cover relative to the library, so the same value holds at the new
    // place.
    EXPECT_EQ (infoAttribute (grand, "coverArt"), "cover.png") << "the cover moved with the library";
    EXPECT_EQ (infoAttribute (grand, "version"), "1.0.0");
    // Joins both columns into one text, so a single comparison covers the name and the URL of the
    // same row.
    EXPECT_EQ (sqlite ("SELECT name || '|' || file_url FROM sample_libraries WHERE sample_library_id = " + juce::String (pianoId)),
               juce::StringArray ("Grand|" + juce::URL (grand).toString (false)));
}

// Once a library row carries a product id, the info file written by the rename takes its cover and
// version from the product's row and no longer from the library's old values.
TEST_F (VLFileBrowserItemOperationsTest, ARenamedStoreLibraryTakesTheProductsCoverAndVersion)
{
    const auto pianoId = item ("Keys/Piano.vlbundle")->databaseId;
    ASSERT_TRUE (processor.database.setSampleLibraryProductId (pianoId, "42"));
    // The product's picture lies inside the bundle, so it moves along and can be written as the
    // plain name "store.png".
    const auto productCover = writeCoverPng (library ("Keys/Piano.vlbundle/store.png"), juce::Colours::red);
    // Two versions are passed, 2.0.0 and 1.4.2. The info file must end up with the second one, so
    // the two differ here on purpose. The call returns the id of the product's row.
    ASSERT_EQ (processor.database.addOrUpdateProduct (42, "Piano", juce::URL (productCover), { 2, 0, 0 }, { 1, 4, 2 }, {}, {}, -1.0f,
                                                      {}, -1, 0, {}, {}, false, 0), 42);
    // Tree items keep the record they were listed with, so they are listed again now that the row
    // has a product id.
    browser().refreshTree (browser().getRootItem());

    browser().renameItem (item ("Keys/Piano.vlbundle"));
    ASSERT_TRUE (answerName ("Grand"));

    const auto grand = library ("Keys/Grand.vlbundle");
    EXPECT_EQ (infoAttribute (grand, "productId"), "42");
    EXPECT_EQ (infoAttribute (grand, "coverArt"), "store.png");
    EXPECT_EQ (infoAttribute (grand, "version"), "1.4.2");
}

// Each name goes through both ways in, renaming a library and making a folder. Both must answer
// with one message and leave the disk and the database unchanged.
TEST_F (VLFileBrowserItemOperationsTest, TypedNamesAreCheckedBeforeAnythingIsTouched)
{
    // Taken beside the library renamed, and where a new folder would go.
    library ("Ensembles/Taken.vlbundle").createDirectory();
    // Together with the bundle above, this makes "Taken" collide in both places: as
    // "Taken.vlbundle" beside Winds and as "Taken" in the library folder.
    library ("Taken").createDirectory();
    // Ordered by id, so that comparing with the later result doesn't depend on the order in which
    // sqlite3 happens to return rows.
    const auto before = sqlite ("SELECT sample_library_id, name, file_url FROM sample_libraries ORDER BY sample_library_id");

    struct Case { const char* what; juce::String name; };
    // The long name has 256 one-byte characters, one more than a file name may have. The names of
    // blanks and dots are ones that would name nothing, or the folder itself or its parent.
    const Case refused[] =
    {
        { "a climb out", "../x" },
        { "a slash", "a/b" },
        { "a backslash", "a\\b" },
        { "nothing", "" },
        { "blanks", "  " },
        { "a dot", "." },
        { "two dots", ".." },
        { "a control character", "a\tb" },
        { "more than 255 bytes", juce::String::repeatedString ("x", 256) },
        { "an existing name", "Taken" },
    };

    for (const auto& c : refused)
    {
        // The item is looked up in every round; it is still there under its old name because the
        // round before was refused.
        browser().renameItem (item ("Ensembles/Winds.vlbundle"));
        ASSERT_TRUE (answerName (c.name)) << c.what;
        EXPECT_EQ (messages().size(), 1) << c.what;
        // Clears the count, so the next check for exactly one message starts from zero.
        manager().dismissAll();

        // Deselects everything in the tree, which sends the new folder to the library folder
        // itself, where "Taken" exists.
        browser().getRootItem().setSelected (false, true);
        browser().newFolderButton.triggerClick();
        // triggerClick() posts the click instead of running it, so the dialog appears only once
        // messages have been handled.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! shownDialogs<VLSimpleTextboxModal> (manager()).empty(); }));
        ASSERT_TRUE (answerName (c.name)) << c.what;
        EXPECT_EQ (messages().size(), 1) << c.what;
        manager().dismissAll();
    }

    EXPECT_TRUE (library ("Ensembles/Winds.vlbundle/Flutes.vlpreset").existsAsFile());
    // Five entries directly in the library folder: Ensembles, Keys, Specials, Loose.vlpreset and
    // the "Taken" made above. A sixth would be a folder made from a refused name.
    EXPECT_EQ (libraryRoot.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
    EXPECT_EQ (sqlite ("SELECT sample_library_id, name, file_url FROM sample_libraries ORDER BY sample_library_id"), before);

    // Names beyond ASCII are fine, on disk and in the database.
    const juce::String flugel (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel \xe2\x98\x83"));
    browser().renameItem (item ("Ensembles/Winds.vlbundle"));
    ASSERT_TRUE (answerName (flugel));
    const auto renamed = library ("Ensembles").getChildFile (flugel + ".vlbundle");
    EXPECT_TRUE (renamed.isDirectory());
    // The row's name is the typed text, without the extension that the folder on disk carries.
    EXPECT_EQ (libraryRowNames (renamed), juce::StringArray (flugel));
    EXPECT_TRUE (messages().isEmpty());
}

// Goes there and back on the same bundle. After each step the old path must be gone from the disk,
// the rows and the current index, and the new path must be present with its own kind.
TEST_F (VLFileBrowserItemOperationsTest, ALibraryBecomesAFolderAndBackWithRowsAndIndexInStep)
{
    const auto bundle = library ("Keys/Piano.vlbundle");
    const auto folder = library ("Keys/Piano");
    // The starting state has to hold, or an index that was empty from the beginning would pass the
    // later checks for missing entries.
    ASSERT_EQ (indexKinds (bundle), juce::StringArray ("1"));

    browser().convertSampleLibraryToFolder (item ("Keys/Piano.vlbundle"));
    EXPECT_FALSE (bundle.exists());
    EXPECT_TRUE (folder.isDirectory());
    // The info file and the library row are what make a library, so both are gone once it is a
    // folder.
    EXPECT_FALSE (folder.getChildFile ("VLLibraryInfo.xml").exists());
    EXPECT_TRUE (libraryRowNames (bundle).isEmpty());
    EXPECT_TRUE (libraryRowNames (folder).isEmpty());
    EXPECT_TRUE (indexKinds (bundle).isEmpty());
    EXPECT_EQ (indexKinds (folder), juce::StringArray ("0"));

    pumpMessagesFor (30);  // the removal's rebuild of the tree
    // Looked up again, since the rebuild has replaced the items and an earlier pointer would no
    // longer be valid.
    auto* asFolder = item ("Keys/Piano");
    ASSERT_NE (asFolder, nullptr);
    EXPECT_EQ (asFolder->type, Kind::Folder);

    browser().convertFolderToSampleLibrary (asFolder);
    EXPECT_FALSE (folder.exists());
    // The first conversion removed the info file, so this one has been written anew, with the
    // folder's name as the library's name.
    EXPECT_EQ (infoAttribute (bundle, "version"), "1.0.0");
    EXPECT_EQ (infoAttribute (bundle, "name"), "Piano");
    EXPECT_EQ (libraryRowNames (bundle), juce::StringArray ("Piano"));
    EXPECT_EQ (indexKinds (bundle), juce::StringArray ("1"));
    EXPECT_TRUE (indexKinds (folder).isEmpty());

    pumpMessagesFor (30);
    ASSERT_NE (item ("Keys/Piano.vlbundle"), nullptr);
    EXPECT_EQ (item ("Keys/Piano.vlbundle")->type, Kind::SampleLibrary);
    EXPECT_TRUE (messages().isEmpty());
}

// Converting Piano.vlbundle would need the name "Piano", and converting Brass would need
// "Brass.vlbundle". Both exist, though empty, and must be neither merged into nor replaced.
TEST_F (VLFileBrowserItemOperationsTest, AConversionWhoseTargetExistsIsRefused)
{
    // Made after the tree was filled, so the tree doesn't list it; the collision has to be found
    // on disk.
    library ("Keys/Piano").createDirectory();
    library ("Ensembles/Brass.vlbundle").createDirectory();

    browser().convertSampleLibraryToFolder (item ("Keys/Piano.vlbundle"));
    browser().convertFolderToSampleLibrary (item ("Ensembles/Brass"));

    // One message for each refusal; neither has been dismissed, so both are still shown.
    EXPECT_EQ (messages().size(), 2);
    // Converting a library removes its info file, so finding it here shows that the refusal came
    // before the first change.
    EXPECT_TRUE (library ("Keys/Piano.vlbundle/VLLibraryInfo.xml").existsAsFile());
    EXPECT_TRUE (library ("Ensembles/Brass/Horns.vlbundle").isDirectory());
    EXPECT_EQ (libraryRowNames (library ("Keys/Piano.vlbundle")), juce::StringArray ("Piano"));
}

TEST_F (VLFileBrowserItemOperationsTest, ANewFolderGoesIntoTheSelectedFolderOrBesideASelectedLoosePreset)
{
    // A null selection means nothing is selected. A null expectation means the new folder must not
    // appear in the places checked at the end of the loop.
    struct Case { const char* what; const char* selected; const char* expected; };
    const Case cases[] =
    {
        { "nothing selected: the library folder", nullptr, "New A" },
        { "a selected folder", "Ensembles/Bowed", "Ensembles/Bowed/New B" },
        { "beside a loose preset", "Loose.vlpreset", "New C" },
        { "not inside a library", "Ensembles/Bowed/Strings.vlbundle/Legato.vlpreset", nullptr },
    };

    // Counts the rounds from A to D, so the names don't collide and match the ones written out in
    // the table.
    int letter = 0;

    for (const auto& c : cases)
    {
        // Opened again in each round, so that the items to select are listed whatever the round
        // before did to the tree.
        open ("Ensembles");
        open ("Ensembles/Bowed");
        open ("Ensembles/Bowed/Strings.vlbundle");
        // The selection decides where the folder goes, so nothing may be left over from the round
        // before.
        browser().treeView.clearSelectedItems();

        if (c.selected != nullptr)
            item (c.selected)->setSelected (true, true);

        const auto name = "New " + juce::String::charToString ((juce::juce_wchar) ('A' + letter++));
        browser().newFolderButton.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! shownDialogs<VLSimpleTextboxModal> (manager()).empty(); }));
        ASSERT_TRUE (answerName (name)) << c.what;

        if (c.expected != nullptr)
        {
            EXPECT_TRUE (library (c.expected).isDirectory()) << c.what;
            EXPECT_NE (item (c.expected), nullptr) << c.what << ": shown in the opened folder";
        }
        else
        {
            // Two places are checked: inside the library that holds the selected preset, and the
            // top of the library folder.
            EXPECT_FALSE (library ("Ensembles/Bowed/Strings.vlbundle/" + name).exists()) << c.what;
            EXPECT_FALSE (library (name).exists()) << c.what;
        }
    }

    EXPECT_TRUE (messages().isEmpty());
}

// Three attempts on the same library, with the first two leaving it in place for the next: refused
// because it is loaded, declined, and carried out.
TEST_F (VLFileBrowserItemOperationsTest, DeletingGoesToTheTrashAndRefusesTheLoadedLibraryAndAnythingOutside)
{
    const auto piano = library ("Keys/Piano.vlbundle");
    const auto pianoId = item ("Keys/Piano.vlbundle")->databaseId;

    // The loaded library stays.
    processor.fileManager.libraryUrl = juce::URL (piano);
    browser().deleteItem (item ("Keys/Piano.vlbundle"));
    ASSERT_TRUE (answerQuestion (manager(), true));
    // The question was answered with yes, so this refusal is a check made after the answer.
    EXPECT_EQ (messages(), juce::StringArray ("You can't delete the currently loaded library."));
    EXPECT_TRUE (piano.isDirectory());
    manager().dismissAll();

    // "No" keeps it too.
    processor.fileManager.libraryUrl = juce::URL();
    browser().deleteItem (item ("Keys/Piano.vlbundle"));
    ASSERT_TRUE (answerQuestion (manager(), false));
    EXPECT_TRUE (piano.isDirectory());

    // "Yes": the library lies in the trash, with its record of where it came from.
    item ("Keys/Piano.vlbundle")->setSelected (true, true);
    // The pane has to be open here, or finding it hidden after the deletion would prove nothing.
    ASSERT_TRUE (browser().detail.isVisible());
    browser().deleteItem (item ("Keys/Piano.vlbundle"));
    ASSERT_TRUE (answerQuestion (manager(), true));
    EXPECT_TRUE (messages().isEmpty());
    EXPECT_FALSE (piano.exists());
    const auto trash = getHomeTrashFolder();
    // The home trash keeps the deleted item under files/ and a .trashinfo record of the same name
    // under info/. Both are needed for a desktop to offer restoring it.
    EXPECT_TRUE (trash.getChildFile ("files/Piano.vlbundle/cover.png").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Piano.vlbundle.trashinfo").existsAsFile());
    EXPECT_TRUE (sqlite ("SELECT sample_library_id FROM sample_libraries WHERE sample_library_id = " + juce::String (pianoId)).isEmpty());
    // The pane closes within the deletion itself, before the messages that rebuild the tree have
    // been handled.
    EXPECT_FALSE (browser().detail.isVisible());
    EXPECT_EQ (browser().getSelectedLibraryPath(), "");

    pumpMessagesFor (30);
    EXPECT_EQ (item ("Keys/Piano.vlbundle"), nullptr);
    // The neighbour is still listed, so the rebuilt tree kept "Keys" open and lost just the
    // deleted library.
    EXPECT_NE (item ("Keys/Organ.vllibrary"), nullptr);
}

// Two kinds of mismatch. First, items whose path disagrees with their row, or that stand for the
// library folder or a place outside it, are refused. Second, a library with a foreign cover is
// deleted, but the cover stays.
TEST_F (VLFileBrowserItemOperationsTest, ADeletionIsConfinedToWhatTheTreeShowsInsideTheLibraryFolder)
{
    const auto outside = writeCoverPng (temp.getChildFile ("elsewhere/cover.png"), juce::Colours::blue);
    const auto winds = library ("Ensembles/Winds.vlbundle");
    const auto piano = library ("Keys/Piano.vlbundle");

    // A row pointing at another library than the tree's entry.
    ASSERT_TRUE (processor.database.setSampleLibraryFileUrl (item ("Keys/Piano.vlbundle")->databaseId, juce::URL (winds)));
    // Items for the library folder itself and for a folder outside it.
    VLFileBrowserTreeViewItem rootAsFolder (&browser(), &processor.database, libraryRoot.getFullPathName(), {}, {},
                                            Kind::Folder, 0, "Sample Libraries", {}, nullptr, nullptr);
    // Built by hand and not part of the tree, because the tree itself would not list a folder
    // outside the library folder.
    VLFileBrowserTreeViewItem outsideFolder (&browser(), &processor.database, outside.getParentDirectory().getFullPathName(),
                                             {}, {}, Kind::Folder, 0, "elsewhere", {}, nullptr, nullptr);

    // The tree item keeps the row it was listed with; the database now says otherwise.
    auto* pianoItem = item ("Keys/Piano.vlbundle");
    // Row and record now both name Winds while the item's path still says Piano. Neither of the
    // two may be deleted on such terms.
    pianoItem->libraryRecord.fileUrl = juce::URL (winds);

    for (auto* target : { pianoItem, &rootAsFolder, &outsideFolder })
    {
        browser().deleteItem (target);
        // Even these targets get the question first; the single message counted next is the
        // refusal that follows the yes.
        ASSERT_TRUE (answerQuestion (manager(), true));
        EXPECT_EQ (messages().size(), 1) << target->path;
        manager().dismissAll();
    }

    EXPECT_TRUE (piano.isDirectory());
    EXPECT_TRUE (winds.isDirectory());
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (libraryRoot.isDirectory());

    // A cover that lies outside the library deleted stays, in another library or up a "..".
    for (const auto& cover : { piano.getChildFile ("cover.png"), piano.getChildFile ("../../../elsewhere/cover.png") })
    {
        // Winds has been moved back by hand after the first round, so the tree must list it again
        // and give a fresh item to alter.
        browser().refreshTree (browser().getRootItem());
        open ("Ensembles");
        auto* windsItem = item ("Ensembles/Winds.vlbundle");
        ASSERT_NE (windsItem, nullptr);
        // The cover is changed in the item's record alone. From Piano.vlbundle the second path
        // climbs through Keys and the library folder to the folder above, then down into
        // "elsewhere".
        windsItem->libraryRecord.coverArtUrl = juce::URL (cover);

        browser().deleteItem (windsItem);
        ASSERT_TRUE (answerQuestion (manager(), true));
        // The odd cover doesn't stop the deletion; the library goes and the picture outside it
        // stays.
        EXPECT_FALSE (winds.exists());
        EXPECT_TRUE (cover.existsAsFile()) << cover.getFullPathName();
        EXPECT_TRUE (messages().isEmpty());

        // Back from the trash for the next round.
        ASSERT_TRUE (getHomeTrashFolder().getChildFile ("files/Winds.vlbundle").moveFileTo (winds));
        // The record goes as well, so that the name Winds.vlbundle is free again in the trash when
        // the second round looks for it there.
        getHomeTrashFolder().getChildFile ("info/Winds.vlbundle.trashinfo").deleteFile();
    }
}

// Renames a folder two levels above the library, so the new URL has to reach the preset's row
// through everything in between.
TEST_F (VLFileBrowserItemOperationsTest, AFavouritePresetInAMovedFolderStaysAFavourite)
{
    // Presets become tree items when their library is opened, and the id is read from the item.
    open ("Ensembles/Bowed/Strings.vlbundle");
    const auto legatoId = item ("Ensembles/Bowed/Strings.vlbundle/Legato.vlpreset")->databaseId;
    ASSERT_TRUE (processor.database.togglePresetFavorite (legatoId).isFavorite);

    browser().renameItem (item ("Ensembles"));
    ASSERT_TRUE (answerName ("Orchestra"));

    const auto moved = library ("Orchestra/Bowed/Strings.vlbundle/Legato.vlpreset");
    ASSERT_TRUE (moved.existsAsFile());
    const auto row = processor.database.getPresetByFileUrl (juce::URL (moved));
    // The same id shows that the old row was moved along, not replaced by a new one that would
    // have lost the mark.
    EXPECT_EQ (row.presetId, legatoId);
    EXPECT_TRUE (row.isFavorite);
}

// The question is about a folder, yet the rows to remove belong to libraries below it.
TEST_F (VLFileBrowserItemOperationsTest, DeletingAFolderRemovesTheRowsOfTheLibrariesThatWereInside)
{
    // Both ids are read first, as the items may be gone after the deletion.
    const auto stringsId = item ("Ensembles/Bowed/Strings.vlbundle")->databaseId;
    const auto windsId = item ("Ensembles/Winds.vlbundle")->databaseId;

    browser().deleteItem (item ("Ensembles/Bowed"));
    ASSERT_TRUE (answerQuestion (manager(), true));

    EXPECT_TRUE (messages().isEmpty());
    EXPECT_FALSE (library ("Ensembles/Bowed").exists());
    // The folder lies in the trash as one entry, with its libraries still inside.
    EXPECT_TRUE (getHomeTrashFolder().getChildFile ("files/Bowed/Strings.vlbundle").isDirectory());
    EXPECT_TRUE (sqlite ("SELECT sample_library_id FROM sample_libraries WHERE sample_library_id = " + juce::String (stringsId)).isEmpty());
    // Winds is in Ensembles but not in Bowed, so its row must survive the removal of its
    // neighbours.
    EXPECT_EQ (sqlite ("SELECT sample_library_id FROM sample_libraries WHERE sample_library_id = " + juce::String (windsId)), juce::StringArray (juce::String (windsId)));
}
