// The file browser: the tree over the sample-library folder, the search over the index,
// selection and the detail pane, load requests, the menu and the database's notifications.

#include "VLFileBrowserTestSupport.h"

#include "support/VLFakeFileBrowser.h"
#include "support/VLLogCapture.h"

#include <thread>

using namespace vltest;
using namespace vltest::ui;

namespace
{
using Kind = VLFileBrowserItemType;

// Each case makes its own host, since some need another size or another sample-library folder
// first. Most then open folders, search or select, and compare the tree as indented lines of text
// or the matching paths as lists. The tree is read from disk while searches go through the
// database's index, so a new library can be in one and not yet in the other. Layout, clicks and
// notifications are partly handled through messages, which is why settle() stands between an
// action and a check that depends on it.
class VLFileBrowserTest : public FileBrowserTest
{
protected:
    // A popup menu is a window of its own and could outlive a case that failed early. The pump
    // lets its dismissal finish before the inherited members go.
    ~VLFileBrowserTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (20);
    }

    /** The tree lays its rows out asynchronously after items open, close or change. */
    static void settle() { pumpMessagesFor (30); }

    /** The text box tells its listeners about Return through a posted message. */
    static void pressReturn (TestWindow& window)
    {
        window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        settle();
    }

    /** The centre of an item's own row, in the browser's coordinates (the tree fills its top left). */
    static juce::Point<float> rowCentre (VLFileBrowserTreeViewItem& item, float x = 60.0f)
    {
        // The position of an open item includes its sub-items, so the height is reduced to that of
        // its own row before the centre is taken.
        const auto row = item.getItemPosition (false).withHeight (item.getItemHeight());
        return { (float) row.getX() + x, (float) row.getCentreY() };
    }

    // Waits until the children are listed, so the next call can look for one of them. Null when no
    // item's path ends this way.
    VLFileBrowserTreeViewItem* open (VLFileBrowser& browser, const juce::String& pathEnd)
    {
        auto* item = find (browser.getRootItem(), pathEnd);

        if (item != nullptr)
        {
            item->setOpen (true);
            waitUntilFilledIn (*item);
        }

        return item;
    }

    // Opens the whole result and describes it, one line for each item and two blanks for each
    // level, so a case can compare the complete tree at once. The items stay open afterwards.
    static juce::StringArray searchFor (VLFileBrowser& browser, const juce::String& text)
    {
        browser.setSearchText (text, false);
        return describeOpened (browser.getRootItem());
    }

    // Keeps the given order, and the lists it is compared with must have the same one.
    juce::StringArray paths (std::initializer_list<const char*> relativePaths) const
    {
        juce::StringArray result;

        for (const auto* p : relativePaths)
            result.add (library (p).getFullPathName());

        return result;
    }

    // Gives both sides of a comparison the same type.
    static juce::StringArray asStrings (const juce::Array<juce::String>& list)
    {
        juce::StringArray result;

        for (const auto& s : list)
            result.add (s);

        return result;
    }
};
} // namespace

