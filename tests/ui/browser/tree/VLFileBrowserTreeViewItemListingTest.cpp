/*
 * Lays out folders, bundles and preset files on disk, opens tree items over them and compares the
 * child rows, described as text, with the expected list in order. Opening a library also writes
 * preset rows to the database, so the same tests query that database to see what was added, kept
 * or left alone. Rows without a database entry yet can arrive after the open returns, which is why
 * one test drives setOpen and the message loop by hand. The two matching-path lists belong to the
 * fixture, and items hold pointers to them, so a search test fills the lists before it opens
 * items.
 */
#include "VLFileBrowserTreeTestSupport.h"

using namespace vltest;

namespace
{
using Kind = VLFileBrowserItemType;

class VLFileBrowserTreeViewItemListingTest : public FileBrowserTreeTest
{
};
} // namespace

// Libraries and loose presets share one sorted run after the folders, so Loose sits between
// Archive and Marked Strings. Case is ignored in sorting: A comes before b, and a.vlbundle stands
// among the capitals. Rows show names without extensions, which is how the plain folder
// Strings.old becomes "Strings".
TEST_F (VLFileBrowserTreeViewItemListingTest, aFolderListsItsPlainFoldersFirstThenLibrariesAndPresetsInPathOrder)
{
    makeFolder (library ("b"));
    makeFolder (library ("A"));
    makeFolder (library ("Strings.old"));
    touch (library ("a.vlbundle/Grand.vlpreset"));
    // This folder has no bundle extension. The info file inside it is what turns it into a
    // library, and the row takes its name from the name attribute, not from the folder.
    touch (library ("Marked/VLLibraryInfo.xml")).replaceWithText ("<VellichordiumLibraryInfo name=\"Marked Strings\"/>");
    touch (library ("Archive.vllibrary"));
    // No row is expected for the zip, the two dotted names or the text file. The seven rows below
    // come from the three folders, the bundle, Marked, the .vllibrary file and the loose preset.
    touch (library ("Bundle.zip"));
    touch (library ("Loose.vlpreset"));
    touch (library (".Hidden.vlpreset"));
    touch (library (".hidden/Secret.vlpreset"));
    touch (library ("notes.txt"));

    auto root = makeRoot();
    EXPECT_EQ (open (*root), lines ({ "folder A", "folder b", "folder Strings",
                                                  "library a [Sample Library]", "library Archive [Sample Library]",
                                                  "preset Loose [Preset]", "library Marked Strings [Sample Library]" }));

    // Kinds, paths, ids and what the tree keys their openness by.
    auto* folderA = child (*root, 0);
    // Indexes follow the listing above: 0 to 2 are folders, 3 is the bundle, 4 the archive, 5 the
    // loose preset and 6 the marked folder.
    auto* bundle = child (*root, 3);
    auto* loose = child (*root, 5);
    EXPECT_EQ (folderA->getUniqueName(), "Folder_" + library ("A").getFullPathName());
    // Folders have no database row, so their id stays 0, while libraries and presets carry the id
    // of their record.
    EXPECT_EQ (folderA->databaseId, 0);
    EXPECT_EQ (bundle->getUniqueName(), "SampleLibrary_" + library ("a.vlbundle").getFullPathName());
    EXPECT_EQ (bundle->databaseId, bundle->libraryRecord.sampleLibraryId);
    EXPECT_GT (bundle->databaseId, 0);
    EXPECT_EQ (loose->getUniqueName(), "Preset_" + library ("Loose.vlpreset").getFullPathName());
    EXPECT_EQ (loose->databaseId, loose->presetRecord.presetId);
    // -1 stands for a preset that belongs to no library.
    EXPECT_EQ (loose->presetRecord.sampleLibraryId, -1);
    EXPECT_EQ (root->getUniqueName(), "Root");

    // The root drags as a folder but is the one item here that cannot be selected. Only the preset
    // reports that it cannot contain anything.
    const struct { VLFileBrowserTreeViewItem* item; bool mightContain; bool selectable; const char* drag; } kinds[] = {
        { root.get(), true, false, "Folder" },
        { folderA, true, true, "Folder" },
        { bundle, true, true, "SampleLibrary" },
        { loose, false, true, "Preset" },
    };

    for (const auto& k : kinds)
    {
        EXPECT_EQ (k.item->mightContainSubItems(), k.mightContain) << k.item->displayName;
        EXPECT_EQ (k.item->canBeSelected(), k.selectable) << k.item->displayName;
        EXPECT_EQ (k.item->getDragSourceDescription().toString(), k.drag) << k.item->displayName;
    }

    // An archive opens to nothing; a preset has nothing to open.
    EXPECT_TRUE (open (*child (*root, 4)).isEmpty());
    EXPECT_TRUE (open (*loose).isEmpty());

    // Each opening reads the disk again; closing keeps what is there.
    makeFolder (library ("C"));
    root->setOpen (false);
    // Folder C is already on disk at this point, yet the count stays at 7, because closing neither
    // clears the children nor reads the folder.
    EXPECT_EQ (root->getNumSubItems(), 7);
    root->setOpen (true);
    // C sorts after A and b, which puts it at index 2. The children are read straight after
    // setOpen, so the folder row has to be in place when that call returns.
    EXPECT_EQ (describeChildren (*root)[2], "folder C");
}

