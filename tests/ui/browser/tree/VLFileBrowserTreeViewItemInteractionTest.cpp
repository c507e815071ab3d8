/*
 * Drives real file-tree items inside a live JUCE tree view and compares what comes out with what
 * was expected: painted pixels, calls recorded by the listener, rows in the database file and
 * files on disk. The tree tests first create files below the fixture's library folder, then build
 * the root item, then hand it to a host that opens it, so the disk's content at that moment
 * decides the first rows. Deeper items exist once their parent has been opened, so tests open
 * parents before looking up children. A drop rebuilds items from disk, so item pointers are looked
 * up again afterwards. The last test needs no tree and checks the move function on pairs of
 * temporary paths.
 */
#include "VLFileBrowserTreeTestSupport.h"

#include "ui/browser/tree/VLFileBrowserTreeViewItemComponent.h"
#include "ui/browser/tree/VLMoveWithoutReplacing.h"
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"
#include "support/VLFakeFileBrowser.h"
#include "support/VLLogCapture.h"

using namespace vltest;
using namespace vltest::ui;

namespace
{
using Kind = VLFileBrowserItemType;

/** A tree as the browser shows it: the root hidden and open, several rows selectable. */
struct TreeHost : public juce::Component,
                  public juce::DragAndDropContainer
{
    // The host keeps a plain pointer to the root item and does not own it, so the root has to be
    // declared before the host in a test and outlive it.
    explicit TreeHost (VLFileBrowserTreeViewItem& rootItem)
    {
        tree.setRootItemVisible (false);
        tree.setMultiSelectEnabled (true);
        tree.setRootItem (&rootItem);
        // With the root hidden there is no row to open it by, so it is opened here. This builds
        // the top-level items, which means files a test wants among the first rows must exist
        // before the host is made.
        rootItem.setOpen (true);
        addAndMakeVisible (tree);
        // Setting the size calls resized(), which gives the tree its bounds. Rows get their width
        // from that, and clicks and pictures need it.
        setSize (420, 320);
    }

    // JUCE tree views do not delete their root item, and the tree must not keep pointing at it. In
    // the tests the host is destroyed before the root, so both are still alive when they are
    // parted here.
    ~TreeHost() override { tree.setRootItem (nullptr); }

    void resized() override { tree.setBounds (getLocalBounds()); }

    /** The tree lays its rows out asynchronously after items open, close or change. */
    void settle() { pumpMessagesFor (30); }

    juce::TreeView tree;
};

class VLFileBrowserTreeViewItemInteractionTest : public FileBrowserTreeTest
{
protected:
    /** Opens an item and, for a library opened for the first time, waits for its presets. */
    static void openAndFillIn (VLFileBrowserTreeViewItem* item)
    {
        // A fatal gtest assertion returns from the function it stands in, so a null item is
        // reported and skipped here while the calling test carries on. Tests that use the item
        // afterwards assert on their own pointer where that matters.
        ASSERT_NE (item, nullptr);
        item->setOpen (true);
        // The presets of a newly opened library arrive while messages are being pumped, so
        // children looked up without this wait could still be missing. The wait fails the test
        // after 30000 ms.
        waitUntilFilledIn (*item);
    }

    // Runs after the test's own tree and window are gone, but before the look-and-feel below and
    // the base's listener and database are destroyed. A menu left open by a failed assertion is
    // closed here while these still exist, and the short pumping lets the closing messages arrive.
    ~VLFileBrowserTreeViewItemInteractionTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (20);
    }

    /** The visible row of the item whose path ends with the text. */
    static VLFileBrowserTreeViewItem* find (juce::TreeViewItem& item, const juce::String& pathEnd)
    {
        // The first match wins, a parent before its children and siblings in order.
        // "Piano.vlbundle" would fit an item in both "Source" and "Target", so tests with such
        // twins pass a longer ending like "Source/Piano.vlbundle".
        return findItemByPathEnd (item, pathEnd);
    }

    /** A point in the item's row, x from the row's left edge (after the indent). */
    static juce::Point<float> inRow (VLFileBrowserTreeViewItem& item, float x)
    {
        // For a row at x 24, y 40 and height 20, an x of 19 gives the point (43, 50): 19 pixels
        // into the row and halfway down it.
        const auto row = rowOf (item);
        return { (float) row.getX() + x, (float) row.getCentreY() };
    }

    /** The item's own row (its position spans its open children too). */
    static juce::Rectangle<int> rowOf (VLFileBrowserTreeViewItem& item)
    {
        // Passing false gives a position in the tree's content, not corrected for scrolling. It
        // can serve as a host coordinate because the tree fills the host from its top left corner
        // and the tests do not scroll it.
        return item.getItemPosition (false).withHeight (item.getItemHeight());
    }

    static juce::DragAndDropTarget::SourceDetails dragFrom (juce::Component& source, const juce::String& description)
    {
        // Imitates a drag without moving the mouse. The description is the word that target items
        // judge the drag by, and the position is left at the origin.
        return { description, &source, {} };
    }

    // Declared before the object that refers to it, because members are destroyed in reverse order
    // and the look-and-feel must outlive its use as the default.
    VLLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
};

// A menu entry reduced to values that can be compared and printed, so that a whole menu is checked
// in one comparison, including its order and length.
struct MenuLine
{
    // JUCE reports 0 when a menu closes without a choice, so real entries have other numbers.
    // Separators carry 0 here.
    int itemId;
    juce::String text;
    bool enabled;

    bool operator== (const MenuLine& other) const
    {
        return itemId == other.itemId && text == other.text && enabled == other.enabled;
    }
};