// One host goes through three searches in a row, so each also shows that nothing of the one before
// is left.
TEST_F (VLFileBrowserTest, ASearchShowsTheFoldersOnTheWayToAMatchingLibraryAndNothingElseOfThem)
{
    auto host = makeHost();
    auto& browser = host->browser;

    EXPECT_EQ (describeChildrenOf (browser.getRootItem()),
               juce::StringArray ({ "Ensembles", "Keys", "Specials", "Loose [Preset]" }));

    // "str" is part of "Strings" but not of "Ensembles" or "Bowed". Those two appear as the way to
    // the match, without Cellos, Brass or Winds beside it. Both presets show because the library's
    // own name matches.
    EXPECT_EQ (searchFor (browser, "str"),
               juce::StringArray ({ "Ensembles",
                                    "  Bowed",
                                    "    Strings [Sample Library]",
                                    "      Legato [Preset]",
                                    "      Pizzicato [Preset]" }));

    // The library is the match itself; the folders above it are kept in a list of their own,
    // innermost first.
    EXPECT_EQ (asStrings (browser.getMatchingItemPaths()), paths ({ "Ensembles/Bowed/Strings.vlbundle" }));
    EXPECT_EQ (asStrings (browser.getMatchingFolderPaths()), paths ({ "Ensembles/Bowed", "Ensembles" }));

    // A folder whose own name matches shows with every library in it; a library's presets
    // show only when its name or theirs matches.
    EXPECT_EQ (searchFor (browser, "KEY"),
               juce::StringArray ({ "Keys",
                                    "  Organ [Sample Library]",
                                    "  Piano [Sample Library]" }));

    // The search ends: the whole first level again.
    EXPECT_EQ (searchFor (browser, ""), juce::StringArray ({ "Ensembles", "  Bowed", "    Cellos [Sample Library]",
                                                             "      Sustain [Preset]", "    Strings [Sample Library]",
                                                             "      Legato [Preset]", "      Pizzicato [Preset]",
                                                             "  Brass", "    Horns [Sample Library]", "      Swell [Preset]",
                                                             "  Winds [Sample Library]", "    Flutes [Preset]",
                                                             "Keys", "  Organ [Sample Library]", "  Piano [Sample Library]",
                                                             "    Grand [Preset]",
                                                             "Specials", "  100% Pads_1 [Sample Library]", "    Warm [Preset]",
                                                             "  Bob's \"Best\" [Sample Library]", "    Bright [Preset]",
                                                             "Loose [Preset]" }));
    // Without a search both lists are empty, which doesn't mean that nothing was found.
    EXPECT_TRUE (browser.getMatchingItemPaths().isEmpty());
    EXPECT_TRUE (browser.getMatchingFolderPaths().isEmpty());
}

// Characters with a meaning in SQL or in its patterns must count as plain text.
TEST_F (VLFileBrowserTest, SearchTextsAreTakenLiterally)
{
    auto host = makeHost();
    auto& browser = host->browser;
    LogCapture log (100);

    // In the sample tree just "100% Pads_1" contains a percent sign and an underscore. Taken as
    // wildcards, either would match the other libraries as well.
    struct Case { const char* what; juce::String text; juce::StringArray libraries; };
    const Case cases[] =
    {
        { "a percent sign is no wildcard",    "%",                       paths ({ "Specials/100% Pads_1.vlbundle" }) },
        { "an underscore is no wildcard",     "_",                       paths ({ "Specials/100% Pads_1.vlbundle" }) },
        { "a double quote",                   "\"Best\"",                paths ({ "Specials/Bob's \"Best\".vlbundle" }) },
        { "a single quote",                   "Bob's",                   paths ({ "Specials/Bob's \"Best\".vlbundle" }) },
        { "quotes that would end a statement", "x' OR '1'='1",           {} },
        { "10 000 characters",                juce::String::repeatedString ("s", 10000), {} },
    };

    for (const auto& c : cases)
    {
        browser.setSearchText (c.text, false);
        EXPECT_EQ (asStrings (browser.getMatchingItemPaths()), c.libraries) << c.what;
    }

    // Two cases expect no result, and a failed statement would give none either. An empty log
    // tells the two apart.
    for (const auto& message : log.getNewMessages())
        ADD_FAILURE() << "logged: " << message;
}