// A library lists presets from its own folder and from one level of subfolders. Sub/Upright
// therefore shows, while Sub/Deeper/Lost is too deep, and dotted files and samples are passed over
// at both levels.
TEST_F (VLFileBrowserTreeViewItemListingTest, openingALibraryAddsItsPresetRowsAndShowsTheRowsNames)
{
    for (const auto* name : { "Grand.vlpreset", "Sub/Upright.vlpreset", "Sub/Deeper/Lost.vlpreset", ".Draft.vlpreset",
                              "Sub/.Draft.vlpreset", "Samples/tone.wav" })
        touch (library ("Keys.vlbundle").getChildFile (name));

    // A row that already exists keeps its own name, whatever the file is called.
    const auto known = library ("Keys.vlbundle/Grand.vlpreset");
    // Added before the library is opened, with a name that differs from the file and with no
    // owning library. Both values must come through the opening unchanged.
    ASSERT_GT (database.addOrUpdatePreset ("Warm Grand", juce::URL (known), -1, {}, {}), 0);

    auto root = makeRoot();
    ASSERT_EQ (open (*root), lines ({ "library Keys [Sample Library]" }));
    auto* keys = child (*root, 0);
    const auto libraryId = keys->databaseId;

    EXPECT_EQ (open (*keys), lines ({ "preset Warm Grand [Preset]", "preset Upright [Preset]" }));
    EXPECT_EQ (child (*keys, 1)->path, library ("Keys.vlbundle/Sub/Upright.vlpreset").getFullPathName());

    const auto uprightUrl = juce::URL (library ("Keys.vlbundle/Sub/Upright.vlpreset")).toString (false);
    EXPECT_EQ (sqlite ("SELECT name, file_url FROM sample_libraries"),
               lines ({ "Keys|" + juce::URL (library ("Keys.vlbundle")).toString (false) }));
    // Sorting by preset_id puts the row added by hand first. It still has -1 as its library, so
    // opening Keys does not claim existing rows; only the new Upright row gets the library's id.
    EXPECT_EQ (sqlite ("SELECT name, sample_library_id, file_url FROM presets ORDER BY preset_id"),
               lines ({ "Warm Grand|-1|" + juce::URL (known).toString (false),
                                    "Upright|" + juce::String (libraryId) + "|" + uprightUrl }));

    // Opening again finds the rows instead of adding new ones.
    open (*keys);
    open (*root);
    EXPECT_EQ (sqlite ("SELECT COUNT(*) FROM presets"), lines ({ "2" }));
    EXPECT_EQ (sqlite ("SELECT COUNT(*) FROM sample_libraries"), lines ({ "1" }));
}