// gtest uses this to print the entries when two menus differ, for example: 2 "Delete Folder..."
// (disabled).
std::ostream& operator<< (std::ostream& out, const MenuLine& line)
{
    return out << line.itemId << " \"" << line.text << "\"" << (line.enabled ? "" : " (disabled)");
}

// Reads the entries of the menu itself without going into submenus. A separator has no text of its
// own, so it is written as "-" and its place in the order is still compared.
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;

    // The iterator starts before the first entry, so next() has to succeed before an item may be
    // read. An empty menu gives an empty list.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.itemID, item.isSeparator ? juce::String ("-") : item.text, item.isEnabled });
    }

    return lines;
}
} // namespace

// Reads the state of the rows back from a picture. One preset and one library are made favourites,
// another preset is selected but left unmarked, and a plain folder serves as the row without a
// star.
TEST_F (VLFileBrowserTreeViewItemInteractionTest, rowsShowStarsSuffixesAndTheSelection)
{
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    touch (library ("Keys.vlbundle/Sub/Upright.vlpreset"));
    touch (library ("Pads.vlbundle/Glass.vlpreset"));
    touch (library ("Orchestral/Strings.vlbundle/Legato.vlpreset"));
    makeFolder (library ("Drums"));
    touch (library ("Loose Pad.vlpreset"));

    auto root = makeRoot();
    TreeHost host (*root);
    TestWindow window (host);
    openAndFillIn (find (*root, "Orchestral"));
    openAndFillIn (find (*root, "Keys.vlbundle"));

    auto* grand = find (*root, "Grand.vlpreset");
    auto* pads = find (*root, "Pads.vlbundle");
    ASSERT_NE (grand, nullptr);
    ASSERT_NE (pads, nullptr);
    // The menu's result is handed over directly, so the favourite is toggled without a popup
    // having to open.
    grand->handleContextMenuResult (VLFileBrowserTreeViewItem::favoriteMenuItem);
    pads->handleContextMenuResult (VLFileBrowserTreeViewItem::favoriteMenuItem);
    find (*root, "Upright.vlpreset")->setSelected (true, true);
    // Rows are laid out later than the changes above, so both the picture and the row positions
    // measured below would be out of date without this pause.
    host.settle();

    saveScreenshot (host, "file-browser-tree", "expanded-rows");
    const auto picture = renderComponent (host, juce::Colours::black);

    // Each row: its background, and a star for libraries and presets only.
    const auto darkInStar = [&] (VLFileBrowserTreeViewItem& item)
    {
        // The middle of the star, inside its outline.
        const auto row = rowOf (item);
        // The square holds 3 x 3 = 9 pixels. A solid star must darken at least 8 of them and an
        // outlined one at most 1, which leaves one pixel for softened edges.
        return countPixels (picture, { row.getX() + 6, row.getY() + 9, 3, 3 }, [] (juce::Colour c) { return c.getBrightness() < 0.3f; });
    };

    auto* upright = find (*root, "Upright.vlpreset");
    const auto uprightRow = rowOf (*upright);
    // The sample lies 60 pixels from the right end, clear of the 30 pixels taken by the menu
    // button, and one pixel below the row's top edge.
    EXPECT_EQ (picture.getPixelAt (uprightRow.getRight() - 60, uprightRow.getY() + 1), juce::Colour (0xffadd8e6));
    const auto plainRow = rowOf (*find (*root, "Drums"));
    // The picture was rendered over black. White at alpha 0xb2, which is 178 of 255, gives a grey
    // of about 178 in each channel, and the 2 allows for rounding while blending.
    EXPECT_FALSE (differsFrom (juce::Colours::black.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0xb2)), 2)
                      (picture.getPixelAt (plainRow.getRight() - 60, plainRow.getY() + 1)));

    EXPECT_GE (darkInStar (*grand), 8) << "a favourite's star is solid";
    EXPECT_GE (darkInStar (*pads), 8);
    EXPECT_LE (darkInStar (*upright), 1) << "the outlined star is white inside";

    // Left of the text: a star's left arm, or nothing on a folder's row.
    const auto darkLeftOfText = [&] (VLFileBrowserTreeViewItem& item)
    {
        const auto row = rowOf (item);
        // A strip of 4 x 10 pixels at the row's left edge. A star's arm reaches into it, while a
        // folder's text starts further right and leaves it without dark pixels.
        return countPixels (picture, { row.getX(), row.getY() + 4, 4, 10 }, [] (juce::Colour c) { return c.getBrightness() < 0.3f; });
    };

    EXPECT_GT (darkLeftOfText (*upright), 0);
    EXPECT_EQ (darkLeftOfText (*find (*root, "Drums")), 0) << "folders have no star";
    EXPECT_TRUE (upright->presetRecord.isFavorite == false && grand->presetRecord.isFavorite);
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, rowsAreWrittenInTheEmbeddedFacesBoldForLibraries)
{
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    makeFolder (library ("Drums"));

    auto root = makeRoot();
    TreeHost host (*root);
    TestWindow window (host);
    host.settle();

    const auto* fonts = VLFontLibrary::getInstance();
    // Typefaces are compared by pointer, so a row passes when it uses the very object held by the
    // font library. A system font with the same name would fail.
    const struct { const char* row; juce::Typeface* face; } cases[] = {
        { "Keys.vlbundle", fonts->boldTypeface.get() },
        { "Drums", fonts->regularTypeface.get() },
    };

    for (const auto& c : cases)
    {
        auto* item = find (*root, c.row);
        ASSERT_NE (item, nullptr) << c.row;
        // The item paints straight into a 300 x 20 drawing, so the fonts can be collected without
        // depending on the row's place in the window.
        const auto used = fontsUsedBy (300, 20, [item] (juce::Graphics& g) { item->paintItem (g, 300, 20); });

        // An item that wrote no text would leave the loop below with nothing to compare and pass
        // unnoticed.
        ASSERT_FALSE (used.isEmpty()) << c.row;
        for (const auto& font : used)
            EXPECT_EQ (font.getTypefacePtr().get(), c.face) << c.row;
    }
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, theStarColumnTogglesFavouritesAndDoubleClicksLoadButNeverOpenFolders)
{
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    makeFolder (library ("Drums/Kits"));

    auto root = makeRoot();
    TreeHost host (*root);
    TestWindow window (host);
    auto* keys = find (*root, "Keys.vlbundle");
    auto* drums = find (*root, "Drums");
    openAndFillIn (keys);
    auto* grand = find (*root, "Grand.vlpreset");
    // The ids are kept as text because the expected listener lines at the end are built from them.
    const auto keysId = juce::String (keys->databaseId), grandId = juce::String (grand->databaseId);
    host.settle();

    // The star column ends between x 19 and x 20, so both sides of that edge are clicked. The
    // order matters because the state carries over: the library goes on and stays on, while the
    // preset goes on, stays on and is turned off again by the click at x 2. That is why the checks
    // after the loop expect true for the library and false for the preset.
    const struct { VLFileBrowserTreeViewItem* item; float x; const char* table; bool toggles; } cases[] = {
        { keys, 19.0f, "sample_libraries", true },
        { keys, 20.0f, "sample_libraries", false },
        { grand, 19.0f, "presets", true },
        { grand, 20.0f, "presets", false },
        { grand, 2.0f, "presets", true },
    };

    for (const auto& c : cases)
    {
        const auto before = c.item->type == Kind::Preset ? c.item->presetRecord.isFavorite : c.item->libraryRecord.isFavorite;
        listener.calls.clear();
        window.click (inRow (*c.item, c.x));

        const auto after = c.item->type == Kind::Preset ? c.item->presetRecord.isFavorite : c.item->libraryRecord.isFavorite;
        // A click selects the row on either side of the edge; the star column adds the toggle to
        // the selection and does not replace it.
        EXPECT_TRUE (c.item->isSelected()) << c.item->path << " x " << c.x;
        EXPECT_EQ (after != before, c.toggles) << c.item->path << " x " << c.x;
        const auto key = c.item->type == Kind::Preset ? "preset_id" : "sample_library_id";
        // Reads the value with a separate program from the database file, so a change that reached
        // just the item's record in memory would be caught.
        EXPECT_EQ (sqlite (juce::String ("SELECT is_favorite FROM ") + c.table + " WHERE " + key + " = " + juce::String (c.item->databaseId)),
                   lines ({ after ? "1" : "0" }));
    }

    EXPECT_TRUE (keys->libraryRecord.isFavorite);
    EXPECT_FALSE (grand->presetRecord.isFavorite);

    // Double clicks: libraries and presets load; folders keep their openness.
    for (const bool open : { false, true })
    {
        // Starting from both states shows that the double click neither opens a closed folder nor
        // closes an open one.
        drums->setOpen (open);
        host.settle();
        window.doubleClick (inRow (*drums, 40.0f));
        EXPECT_EQ (drums->isOpen(), open);
    }

    listener.calls.clear();
    window.doubleClick (inRow (*grand, 60.0f));
    window.doubleClick (inRow (*keys, 60.0f));
    // The clicks of a double click also change the selection, which adds calls of its own, so the
    // load request is searched for among the recorded lines instead of being compared with the
    // whole list.
    EXPECT_TRUE (listener.calls.contains ("loadPresetRequested: " + grand->path + " #" + grandId)) << listener.calls.joinIntoString ("\n");
    EXPECT_TRUE (listener.calls.contains ("loadSampleLibraryRequested: " + keys->path + " #" + keysId)) << listener.calls.joinIntoString ("\n");
}