// A search starts with Return and not with typing, and just when the text differs from the last
// one searched for.
TEST_F (VLFileBrowserTest, ReturnSearchesOnlyForANewTextAndAnEmptiedBoxEndsTheSearch)
{
    auto host = makeHost();
    auto& browser = host->browser;
    TestWindow window (*host);
    // Key presses go to the focused component, so the box must have the focus before anything is
    // typed.
    ASSERT_TRUE (window.focus (browser.searchBox));

    window.typeText ("str");
    EXPECT_EQ (browser.getSearchText(), "") << "typing alone does not search";
    pressReturn (window);
    EXPECT_EQ (browser.getSearchText(), "str");
    // "Ensembles" is the one first-level item on the way to a match.
    EXPECT_EQ (describeChildrenOf (browser.getRootItem()), juce::StringArray ("Ensembles"));

    // The same text again rebuilds nothing: the items shown stay the same objects.
    juce::WeakReference<VLFileBrowserTreeViewItem> shown (child (browser.getRootItem(), 0));
    pressReturn (window);
    EXPECT_NE (shown.get(), nullptr);

    open (browser, "Ensembles");
    open (browser, "Bowed");
    settle();
    saveScreenshot (*host, "file-browser", "browser-with-search");

    // Emptying the box changes just its text. The search ends with the Return that follows.
    browser.searchBox.selectAll();
    window.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
    pressReturn (window);
    EXPECT_EQ (browser.getSearchText(), "");
    // The weak reference clears itself when its item is deleted, so null here shows that the tree
    // was rebuilt; for the repeated text above it stayed set.
    EXPECT_EQ (shown.get(), nullptr);
    EXPECT_EQ (describeChildrenOf (browser.getRootItem()),
               juce::StringArray ({ "Ensembles", "Keys", "Specials", "Loose [Preset]" }));
}

// The rebuild makes new items. Which folders were open is carried over to them, the selection is
// not.
TEST_F (VLFileBrowserTest, ARefreshKeepsWhatWasOpenAndLosesTheSelection)
{
    auto host = makeHost();
    auto& browser = host->browser;
    open (browser, "Ensembles");
    open (browser, "Bowed");
    find (browser.getRootItem(), "Strings.vlbundle")->setSelected (true, true);

    // Made directly on disk, so the tree can't know of it until it is refreshed.
    library ("Ensembles/Bowed/Violas.vlbundle").createDirectory();
    browser.refreshTree (browser.getRootItem());

    // Found without opening anything again, so both Ensembles and Bowed were reopened and filled
    // by the refresh.
    auto* violas = find (browser.getRootItem(), "Violas.vlbundle");
    ASSERT_NE (violas, nullptr) << "the open folders were rebuilt from disk";
    EXPECT_TRUE (violas->getParentItem()->isOpen());
    EXPECT_EQ (browser.treeView.getNumSelectedItems(), 0);
}

// Selects two libraries and takes them away one by one, to see which one the pane shows at each
// step.
TEST_F (VLFileBrowserTest, ThePaneFollowsTheSelectedLibrariesAndHidesWhenNoneIsLeft)
{
    auto host = makeHost();
    auto& browser = host->browser;
    open (browser, "Ensembles");
    open (browser, "Bowed");
    auto* strings = find (browser.getRootItem(), "Strings.vlbundle");
    auto* cellos = find (browser.getRootItem(), "Cellos.vlbundle");
    ASSERT_TRUE (strings != nullptr && cellos != nullptr);

    EXPECT_FALSE (browser.detail.isVisible());

    strings->setSelected (true, true);
    // The second argument is false, so Strings stays selected and there is a library to fall back
    // on later.
    cellos->setSelected (true, false);
    EXPECT_EQ (browser.getSelectedLibraryPath(), cellos->path) << "the newly selected library shows";
    EXPECT_TRUE (browser.detail.isVisible());
    // The host is 640 by 360: the pane takes the right half, from x 320, and the tree keeps the
    // left.
    EXPECT_EQ (browser.detail.getBounds(), juce::Rectangle<int> (320, 0, 320, 360));
    EXPECT_EQ (browser.treeView.getWidth(), 320);

    cellos->setSelected (false, false);
    // Strings is the one library left in the selection, so the pane returns to it instead of
    // closing.
    EXPECT_EQ (browser.getSelectedLibraryPath(), strings->path);
    EXPECT_EQ (browser.detail.getPath(), strings->path);
    EXPECT_EQ (browser.detail.nameLabel.getText(), "Strings");
    EXPECT_TRUE (browser.detail.isVisible());

    // A folder joining or leaving the selection leaves the pane alone.
    find (browser.getRootItem(), "Ensembles/Brass")->setSelected (true, false);
    EXPECT_EQ (browser.getSelectedLibraryPath(), strings->path);

    strings->setSelected (false, false);
    // The folder Brass is still selected, but a selection without a library leaves the pane
    // nothing to show.
    EXPECT_EQ (browser.getSelectedLibraryPath(), "");
    EXPECT_FALSE (browser.detail.isVisible());
    EXPECT_EQ (browser.treeView.getWidth(), 640) << "the tree takes the full width again";
}