// Rows that the database already knows show inside the open call; the others come from a worker
// and are delivered through the message loop. The test checks the state before, during and after
// that delivery.
TEST_F (VLFileBrowserTreeViewItemListingTest, aLibraryOpenedColdShowsItsKnownPresetsAtOnceAndTheRestAsTheirRowsArrive)
{
    // More presets than one post carries, and one with a row already, in the middle.
    juce::StringArray expected;

    for (int i = 0; i < 250; ++i)
    {
        // Padding to three digits makes text order equal number order. Without it P10 would sort
        // before P2 and the expected list, built by counting, would be wrong.
        const auto name = "P" + juce::String (i).paddedLeft ('0', 3);
        touch (library ("Big.vlbundle/" + name + ".vlpreset"));
        expected.add ("preset " + name + " [Preset]");
    }

    // Being at position 120, this row forces later arrivals to be placed on both sides of it.
    // Simply appending them would leave P120 at the top and fail the final comparison.
    ASSERT_GT (database.addOrUpdatePreset ("P120", juce::URL (library ("Big.vlbundle/P120.vlpreset")), -1, {}, {}), 0);

    auto root = makeRoot();
    ASSERT_EQ (open (*root), lines ({ "library Big [Sample Library]" }));
    auto* big = child (*root, 0);

    // The open returns before the worker's rows reach the item: only the known one shows.
    big->setOpen (true);
    EXPECT_TRUE (big->isFillingIn());
    EXPECT_EQ (describeChildren (*big), lines ({ "preset P120 [Preset]" }));

    waitUntilFilledIn (*big);
    EXPECT_EQ (describeChildren (*big), expected);
    // 249 rows were added and the one for P120 was reused.
    EXPECT_EQ (sqlite ("SELECT COUNT(*) FROM presets"), lines ({ "250" }));

    // Reopened while rows are on their way: the first opening's rows are not added twice.
    sqlite ("DELETE FROM presets");
    big->setOpen (false);
    big->setOpen (true);
    big->setOpen (false);
    big->setOpen (true);
    waitUntilFilledIn (*big);
    // The item may count as filled in before leftovers of the first opening are delivered. This
    // extra time lets them arrive, so a duplicate would show up in the comparison.
    pumpMessagesFor (50);
    EXPECT_EQ (describeChildren (*big), expected);

    // An item gone before its rows arrive is not reached.
    sqlite ("DELETE FROM presets");
    big->setOpen (false);
    big->setOpen (true);
    // Destroying the root takes big with it, so that pointer must not be used from here on. No
    // expectation follows: the check is that running the pending messages does not touch the
    // destroyed item.
    root.reset();
    pumpMessagesFor (200);
}

// The filter is "str" throughout. A child shows when its own name matches, when its path is in one
// of the lists, or when the item being opened matches by name; subfolders do not gain from that
// last rule, so Quartet stays hidden inside Strings.
TEST_F (VLFileBrowserTreeViewItemListingTest, aSearchShowsMatchesAndEverythingInsideMatchingFoldersAndLibraries)
{
    touch (library ("Strings/Violins.vlbundle/Spiccato.vlpreset"));
    touch (library ("Strings/Loose Cello.vlpreset"));
    makeFolder (library ("Strings/Quartet"));
    touch (library ("Brass/Horns.vlbundle/Stabs.vlpreset"));
    touch (library ("Brass/Trumpet.vlpreset"));
    makeFolder (library ("Brass/Mutes"));
    makeFolder (library ("Percussion"));
    touch (library ("Pads.vlbundle/Strummed Air.vlpreset"));
    touch (library ("Pads.vlbundle/Soft.vlpreset"));
    touch (library ("Pads.vlbundle/Wide.vlpreset"));
    touch (library ("Strings.vlbundle/Legato.vlpreset"));
    touch (library ("Strings.vlbundle/Sub/Tremolo.vlpreset"));

    // The browser's lists: case differs from the disk's, as a search may return it.
    matchingFolderPaths.add (library ("PERCUSSION").getFullPathName());
    matchingItemPaths.add (library ("Pads.vlbundle/WIDE.vlpreset").getFullPathName());
    matchingItemPaths.add (library ("brass/trumpet.vlpreset").getFullPathName());

    VLSampleLibraryRecord padsRecord, stringsRecord;
    padsRecord.name = "Pads";
    stringsRecord.name = "Strings";

    // In the root case Strings.vlbundle is left out although its name contains "str", since its
    // path is in no list. In Pads, Strummed Air matches by name and Wide through the list despite
    // the capitals, while Soft matches neither way.
    const struct { Kind kind; const char* path; VLSampleLibraryRecord record; juce::StringArray expected; } cases[] = {
        // The root's own name does not match: folders by name or list, libraries by list only.
        { Kind::Root, "", {}, { "folder Percussion", "folder Strings" } },
        // Inside a folder whose name matches, every library and loose preset shows.
        { Kind::Folder, "Strings", {}, { "preset Loose Cello [Preset]", "library Violins [Sample Library]" } },
        { Kind::Folder, "Brass", {}, { "preset Trumpet [Preset]" } },
        // Inside a library: its name, the preset's name or the list.
        { Kind::SampleLibrary, "Pads.vlbundle", padsRecord, { "preset Strummed Air [Preset]", "preset Wide [Preset]" } },
        { Kind::SampleLibrary, "Strings.vlbundle", stringsRecord, { "preset Legato [Preset]", "preset Tremolo [Preset]" } },
    };

    for (const auto& c : cases)
    {
        auto item = makeItem (c.kind, c.kind == Kind::Root ? libraryRoot : library (c.path), "str", c.record);
        const auto shown = open (*item);
        EXPECT_EQ (shown, c.expected) << c.path << ": " << shown.joinIntoString (" | ");

        for (int i = 0; i < item->getNumSubItems(); ++i)
        {
            // Children must carry the search on, or opening one of them would show everything. The
            // lists are compared by address: parent and child point to the same two arrays, which
            // have to outlive the items.
            EXPECT_EQ (child (*item, i)->filterText, "str");
            EXPECT_EQ (child (*item, i)->matchingItemPaths, &matchingItemPaths);
            EXPECT_EQ (child (*item, i)->matchingFolderPaths, &matchingFolderPaths);
        }
    }

    // Hidden presets still got their rows: the database learns of what was browsed.
    EXPECT_EQ (sqlite ("SELECT COUNT(*) FROM presets WHERE name = 'Soft'"), lines ({ "1" }));

    // Without a search everything shows.
    EXPECT_EQ (open (*makeItem (Kind::Folder, library ("Brass"))),
               lines ({ "folder Mutes", "library Horns [Sample Library]", "preset Trumpet [Preset]" }));
}