// Four selections, each replacing the one before, produce five calls. The folder gives one, the
// library gives two (the folder's deselection comes first), the preset gives one for the library
// it replaces and none for itself, and the folder gives one again.
TEST_F (VLFileBrowserTreeViewItemInteractionTest, selectionChangesReachTheListenerForFoldersAndLibraries)
{
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    makeFolder (library ("Drums"));

    auto root = makeRoot();
    TreeHost host (*root);
    auto* keys = find (*root, "Keys.vlbundle");
    auto* drums = find (*root, "Drums");
    openAndFillIn (keys);
    auto* grand = find (*root, "Grand.vlpreset");

    listener.calls.clear();
    drums->setSelected (true, true);
    keys->setSelected (true, true);
    grand->setSelected (true, true);
    drums->setSelected (true, true);

    EXPECT_EQ (listener.calls, lines ({ "folderSelected: " + drums->path,
                                                    "folderDeselected: " + drums->path,
                                                    "sampleLibrarySelected: " + keys->path + " #" + juce::String (keys->databaseId),
                                                    "sampleLibraryDeselected: " + keys->path,
                                                    "folderSelected: " + drums->path }));
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, eachKindOffersItsMenuAndEveryEntryReachesTheListener)
{
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    // This info file with a product id marks the library as a store product, which removes the
    // entry for turning it into a folder.
    touch (library ("Store Keys.vlbundle/VLLibraryInfo.xml")).replaceWithText ("<VellichordiumLibraryInfo name=\"Store Keys\" productId=\"4711\"/>");
    touch (library ("Archive.vllibrary"));
    makeFolder (library ("Empty"));
    // A hidden file counts as content: the folder shows no children in the usual sense, yet its
    // delete entry has to be disabled.
    touch (library ("Hidden Only/.keep"));
    touch (library ("Full/readme.txt"));

    auto root = makeRoot();
    TreeHost host (*root);
    // This ending also fits "Store Keys.vlbundle". The lookup takes the first match, and libraries
    // are listed by path, so "Keys" is found before "Store Keys".
    auto* keys = find (*root, "Keys.vlbundle");
    openAndFillIn (keys);
    auto* grand = find (*root, "Grand.vlpreset");
    // Marked before the menus are compared, so that the preset's menu shows the "Unmark" wording
    // while the library's shows "Mark".
    grand->handleContextMenuResult (VLFileBrowserTreeViewItem::favoriteMenuItem);

    const std::vector<MenuLine> libraryMenu { { 5, "Load Sample Library...", true }, { 6, "Mark as Favorite", true }, { 0, "-", true },
                                              { 1, "Rename Sample Library...", true }, { 2, "Delete Sample Library...", true },
                                              { 4, "Turn this sample library into a folder", true }, { 7, "Reveal in Explorer", true } };
    auto withoutTurnInto = libraryMenu;
    // Index 5 is the sixth entry, counting the separator: load, favourite, separator, rename,
    // delete, turn into a folder. Adding an entry before it to the list above means changing this
    // number.
    withoutTurnInto.erase (withoutTurnInto.begin() + 5);
    const auto folderMenu = [] (bool deletable)
    {
        return std::vector<MenuLine> { { 1, "Rename Folder...", true }, { 2, "Delete Folder...", deletable },
                                       { 3, "Mark this folder as a sample library", true }, { 7, "Reveal in Explorer", true } };
    };

    const struct { VLFileBrowserTreeViewItem* item; std::vector<MenuLine> expected; } cases[] = {
        { keys, libraryMenu },
        { find (*root, "Store Keys.vlbundle"), withoutTurnInto },   // a store product stays a library
        { find (*root, "Archive.vllibrary"), withoutTurnInto },     // an archive is no folder
        { grand, { { 5, "Load Preset...", true }, { 6, "Unmark as Favorite", true }, { 7, "Reveal in Explorer", true } } },
        { find (*root, "Empty"), folderMenu (true) },
        { find (*root, "Hidden Only"), folderMenu (false) },
        { find (*root, "Full"), folderMenu (false) },
        { root.get(), {} },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (c.item, nullptr);
        EXPECT_EQ (linesOf (c.item->createContextMenu()), c.expected) << c.item->path;
    }

    // A folder gone from disk offers nothing.
    auto* empty = find (*root, "Empty");
    // The item stays in the tree although its folder is gone. The menu looks at the disk when it
    // is created, so it comes out empty.
    library ("Empty").deleteRecursively();
    EXPECT_TRUE (linesOf (empty->createContextMenu()).empty());

    // What each entry asks of the listener.
    auto* full = find (*root, "Full");
    const auto keysId = juce::String (keys->databaseId), grandId = juce::String (grand->databaseId);
    // Besides the forwarded requests, two cases expect silence. The favourite cases change state
    // for the checks below: the library is marked for the first time, and the preset marked
    // earlier is unmarked.
    const struct { VLFileBrowserTreeViewItem* item; int itemId; juce::String call; } actions[] = {
        { full, 1, "renameItem: " + full->path },
        { full, 2, "deleteItem: " + full->path },
        { full, 3, "convertFolderToSampleLibrary: " + full->path },
        { keys, 4, "convertSampleLibraryToFolder: " + keys->path },
        { keys, 5, "loadSampleLibraryRequested: " + keys->path + " #" + keysId },
        { grand, 5, "loadPresetRequested: " + grand->path + " #" + grandId },
        { keys, 6, "toggleSampleLibraryFavorite: #" + keysId },
        { grand, 6, "togglePresetFavorite: #" + grandId },
        { full, 6, {} },      // folders have no row to mark
        { keys, 0, {} },      // nothing chosen
    };

    for (const auto& a : actions)
    {
        listener.calls.clear();
        // Disabling the delete entry of "Full" is the menu's part; the handler passes on id 2 as
        // it receives it.
        a.item->handleContextMenuResult (a.itemId);
        // The complete list is compared, so an additional call fails the test just as a missing
        // one does. An empty expected text stands for no call.
        EXPECT_EQ (listener.calls, a.call.isEmpty() ? juce::StringArray() : juce::StringArray (a.call)) << a.item->path << " " << a.itemId;
    }

    EXPECT_TRUE (keys->libraryRecord.isFavorite);
    EXPECT_FALSE (grand->presetRecord.isFavorite);
    // The entry at index 1 is built from the current record, so the wording has followed the
    // toggle made in the loop.
    EXPECT_EQ (linesOf (keys->createContextMenu())[1], (MenuLine { 6, "Unmark as Favorite", true }));
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, rightClicksAndTheRowButtonShowTheMenuOfEachKind)
{
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    makeFolder (library ("Drums"));

    auto root = makeRoot();
    TreeHost host (*root);
    TestWindow window (host);
    openAndFillIn (find (*root, "Keys.vlbundle"));
    host.settle();

    const struct { const char* path; bool byButton; const char* firstEntry; const char* picture; } cases[] = {
        { "Keys.vlbundle", false, "Load Sample Library...", "menu-library" },
        { "Grand.vlpreset", true, "Load Preset...", "menu-preset" },
        { "Drums", false, "Rename Folder...", "menu-folder" },
    };

    for (const auto& c : cases)
    {
        auto* item = find (*root, c.path);
        ASSERT_NE (item, nullptr) << c.path;
        const auto row = rowOf (*item);

        // The row component spans the row, its button at the right end.
        auto* rowComponent = [&]() -> VLFileBrowserTreeViewItemComponent*
        {
            // The component found at the row's centre may be a child of the row component, or lie
            // beside or above it. The search therefore climbs through the parents and looks at the
            // children on each level until it meets the row component that belongs to this item.
            for (auto* comp = host.tree.getComponentAt (row.getCentre()); comp != nullptr; comp = comp->getParentComponent())
                for (auto* sibling : comp->getChildren())
                    if (auto* rc = dynamic_cast<VLFileBrowserTreeViewItemComponent*> (sibling); rc != nullptr && rc->owner == item)
                        return rc;
            return nullptr;
        }();
        ASSERT_NE (rowComponent, nullptr) << c.path;
        EXPECT_EQ (rowComponent->menuButton.getBounds(),
                   juce::Rectangle<int> (rowComponent->getWidth() - 30, 0, 30, rowComponent->getHeight()));
        EXPECT_EQ (rowComponent->getHeight(), 20);

        // The menu opens at the pointer: the test display's pointer goes where the click is.
        const auto clickAt = c.byButton ? rowComponent->menuButton.getScreenBounds().getCentre()
                                        : host.localPointToGlobal (inRow (*item, 60.0f)).roundToInt();
        // Set before the click because the menu reads the pointer's position when it opens, and a
        // simulated click need not move that pointer.
        juce::Desktop::setMousePosition (clickAt);

        if (c.byButton)
            window.clickOn (rowComponent->menuButton);
        else
            window.click (inRow (*item, 60.0f), juce::ModifierKeys::rightButtonModifier);

        auto* menuWindow = waitForMenuWindow (host);
        ASSERT_NE (menuWindow, nullptr) << c.path;
        saveScreenshot (pictureWithMenu (host, *menuWindow), "file-browser-tree", c.picture, {});

        // The first entry is pressed through its accessibility action, which chooses exactly that item
        // (keys would move from wherever the pointer happened to highlight): the menu answers the item.
        juce::Desktop::setMousePosition ({ 0, 0 });
        // The click that opened the menu may already have recorded a change of selection. Clearing
        // here makes the first recorded call the answer of the menu entry.
        listener.calls.clear();
        ASSERT_TRUE (pressMenuEntry (*menuWindow, c.firstEntry)) << c.path;
        // A popup menu delivers its result through the message queue after the entry was pressed,
        // so the call is waited for.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! listener.calls.isEmpty(); })) << c.path;
        // "Load Preset" is tested before plain "Load", since both entries begin with "Load" and
        // the shorter test would claim the preset's case too.
        EXPECT_TRUE (listener.calls[0].startsWith (juce::String (c.firstEntry).startsWith ("Load Preset") ? "loadPresetRequested"
                                                   : juce::String (c.firstEntry).startsWith ("Load") ? "loadSampleLibraryRequested"
                                                                                                     : "renameItem"))
            << listener.calls[0];
        // The next round waits for a menu window as well, so this one has to be gone first.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (20);
    }
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, revealOpensTheFolderOrTheParentFolderWithoutAShell)
{
    FakeFileBrowser fileBrowser;
    // The name is a shell command substitution, and the preset below uses backticks. If either
    // passed through a shell, a file "y" or "z" would be created, which the end of the test looks
    // for.
    const auto tricky = makeFolder (library ("x$(touch y)"));
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    touch (tricky.getChildFile ("Loose `touch z`.vlpreset"));

    auto root = makeRoot();
    TreeHost host (*root);
    openAndFillIn (find (*root, "Keys.vlbundle"));
    openAndFillIn (find (*root, "x$(touch y)"));

    const struct { const char* path; juce::File expected; } cases[] = {
        { "x$(touch y)", tricky },                              // a plain folder opens itself
        { "Keys.vlbundle", libraryRoot },                       // a library shows in its folder
        { "Grand.vlpreset", library ("Keys.vlbundle") },        // so does a preset
        { "Loose `touch z`.vlpreset", tricky },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        find (*root, cases[i].path)->handleContextMenuResult (VLFileBrowserTreeViewItem::revealMenuItem);
        // Starts are counted over the whole test, so round i waits for i + 1 of them and then
        // reads entry i. The wait is needed because the program is launched separately from this
        // call.
        ASSERT_TRUE (fileBrowser.waitForStarts (i + 1)) << cases[i].path;
        EXPECT_EQ (fileBrowser.getStarts()[i], juce::StringArray (cases[i].expected.getFullPathName())) << cases[i].path;
    }

    // A shell would create the files in its working directory, so the likely ones are searched:
    // the test's own, the library root, the oddly named folder and the temporary folder.
    for (const auto& folder : { juce::File::getCurrentWorkingDirectory(), libraryRoot, tricky, temp.getFolder() })
    {
        EXPECT_FALSE (folder.getChildFile ("y").exists()) << folder.getFullPathName();
        EXPECT_FALSE (folder.getChildFile ("z").exists()) << folder.getFullPathName();
    }
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, foldersTakeDraggedFoldersAndLibrariesButNeverPresets)
{
    makeFolder (library ("Drums"));
    touch (library ("Keys.vlbundle/Grand.vlpreset"));

    auto root = makeRoot();
    TreeHost host (*root);
    openAndFillIn (find (*root, "Keys.vlbundle"));

    const struct { const char* target; const char* description; bool interested; } cases[] = {
        { "Drums", "Folder", true },
        { "Drums", "SampleLibrary", true },
        { "Drums", "Preset", false },
        { "Drums", "folder", false },      // exact words only
        { "Drums", "", false },
        { "", "Folder", true },            // the root
        { "", "Preset", false },
        { "Keys.vlbundle", "Folder", false },
        { "Grand.vlpreset", "SampleLibrary", false },
    };

    for (const auto& c : cases)
    {
        // The lookup searches below the root and cannot return the root itself, so an empty target
        // stands for it.
        auto* item = juce::String (c.target).isEmpty() ? root.get() : find (*root, c.target);
        EXPECT_EQ (item->isInterestedInDragSource (dragFrom (host.tree, c.description)), c.interested)
            << c.target << " <- " << c.description;
    }
}