// Runs on both sides of the height at which the pane's layout changes, with and without a cover.
TEST_F (VLFileBrowserTest, PicturesWithoutAndWithThePane)
{
    struct Case { const char* name; int height; const char* selected; };
    // At a height of 200 the path label is left out and at 201 it is there, so the two values pin
    // the limit exactly.
    const Case cases[] =
    {
        { "browser-no-selection", 360, nullptr },
        { "browser-pane-200-with-cover", 200, "Keys/Piano.vlbundle" },
        { "browser-pane-201-with-cover", 201, "Keys/Piano.vlbundle" },
        { "browser-pane-200-without-cover", 200, "Ensembles/Winds.vlbundle" },
        { "browser-pane-201-without-cover", 201, "Ensembles/Winds.vlbundle" },
    };

    for (const auto& c : cases)
    {
        auto host = makeHost (640, c.height);
        auto& browser = host->browser;
        open (browser, "Ensembles");
        open (browser, "Keys");

        if (c.selected != nullptr)
            find (browser.getRootItem(), c.selected)->setSelected (true, true);

        // A component counts as showing when it is in a visible window, which the label check
        // below depends on.
        TestWindow window (*host);
        settle();
        saveScreenshot (*host, "file-browser", c.name);

        EXPECT_EQ (browser.detail.isVisible(), c.selected != nullptr) << c.name;
        // Both conditions are needed: a label can be visible and still have been given no room.
        EXPECT_EQ (browser.detail.pathLabel.isShowing() && ! browser.detail.pathLabel.getBounds().isEmpty(),
                   c.selected != nullptr && c.height > 200) << c.name;
        // With a height of 360 and no pane the box is at (30, 332) and 580 wide. With the pane and
        // a height of 200 it is at (30, 172) and 260 wide, as the tree side is then 320 wide.
        EXPECT_EQ (browser.searchBox.getBounds(), juce::Rectangle<int> (30, c.height - 28, (c.selected != nullptr ? 320 : 640) - 60, 26))
            << c.name;
    }
}

// Three ways to ask for a load, on a library row, in the pane and on a preset row, must hand over
// the same path and record that the tree item holds.
TEST_F (VLFileBrowserTest, LoadRequestsReachTheListenerWithExactlyThePathAndRecord)
{
    auto host = makeHost();
    auto& browser = host->browser;
    open (browser, "Keys");
    auto* piano = find (browser.getRootItem(), "Piano.vlbundle");
    auto* loose = find (browser.getRootItem(), "Loose.vlpreset");
    ASSERT_TRUE (piano != nullptr && loose != nullptr);
    // Copied out before the clicks, so that the comparison doesn't depend on the items themselves
    // staying alive.
    const auto pianoPath = piano->path;
    const auto pianoRow = piano->libraryRecord;
    const auto loosePath = loose->path;
    const auto looseId = loose->presetRecord.presetId;
    EXPECT_EQ (pianoRow.coverArtUrl, juce::URL (library ("Keys/Piano.vlbundle/cover.png")));

    TestWindow window (*host);
    settle();

    // A double click on a library row, the pane's LOAD, and a double click on a preset.
    piano->setSelected (true, true);
    // The pane is already open and covers the right half; the click falls near the left edge of
    // the row, which is still free.
    window.doubleClick (rowCentre (*find (browser.getRootItem(), "Piano.vlbundle")));
    settle();
    window.clickOn (browser.detail.loadButton);
    settle();
    window.doubleClick (rowCentre (*find (browser.getRootItem(), "Loose.vlpreset")));
    settle();

    const auto expectedLibrary = "library: " + pianoPath + " #" + juce::String (pianoRow.sampleLibraryId);
    // The exact list also shows that a double click sends one request and not two, and that
    // selecting a library sends none.
    EXPECT_EQ (host->listener.calls,
               lines ({ expectedLibrary, expectedLibrary, "preset: " + loosePath + " #" + juce::String (looseId) }));

    // The call texts hold just the path and the id, so the other fields of the record are compared
    // here.
    for (const auto& passed : host->listener.libraries)
    {
        EXPECT_EQ (passed.sampleLibraryId, pianoRow.sampleLibraryId);
        EXPECT_EQ (passed.name, pianoRow.name);
        EXPECT_EQ (passed.fileUrl, pianoRow.fileUrl);
        EXPECT_EQ (passed.coverArtUrl, pianoRow.coverArtUrl);
    }
}