// The names hold characters with a meaning of their own in URLs, in SQL patterns or in SQL
// strings: percent, underscore, both quotes, doubled spaces and letters outside ASCII.
TEST_F (VLFileBrowserTreeViewItemListingTest, oddNamesListAndOpen)
{
    const juce::String names[] = { "Grand 100% _v2_", "Pia\"no 'Quoted'", "Flügel Ωmega", "with spaces  twice" };

    for (const auto& name : names)
    {
        touch (library (name + ".vlbundle/" + name + ".vlpreset"));
        makeFolder (library ("Folder " + name));
    }

    auto root = makeRoot();
    const auto rows = open (*root);
    // Four folders come first and four bundles after them. The test stops here on any other count,
    // because the loop below reads indexes 4 to 7.
    ASSERT_EQ (rows.size(), 8) << rows.joinIntoString (", ");

    for (int i = 4; i < 8; ++i)
    {
        auto* bundle = child (*root, i);
        // The expected name is taken from the row's own path, as the sorted rows do not follow the
        // order of the names array.
        const auto presetName = juce::File (bundle->path).getFileNameWithoutExtension();
        EXPECT_EQ (open (*bundle), lines ({ "preset " + presetName + " [Preset]" })) << bundle->path;
        // Looks the preset up by its encoded URL and expects the plain name back, so the encoding
        // used for storing and for finding must agree.
        EXPECT_EQ (database.getPresetByFileUrl (juce::URL (juce::File (child (*bundle, 0)->path))).name, presetName);
    }
}

TEST_F (VLFileBrowserTreeViewItemListingTest, missingFoldersAndAFailingDatabaseGiveNoChildrenWithoutStoppingTheListing)
{
    touch (library ("Keys.vlbundle/Grand.vlpreset"));
    touch (library ("Loose.vlpreset"));
    makeFolder (library ("Plain"));
    touch (library ("not a folder.txt"));

    // A missing folder, a missing bundle and a path that is a file, tried both as a folder and as
    // a library.
    for (const auto* path : { "Gone", "Gone.vlbundle", "not a folder.txt" })
    {
        EXPECT_TRUE (open (*makeItem (Kind::Folder, library (path))).isEmpty()) << path;
        EXPECT_TRUE (open (*makeItem (Kind::SampleLibrary, library (path))).isEmpty()) << path;
    }

    // A database that can neither find nor add rows: libraries and presets are left out,
    // folders still list.
    const auto broken = temp.getChildFile ("Broken.db");
    broken.replaceWithText ("this is not a database file, whatever its name says");
    // Declared before the items that point to it, so it is destroyed after them.
    VLDatabase brokenDatabase ({}, broken);
    VLFileBrowserTreeViewItem root (&listener, &brokenDatabase, libraryRoot.getFullPathName(), {}, {}, Kind::Root, 0,
                                    "Sample Libraries", {}, &matchingItemPaths, &matchingFolderPaths);
    EXPECT_EQ (open (root), lines ({ "folder Plain" }));

    VLSampleLibraryRecord record;
    // A made-up id gives the item the look of a library that already has a row. The preset file
    // exists, so the empty result comes from the preset row that cannot be found or added.
    record.sampleLibraryId = 3;
    VLFileBrowserTreeViewItem keys (&listener, &brokenDatabase, library ("Keys.vlbundle").getFullPathName(), record, {},
                                    Kind::SampleLibrary, 3, "Keys", {}, &matchingItemPaths, &matchingFolderPaths);
    EXPECT_TRUE (open (keys).isEmpty());
}