// Moves two libraries whose names are taken in the target, plus a folder that has no rival there.
// A selected library that already lies in the target has to stay untouched.
TEST_F (VLFileBrowserTreeViewItemInteractionTest, dropsMoveTheSelectionUnderFreeNumberedNamesAndReopenTheTree)
{
    touch (library ("Target/Piano.vlbundle/Old.vlpreset"));
    touch (library ("Target/Piano 1.vlbundle/Old.vlpreset"));
    touch (library ("Source/Piano.vlbundle/Grand.vlpreset"));
    touch (library ("Source/Piano 1.vlbundle/Upright.vlpreset"));
    touch (library ("Source/Loops/Beat.vlpreset"));
    makeFolder (library ("Source/Loops/Fills"));

    auto root = makeRoot();
    TreeHost host (*root);
    openAndFillIn (find (*root, "Target"));
    openAndFillIn (find (*root, "Source"));
    openAndFillIn (find (*root, "Source/Loops"));

    auto* piano = find (*root, "Source/Piano.vlbundle");
    auto* piano1 = find (*root, "Source/Piano 1.vlbundle");
    // The ids are copied before the drop, because the items holding them are rebuilt by it and the
    // expected lines still need the numbers.
    const auto pianoId = piano->databaseId, piano1Id = piano1->databaseId;
    const auto source = library ("Source");
    piano->setSelected (true, true);
    // The second argument is false here, so the earlier selection is kept and the items add up to
    // a multiple selection.
    piano1->setSelected (true, false);
    find (*root, "Source/Loops")->setSelected (true, false);
    find (*root, "Target/Piano.vlbundle")->setSelected (true, false);   // already there: stays

    listener.calls.clear();
    LogCapture log;
    // The description names one kind, but the drop moves the whole selection, including the folder
    // "Loops".
    find (*root, "Target")->itemDropped (dragFrom (host.tree, "SampleLibrary"), 0);

    // In the tree's order: folders first, then libraries by path.
    const auto target = library ("Target");
    // "Piano" is taken, so it becomes "Piano2". "Piano 1" ends in a digit, so an underscore comes
    // first and it becomes "Piano 1_2", which cannot be read as "Piano 12". Folders are reported
    // with id 0, and clearing the selection adds no lines.
    EXPECT_EQ (listener.calls, lines ({
        "itemMoved: " + source.getChildFile ("Loops").getFullPathName() + " -> " + target.getChildFile ("Loops").getFullPathName() + " #0",
        "itemMoved: " + source.getChildFile ("Piano 1.vlbundle").getFullPathName() + " -> " + target.getChildFile ("Piano 1_2.vlbundle").getFullPathName() + " #" + juce::String (piano1Id),
        "itemMoved: " + source.getChildFile ("Piano.vlbundle").getFullPathName() + " -> " + target.getChildFile ("Piano2.vlbundle").getFullPathName() + " #" + juce::String (pianoId) }))
        << listener.calls.joinIntoString ("\n");
    EXPECT_TRUE (log.getNewMessages().isEmpty()) << log.getNewMessages().joinIntoString ("\n");

    EXPECT_TRUE (target.getChildFile ("Piano2.vlbundle/Grand.vlpreset").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Piano 1_2.vlbundle/Upright.vlpreset").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Loops/Fills").isDirectory());
    EXPECT_TRUE (target.getChildFile ("Piano.vlbundle/Old.vlpreset").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Piano 1.vlbundle/Old.vlpreset").existsAsFile());
    EXPECT_EQ (source.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // What was open is open again, rebuilt from disk.
    auto* targetItem = find (*root, "Target");
    ASSERT_NE (targetItem, nullptr);
    EXPECT_TRUE (targetItem->isOpen());
    EXPECT_TRUE (find (*root, "Source")->isOpen());
    // The emptied folder comes back open although it has nothing left to show, so openness is
    // restored apart from whether there are children.
    EXPECT_EQ (find (*root, "Source")->getNumSubItems(), 0);
    // Five children: the folder "Loops", the two libraries that were there before and the two that
    // arrived under new names.
    EXPECT_EQ (describeChildren (*targetItem).size(), 5) << describeChildren (*targetItem).joinIntoString (", ");
    EXPECT_NE (find (*root, "Target/Piano2.vlbundle"), nullptr);
    EXPECT_EQ (host.tree.getNumSelectedItems(), 0);
    host.settle();
    saveScreenshot (host, "file-browser-tree", "after-drop");
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, dropsIntoItselfOrItsOwnInsideAreRefusedWithALogLine)
{
    touch (library ("Outer/Middle/Inner/Deep.vlpreset"));
    touch (library ("Keys.vlbundle/Grand.vlpreset"));

    auto root = makeRoot();
    TreeHost host (*root);
    openAndFillIn (find (*root, "Outer"));
    openAndFillIn (find (*root, "Outer/Middle"));
    openAndFillIn (find (*root, "Keys.vlbundle"));

    // Builds the expected log line from full paths, the dragged item first and the target second.
    const auto refusal = [&] (const char* item, const char* folder)
    {
        return "itemDropped(): \"" + library (item).getFullPathName() + "\" cannot be moved into \""
             + library (folder).getFullPathName() + "\", which is itself or lies inside it.";
    };

    // The target is the dragged folder itself, its child and its grandchild, so the check has to
    // hold at any depth and not just for the direct parent.
    const struct { const char* dragged; const char* target; juce::String logged; } cases[] = {
        { "Outer", "Outer", refusal ("Outer", "Outer") },
        { "Outer", "Outer/Middle", refusal ("Outer", "Outer/Middle") },
        { "Outer", "Outer/Middle/Inner", refusal ("Outer", "Outer/Middle/Inner") },
        { "Outer/Middle", "Outer", {} },                   // already there: nothing to do
        { "Keys.vlbundle", "Keys.vlbundle", {} },          // a library takes no drops at all
    };

    for (const auto& c : cases)
    {
        auto* target = find (*root, c.target);
        ASSERT_NE (target, nullptr) << c.target;
        // Replaces the selection of the round before, so a single item is dragged in each case.
        find (*root, c.dragged)->setSelected (true, true);
        openAndFillIn (target);

        listener.calls.clear();
        LogCapture log;
        // Called directly, without asking isInterestedInDragSource() first, so the library target
        // has to ignore the drop by itself.
        target->itemDropped (dragFrom (host.tree, "Folder"), 0);

        EXPECT_TRUE (listener.calls.isEmpty()) << c.dragged << " -> " << c.target << ": " << listener.calls.joinIntoString ("\n");
        EXPECT_EQ (log.getNewMessages(), c.logged.isEmpty() ? juce::StringArray() : juce::StringArray (c.logged))
            << c.dragged << " -> " << c.target;
        EXPECT_TRUE (library ("Outer/Middle/Inner/Deep.vlpreset").existsAsFile());
        EXPECT_TRUE (library ("Keys.vlbundle/Grand.vlpreset").existsAsFile());
    }
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, aDropOntoAVanishedFolderOrAFailedMoveIsReportedAndMovesNothingMore)
{
    touch (library ("Target/Keep.vlpreset"));
    touch (library ("Source/First.vlbundle/A.vlpreset"));
    touch (library ("Source/Second.vlbundle/B.vlpreset"));
    touch (library ("Source/Third.vlbundle/C.vlpreset"));

    auto root = makeRoot();
    TreeHost host (*root);
    openAndFillIn (find (*root, "Source"));
    openAndFillIn (find (*root, "Target"));
    find (*root, "Source/First.vlbundle")->setSelected (true, true);
    find (*root, "Source/Second.vlbundle")->setSelected (true, false);
    find (*root, "Source/Third.vlbundle")->setSelected (true, false);

    // The second library vanishes once the first has moved.
    listener.onItemMoved = [&] { library ("Source/Second.vlbundle").deleteRecursively(); };
    const auto openness = host.tree.getOpennessState (false);

    listener.calls.clear();
    LogCapture log;
    find (*root, "Target")->itemDropped (dragFrom (host.tree, "SampleLibrary"), 0);

    // One success and one failure, with no call for the third library: the first failed move ends
    // the drop. What was moved before it stays moved.
    ASSERT_EQ (listener.calls.size(), 2) << listener.calls.joinIntoString ("\n");
    EXPECT_TRUE (listener.calls[0].startsWith ("itemMoved: " + library ("Source/First.vlbundle").getFullPathName()));
    EXPECT_EQ (listener.calls[1], "itemMoveFailed: Unable to move \"Second.vlbundle\" into \"Target\".");
    ASSERT_EQ (log.getNewMessages().size(), 1);
    // Compares the beginning of the log line, so further detail may follow the sentence that the
    // listener receives.
    EXPECT_TRUE (log.getNewMessages()[0].startsWith ("itemDropped(): Unable to move \"Second.vlbundle\" into \"Target\"."));
    EXPECT_TRUE (library ("Source/Third.vlbundle/C.vlpreset").existsAsFile()) << "the rest stays where it is";
    EXPECT_TRUE (library ("Target/First.vlbundle/A.vlpreset").existsAsFile());

    // The saved openness came back: both folders open and rebuilt.
    EXPECT_TRUE (find (*root, "Source")->isOpen());
    EXPECT_TRUE (find (*root, "Target")->isOpen());
    // The first library was moved and the second deleted, so a list rebuilt from disk holds the
    // third alone.
    EXPECT_EQ (describeChildren (*find (*root, "Source")), lines ({ "library Third [Sample Library]" }));

    // A target folder gone from disk: the log line, nothing moved.
    listener.onItemMoved = nullptr;
    find (*root, "Source/Third.vlbundle")->setSelected (true, true);
    // The item has to be found before its folder is deleted. It remains in the tree afterwards,
    // and this leftover item is what receives the drop.
    auto* target = find (*root, "Target");
    library ("Target").deleteRecursively();
    listener.calls.clear();
    LogCapture goneLog;
    target->itemDropped (dragFrom (host.tree, "SampleLibrary"), 0);
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_EQ (goneLog.getNewMessages(), juce::StringArray ("For some reason, a folder TreeViewItem exists for the folder \""
                                                            + library ("Target").getFullPathName()
                                                            + "\", but that doesn't seem to be a directory."));
    EXPECT_TRUE (library ("Source/Third.vlbundle/C.vlpreset").existsAsFile());
}

TEST_F (VLFileBrowserTreeViewItemInteractionTest, oddNamesMove)
{
    // These characters have a meaning elsewhere: % and _ are wildcards in SQL LIKE patterns,
    // quotes delimit SQL and shell strings, and the non-ASCII letters take several bytes in UTF-8.
    // The third name has no library extension, so a plain folder moves along with the libraries.
    const juce::String names[] = { "Grand 100% _v2_.vlbundle", "Pia\"no 'Quoted'.vlbundle", "Flügel Ωmega", "with spaces  twice.vlbundle" };

    for (const auto& name : names)
        touch (library ("Source/" + name + "/P.vlpreset"));

    makeFolder (library ("Ziel ü%_\"'"));

    auto root = makeRoot();
    TreeHost host (*root);
    openAndFillIn (find (*root, "Source"));
    // The loop below adds to the selection without clearing it, so it has to start from an empty
    // one.
    host.tree.clearSelectedItems();

    for (const auto& name : names)
        find (*root, "Source/" + name)->setSelected (true, false);

    listener.calls.clear();
    find (*root, "Ziel ü%_\"'")->itemDropped (dragFrom (host.tree, "Folder"), 0);

    // One itemMoved line for each of the four names. A failure would be reported by another call
    // and end the drop early, which the file checks below would show as well.
    EXPECT_EQ (listener.calls.size(), 4) << listener.calls.joinIntoString ("\n");

    for (const auto& name : names)
        EXPECT_TRUE (library ("Ziel ü%_\"'/" + name + "/P.vlpreset").existsAsFile()) << name;
}

TEST (VLMoveWithoutReplacingTest, anExistingTargetIsNeverReplaced)
{
    ScopedTempFolder temp;

    // An ordinary POSIX rename replaces an existing file, and a folder can replace an empty
    // folder, so these targets are listed besides the full one. The last two cases cover a folder
    // moved into itself and a source that does not exist.
    const struct { const char* source; bool sourceIsFolder; const char* target; int targetKind; bool moves; } cases[] = {
        // targetKind: 0 none, 1 file, 2 empty folder, 3 folder with a file
        { "a.vlpreset", false, "b.vlpreset", 0, true },
        { "a.vlpreset", false, "b.vlpreset", 1, false },
        { "a.vlpreset", false, "b.vlpreset", 2, false },
        { "Lib.vlbundle", true, "Lib2.vlbundle", 0, true },
        { "Lib.vlbundle", true, "Lib2.vlbundle", 1, false },
        { "Lib.vlbundle", true, "Lib2.vlbundle", 2, false },
        { "Lib.vlbundle", true, "Lib2.vlbundle", 3, false },
        { "Lib.vlbundle", true, "Lib.vlbundle/Inside", 0, false },
        { "Missing", false, "Elsewhere", 0, false },
    };

    int round = 0;

    for (const auto& c : cases)
    {
        // Each case gets a numbered folder of its own, starting with "1", so leftovers of one case
        // cannot affect the next.
        const auto folder = makeFolder (temp.getChildFile (juce::String (++round)));
        const auto source = folder.getChildFile (c.source), target = folder.getChildFile (c.target);

        // A missing source is left uncreated. Both branches are cast to void because the
        // conditional operator needs matching types and the results are not used.
        if (juce::String (c.source) != "Missing")
            c.sourceIsFolder ? (void) touch (source.getChildFile ("content.txt")).replaceWithText ("source")
                             : (void) source.replaceWithText ("source");

        if (c.targetKind == 1)
            target.replaceWithText ("target");
        else if (c.targetKind == 2)
            target.createDirectory();
        else if (c.targetKind == 3)
            touch (target.getChildFile ("content.txt")).replaceWithText ("target");

        // A free name is not enough: moving "Lib.vlbundle" to "Lib.vlbundle/Inside" has no rival
        // at the target and must still return false.
        EXPECT_EQ (moveWithoutReplacing (source, target), c.moves) << c.source << " -> " << c.target << " (" << c.targetKind << ")";

        // For a folder the text lies in "content.txt" inside it, for a file in the file itself.
        // The words "source" and "target" then tell which side's content is found where.
        const auto moved = c.sourceIsFolder ? target.getChildFile ("content.txt") : target;
        const auto kept = c.sourceIsFolder ? source.getChildFile ("content.txt") : source;

        if (c.moves)
        {
            EXPECT_EQ (moved.loadFileAsString(), "source");
            EXPECT_FALSE (source.exists());
        }
        else if (juce::String (c.source) != "Missing")
        {
            // A refused move must leave the source complete, so its text is read back and not just
            // its existence checked.
            EXPECT_EQ (kept.loadFileAsString(), "source") << c.source << " -> " << c.target;

            if (c.targetKind == 1 || c.targetKind == 3)
            {
                // The target still holds its own text, so it was neither overwritten nor merged
                // with the source. An empty folder has no text, so the branch below checks that it
                // is still a folder.
                EXPECT_EQ ((c.targetKind == 1 ? target : target.getChildFile ("content.txt")).loadFileAsString(), "target");
            }
            else if (c.targetKind == 2)
            {
                EXPECT_TRUE (target.isDirectory());
            }
        }
    }
}