// The returned record must hold the new state, and the library's is also read back from the
// database.
TEST_F (VLFileBrowserTest, FavouritesAreFlippedInTheDatabase)
{
    auto host = makeHost();
    auto& browser = host->browser;
    open (browser, "Keys");
    auto* piano = find (browser.getRootItem(), "Piano.vlbundle");
    auto* loose = find (browser.getRootItem(), "Loose.vlpreset");

    EXPECT_TRUE (browser.toggleSampleLibraryFavorite (piano->databaseId).isFavorite);
    EXPECT_TRUE (processor.database.getSampleLibrary (piano->databaseId).isFavorite);
    EXPECT_TRUE (browser.togglePresetFavorite (loose->databaseId).isFavorite);
    // The second flip takes the mark away again.
    EXPECT_FALSE (browser.togglePresetFavorite (loose->databaseId).isFavorite);
    // No row has this id. The answer is a record with the id -1, so callers can tell that nothing
    // was flipped.
    EXPECT_EQ (browser.toggleSampleLibraryFavorite (987654).sampleLibraryId, -1);
}

// The tree reads the disk and the search reads the index, so after a new library appears the two
// catch up at different times.
TEST_F (VLFileBrowserTest, RescanRefreshesAtOnceAndNewLibrariesAreFoundOnceTheRebuildHasFinished)
{
    auto host = makeHost();
    auto& browser = host->browser;
    TestWindow window (*host);
    open (browser, "Keys");

    // The menu opens at its button with the two entries.
    window.clickOn (browser.menuButton);
    // The menu opens in a window of its own, which has to be waited for and is not part of the
    // host's picture.
    auto* menuWindow = waitForMenuWindow (*host);
    ASSERT_NE (menuWindow, nullptr);
    saveScreenshot (pictureWithMenu (*host, *menuWindow), "file-browser", "browser-menu");
    juce::PopupMenu::dismissAllActiveMenus();
    settle();

    juce::StringArray captions;
    // The entries are checked on a menu made here, so the open one need not be read. The ids are
    // the values handleMenuResult() receives.
    const auto menu = VLFileBrowser::createMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        captions.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (captions, juce::StringArray ({ "1 Rescan Samples Folder", "2 Show Samples Folder..." }));

    touch (library ("Keys/Celesta.vlbundle/Bells.vlpreset"));
    browser.setSearchText ("celesta", false);
    // The library is on disk already, but the index was built before it was made.
    EXPECT_TRUE (browser.getMatchingItemPaths().isEmpty()) << "not indexed yet";
    browser.setSearchText ({}, false);
    open (browser, "Keys");

    // The check inside runs right after the request, before the wait for the new index. The search
    // after it needs that wait to be over.
    rescanAndWait ([&]
    {
        browser.handleMenuResult (VLFileBrowser::rescanMenuItem);
        EXPECT_NE (find (browser.getRootItem(), "Keys/Celesta.vlbundle"), nullptr) << "the tree follows the disk at once";
    });

    browser.setSearchText ("celesta", false);
    EXPECT_EQ (asStrings (browser.getMatchingItemPaths()), paths ({ "Keys/Celesta.vlbundle" }));
}

// The fake records what would be started, so the case can compare the folder without a real window
// opening.
TEST_F (VLFileBrowserTest, ShowSamplesFolderOpensTheSampleLibraryFolder)
{
    auto host = makeHost();
    FakeFileBrowser fileBrowser;

    host->browser.handleMenuResult (VLFileBrowser::showFolderMenuItem);
    // A popup menu gives 0 when it is closed without a choice, and nothing may be opened then.
    host->browser.handleMenuResult (0);

    ASSERT_TRUE (fileBrowser.waitForStarts (1));
    // One start has arrived; the extra time would let a second, wrong one show up before they are
    // counted.
    pumpMessagesFor (50);
    const auto starts = fileBrowser.getStarts();
    ASSERT_EQ (starts.size(), 1);
    EXPECT_EQ (starts[0], juce::StringArray (libraryRoot.getFullPathName()));
}

// Asks twice, as the answer "no" must leave the index alone and "yes" must build a new one.
TEST_F (VLFileBrowserTest, AClearedDatabaseAsksWhetherToRescanAndYesRescans)
{
    auto host = makeHost();
    auto& browser = host->browser;
    TestWindow window (*host);

    browser.databaseCleared();
    auto questions = shownDialogs<VLYesNoModal> (host->manager);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0]->questionLabel.getText(), VLFileBrowser::databaseClearedQuestion);
    EXPECT_EQ (questions[0]->getBounds().getWidth(), 300);
    EXPECT_EQ (questions[0]->getBounds().getHeight(), 140);
    settle();
    saveScreenshot (*host, "file-browser", "database-cleared-question");

    // A rebuild brings a new generation of the index, so an unchanged number after "no" shows that
    // no new one has taken over.
    const auto generation = processor.database.getCurrentSearchIndex();
    ASSERT_TRUE (answerQuestion (host->manager, false));
    EXPECT_EQ (processor.database.getCurrentSearchIndex(), generation);

    rescanAndWait ([&]
    {
        browser.databaseCleared();
        ASSERT_TRUE (answerQuestion (host->manager, true));
    });
}

// The notification can arrive in the middle of an operation or on another thread. The rebuild must
// therefore wait for the message loop, since it deletes the items.
TEST_F (VLFileBrowserTest, ARemovedLibraryRebuildsTheTreeOnceLaterOnTheMessageThread)
{
    auto host = makeHost();
    auto& browser = host->browser;
    open (browser, "Keys");
    const auto pianoId = find (browser.getRootItem(), "Piano.vlbundle")->databaseId;
    const auto organId = find (browser.getRootItem(), "Organ.vllibrary")->databaseId;
    // Turns null when the rebuild deletes the item, which tells when it happened without touching
    // freed memory.
    juce::WeakReference<VLFileBrowserTreeViewItem> keys (find (browser.getRootItem(), "Keys"));

    // Removed inside a running operation: the items it may still use stay until it returns.
    ASSERT_TRUE (processor.database.removeSampleLibrary (pianoId));
    EXPECT_NE (keys.get(), nullptr);

    // Removed on another thread, while the database holds its lock there.
    std::thread remover ([&] { processor.database.removeSampleLibrary (organId); });
    // No messages are handled during the join. An item that is still there afterwards shows that
    // the removing thread didn't rebuild the tree itself.
    remover.join();
    EXPECT_NE (keys.get(), nullptr);

    // The first messages handled since the two removals; the rebuild takes place in here.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return keys.get() == nullptr; }));
    auto* piano = find (browser.getRootItem(), "Keys/Piano.vlbundle");
    ASSERT_NE (piano, nullptr) << "the rebuilt tree lists the library on disk again, with a new row";
    // The library was removed from the database but not from the disk, so listing it again gives
    // it a new row with another id.
    EXPECT_NE (piano->databaseId, pianoId);
}

// The folder is set before the host is made, so the browser meets the missing folder when it first
// fills its tree.
TEST_F (VLFileBrowserTest, AMissingSampleLibraryFolderGivesAnEmptyTree)
{
    processor.fileManager.sampleLibraryFolder = temp.getChildFile ("Not There");
    auto host = makeHost();
    auto& browser = host->browser;

    EXPECT_EQ (browser.getRootItem().getNumSubItems(), 0);
    // The database can still hold entries, yet a search must not bring up libraries from outside
    // the folder now set.
    browser.setSearchText ("str", false);
    EXPECT_EQ (browser.getRootItem().getNumSubItems(), 0);
    EXPECT_TRUE (browser.getMatchingItemPaths().isEmpty());
}
