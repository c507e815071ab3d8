/*
 * Builds folder trees in a temporary directory, has VLDatabase index them, and compares the result
 * with a separate walk of the disk or with rows read straight from the SQLite file. The index
 * lives in one table as two generations, 1 and 2, and the setting "current_index" names the one in
 * use. A rebuild fills the other generation and then switches the setting, so a test must wait for
 * the switch and for the rebuild lock before it reads. Searches, neighbour lookups, single
 * additions, moves and an interrupted rebuild are all checked against that scheme.
 */
#include "database/VLDatabaseTestSupport.h"
#include "database/VLLibraryTreeFixture.h"

#include <database/access/VLDatabase.h>
#include <database/search/VLSearchIndexNames.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace
{
using Entries = std::multiset<std::string>;

// Changes ASCII letters in the default locale. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which the bytes of UTF-8 names can be.
std::string lower (std::string s)
{
    for (auto& c : s)
        c = (char) std::tolower ((unsigned char) c);
    return s;
}

std::string extensionOf (const fs::path& p)
{
    return lower (p.extension().string());
}

/** The index as the rules say it should be, walked with std::filesystem rather than JUCE:
    "kind|path|name" per entry. */
class IndependentWalk
{
public:
    // The depth counts the levels still to be entered below the root. With depth 0 the root's own
    // children are listed, but none of them is opened.
    Entries walk (const fs::path& root, int depth)
    {
        Entries entries;
        plainFolder (root, depth, entries);
        return entries;
    }

private:
    static bool isLibrary (const fs::path& p)
    {
        const auto ext = extensionOf (p);
        // The extension alone is enough, for a file as well as a folder. Without it, only a folder
        // that holds VLLibraryInfo.xml counts.
        return ext == ".vlbundle" || ext == ".vllibrary" || (fs::is_directory (p) && fs::is_regular_file (p / "VLLibraryInfo.xml"));
    }

    static std::string displayName (const fs::path& p)
    {
        const auto name = p.filename().string();
        const auto dot = name.rfind ('.');
        // A point in first position does not start an extension, so ".hidden" stays whole while
        // "a.b.c" becomes "a.b".
        return dot != std::string::npos && dot > 0 ? name.substr (0, dot) : name;
    }

    static std::string libraryName (const fs::path& p)
    {
        // If the library is a single file or has no info file, the stream does not open, the text
        // stays empty and the name falls back to the file name.
        std::ifstream in (p / "VLLibraryInfo.xml");
        const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::smatch match;
        // The space before "name" in the pattern keeps longer attributes that end in "name" from
        // matching.
        return std::regex_search (text, match, std::regex (" name=\"([^\"]*)\"")) ? match[1].str() : displayName (p);
    }

    static std::vector<fs::path> children (const fs::path& folder)
    {
        std::vector<fs::path> list;
        // With an error code the iterator does not throw for a folder that is missing or cannot be
        // opened; the list is then empty.
        std::error_code error;

        for (const auto& entry : fs::directory_iterator (folder, error))
            if (entry.path().filename().string()[0] != '.')
                list.push_back (entry.path());

        return list;
    }

    // Lists presets as kind 2, libraries as 1 and other folders as 0. The library test must come
    // before the folder test, since a library may itself be a folder and would otherwise be listed
    // as kind 0.
    void plainFolder (const fs::path& folder, int depth, Entries& entries)
    {
        for (const auto& child : children (folder))
        {
            if (fs::is_regular_file (child) && extensionOf (child) == ".vlpreset")
                entries.insert ("2|" + child.string() + "|" + displayName (child));
            else if (isLibrary (child))
            {
                entries.insert ("1|" + child.string() + "|" + libraryName (child));
                // A library that is a single file is listed, but there is nothing in it to walk.
                if (fs::is_directory (child) && depth > 0)
                    libraryFolder (child, depth - 1, entries);
            }
            else if (fs::is_directory (child))
            {
                entries.insert ("0|" + child.string() + "|" + displayName (child));
                if (depth > 0)
                    plainFolder (child, depth - 1, entries);
            }
        }
    }

    // Inside a library only presets are listed. Subfolders are walked without an entry of their
    // own, and a library nested in another gets none either.
    void libraryFolder (const fs::path& folder, int depth, Entries& entries)
    {
        for (const auto& child : children (folder))
        {
            if (fs::is_regular_file (child) && extensionOf (child) == ".vlpreset")
                entries.insert ("2|" + child.string() + "|" + displayName (child));
            else if (fs::is_directory (child) && depth > 0)
                libraryFolder (child, depth - 1, entries);
        }
    }
};

// Gives each test its own temporary folder and database. The "Sample Libraries" folder is not
// created here, so a test that writes nothing runs against a missing folder.
class VLSearchIndex : public ::testing::Test
{
protected:
    juce::File libraries() const { return temp.getChildFile ("Sample Libraries"); }

    std::string databasePath() const { return database->getDatabaseFile().getFullPathName().toStdString(); }

    /** The entries of one generation as the file holds them. */
    Entries generation (int g) const
    {
        // The columns are selected in the order of the "kind|path|name" entries of
        // IndependentWalk, so both sides compare directly. As a multiset, the result ignores row
        // order but still shows a duplicate.
        const auto rows = vltest::querySqlite (databasePath(), "SELECT is_preset, path, name FROM search_index WHERE search_index = "
                                                                   + std::to_string (g));
        return { rows.begin(), rows.end() };
    }

    std::vector<std::string> currentIndexValue() const
    {
        return vltest::querySqlite (databasePath(), "SELECT value FROM settings WHERE name = 'current_index'");
    }

    void rebuildAndWait()
    {
        database->getCurrentSearchIndex(); // writes "current_index" when there is none yet
        // Read before the rebuild starts; read later, it could already hold the new value, and the
        // wait below would run into its time limit.
        const auto before = currentIndexValue();
        database->rebuildSearchIndexAsync();

        // The switch of "current_index" ends a rebuild.
        ASSERT_TRUE (vltest::pumpMessagesUntil ([this, &before] { return currentIndexValue() != before; }, 30000));

        // The setting can change while the rebuild still holds its lock. Taking the lock here
        // makes the caller's next step start after the rebuild has let go.
        const juce::ScopedLock waitForTheRebuildToFinish (database->getRebuildLock());
    }

    // Keeps the order of the results, so tests that join the names check the sorting too. The
    // conversion from UTF-8 is explicit because the names may hold letters outside ASCII.
    juce::StringArray namesOf (const juce::Array<VLSearchIndexRecord>& entries) const
    {
        juce::StringArray names;
        for (const auto& e : entries)
            names.add (juce::String::fromUTF8 (e.name.c_str()));
        return names;
    }

    // Declared before the database, and so destroyed after it: the database is gone before its
    // folder is. The database's initialiser also needs this member to exist already.
    vltest::ScopedTempFolder temp;
    std::unique_ptr<VLDatabase> database = std::make_unique<VLDatabase> ([this] { return libraries(); },
                                                                         temp.getChildFile ("SampleLibrary.db"));
};
} // namespace

TEST (VLSearchIndexNames, NamesStopBeforeTheLastPoint)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/l/Strings.vlbundle", "Strings" }, { "/l/Pad 2.vlpreset", "Pad 2" }, { "/l/My.Sounds", "My" },
        { "/l/Plain", "Plain" }, { "/l/.hidden", ".hidden" }, { "/l/a.b.c", "a.b" },
    };

    for (const auto& [path, name] : cases)
        EXPECT_EQ (getSearchIndexName (juce::File (path)), name) << path;
}

TEST_F (VLSearchIndex, ARebuildListsWhatAnIndependentWalkFindsAndGenerationsAlternate)
{
    // Twelve libraries with four presets each, plus a few entries outside them that the counts
    // below reveal.
    vltest::writeLibraryTree (libraries(), 12, 4);
    const auto expected = IndependentWalk().walk (libraries().getFullPathName().toStdString(), VLDatabase::searchIndexDepth);

    // With no setting stored yet the current generation is 1, so the first rebuild fills 2.
    EXPECT_EQ (database->getCurrentSearchIndex(), 1);

    rebuildAndWait();
    EXPECT_EQ (database->getCurrentSearchIndex(), 2);
    EXPECT_EQ (generation (2), expected);
    // Nothing has been written to generation 1 so far: it was current only by default.
    EXPECT_TRUE (generation (1).empty());

    rebuildAndWait();
    EXPECT_EQ (database->getCurrentSearchIndex(), 1);
    EXPECT_EQ (generation (1), expected);
    EXPECT_EQ (generation (2), expected); // the previous one stays until the next rebuild clears it

    rebuildAndWait();
    EXPECT_EQ (database->getCurrentSearchIndex(), 2);

    // The scan also recorded every library and preset it met, once.
    EXPECT_EQ (vltest::querySqlite (databasePath(), "SELECT count(*) FROM sample_libraries"), std::vector<std::string> { "13" });
    // The 12 libraries of 4 presets account for 48. The other 2 have no matching library row,
    // which is why the join below gives 48 and not 50.
    EXPECT_EQ (vltest::querySqlite (databasePath(), "SELECT count(*) FROM presets"), std::vector<std::string> { "50" });
    EXPECT_EQ (vltest::querySqlite (databasePath(), "SELECT count(*) FROM products"), std::vector<std::string> { "4" });
    EXPECT_EQ (vltest::querySqlite (databasePath(), "SELECT count(*) FROM presets p JOIN sample_libraries l "
                                                    "ON p.sample_library_id = l.sample_library_id"),
               std::vector<std::string> { "48" });
}

// Every level n holds a folder Ln with a preset Pn in it, each folder inside the one before.
// Scanning L10 therefore yields P10 and L11, and the walk ends there.
TEST_F (VLSearchIndex, TenLevelsAreScannedAndTheEleventhIsOnlyListed)
{
    auto folder = libraries();
    for (int level = 1; level <= 12; ++level)
    {
        folder = folder.getChildFile ("L" + juce::String (level));
        // Creating the file also creates its missing parent folders.
        folder.getChildFile ("P" + juce::String (level) + ".vlpreset").create();
    }

    rebuildAndWait();
    const auto entries = generation (2);

    const auto listed = [&entries] (const juce::String& name)
    {
        // The "|" in front ties the match to the whole name field, so a longer name with the same
        // ending does not count.
        return std::any_of (entries.begin(), entries.end(), [&name] (const std::string& e) { return juce::String (e).endsWith ("|" + name); });
    };

    EXPECT_TRUE (listed ("P10"));
    EXPECT_TRUE (listed ("L11"));  // listed when the tenth level is scanned...
    EXPECT_FALSE (listed ("P11")); // ...but not scanned itself
    EXPECT_FALSE (listed ("L12"));
}

// Needs a file system that tells upper from lower case, because "A" and "a" must be two different
// folders.
TEST_F (VLSearchIndex, SearchFindsNamesInAFolderAndTakesWildcardsLiterally)
{
    for (const auto* path : { "A/Pad 2.vlpreset", "A/Warm PAD.vlpreset", "A/Sub/pad_x.vlpreset", "A/100% Pad.vlpreset",
                              "A/\xc3\x89tude.vlpreset", "A/it's.vlpreset", "AB/Pad in AB.vlpreset", "a/pad lower.vlpreset" })
        libraries().getChildFile (juce::String::fromUTF8 (path)).create();

    rebuildAndWait();
    const auto a = libraries().getChildFile ("A");
    // Looks for presets (kind 2) in A and below, and joins the names in the order returned.
    const auto search = [this, &a] (const char* text) { return namesOf (database->search (juce::String::fromUTF8 (text), 2, a)).joinIntoString (","); };

    // The order ignores ASCII case as well: by plain bytes "Warm PAD" would come before "pad_x".
    // The latter lies in A/Sub, so subfolders are searched.
    EXPECT_EQ (search ("pad"), "100% Pad,Pad 2,pad_x,Warm PAD"); // ASCII case ignored; AB and a are other folders
    // As a LIKE wildcard, "%" would have matched all six presets below A, and so would "_" in the
    // next check.
    EXPECT_EQ (search ("%"), "100% Pad");
    EXPECT_EQ (search ("_"), "pad_x");
    EXPECT_EQ (search ("'"), "it's");
    EXPECT_EQ (search ("\xc3\xa9tude"), "");                   // other letters' case counts
    EXPECT_EQ (search ("\xc3\x89tude"), juce::String::fromUTF8 ("\xc3\x89tude"));
    // Empty text matches every name. The accented one comes last because its first byte, 0xc3, is
    // above all ASCII.
    EXPECT_EQ (search (""), juce::String::fromUTF8 ("100% Pad,it's,Pad 2,pad_x,Warm PAD,\xc3\x89tude"));
    EXPECT_EQ (namesOf (database->search ("", 0, a)).joinIntoString (","), "A,Sub"); // the folder itself and below it
    // An empty folder argument finds nothing; it does not widen the search to the whole index.
    EXPECT_TRUE (database->search ("pad", 2, juce::File()).isEmpty());
}

TEST_F (VLSearchIndex, NextAndPreviousPresetsFollowTheByteOrderOfPaths)
{
    for (const auto* path : { "A/a.vlpreset", "A/b.vlpreset", "B/c.vlpreset", "a/d.vlpreset" })
        libraries().getChildFile (path).create();

    rebuildAndWait();
    const auto f = [this] (const char* path) { return libraries().getChildFile (path); };

    struct Case
    {
        // An empty file in next or previous means there is no neighbour on that side.
        juce::File current, next, previous;
    };

    // By bytes "B" (0x42) comes before "a" (0x61), giving A/a, A/b, B/c, a/d. The unlisted A/ab
    // falls between A/a and A/b, because "." (0x2e) sorts before "b" (0x62). An empty current path
    // sorts before all of them, so its next preset is the first one.
    const Case cases[] = {
        { f ("A/a.vlpreset"), f ("A/b.vlpreset"), {} },
        { f ("A/b.vlpreset"), f ("B/c.vlpreset"), f ("A/a.vlpreset") },   // on across folders
        { f ("B/c.vlpreset"), f ("a/d.vlpreset"), f ("A/b.vlpreset") },   // upper case sorts first
        { f ("a/d.vlpreset"), {}, f ("B/c.vlpreset") },
        { f ("A/ab.vlpreset"), f ("A/b.vlpreset"), f ("A/a.vlpreset") }, // not in the index
        { juce::File(), f ("A/a.vlpreset"), {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (database->findNextPresetPath (c.current), c.next) << c.current.getFullPathName();
        EXPECT_EQ (database->findPreviousPresetPath (c.current), c.previous) << c.current.getFullPathName();
    }
}

TEST_F (VLSearchIndex, SingleEntriesReplaceTheirOldPath)
{
    libraries().getChildFile ("Folder/Inner/x.vlpreset").create();
    // No rebuild runs in this test, so the additions below go into the generation that is current
    // now.
    const auto generationNow = database->getCurrentSearchIndex();
    const auto preset = libraries().getChildFile ("p.vlpreset");

    database->addPresetToSearchIndex (preset, preset, "p", 2);
    // The repeated call must replace the first entry; the multiset compared below would show a
    // second one.
    database->addPresetToSearchIndex (preset, preset, "p", 2);
    EXPECT_EQ (generation (generationNow), Entries { "2|" + preset.getFullPathName().toStdString() + "|p" });

    // A folder brings its contents with it.
    const auto folder = libraries().getChildFile ("Folder");
    database->addPresetToSearchIndex (folder, folder, "Folder", 0);
    // The four are p, Folder, Inner and x.
    EXPECT_EQ (generation (generationNow).size(), 4u);
}

// What the file browser does after moving or renaming a folder on disk: the index finds
// the library, folder and presets at the new place only.
TEST_F (VLSearchIndex, MovedAndRenamedFoldersAreFoundAtTheirNewPlaceOnly)
{
    vltest::writeLibraryTree (libraries(), 12, 4);
    rebuildAndWait();

    // The move on disk comes first, since adding a folder to the index also takes in what the
    // folder contains. The library and preset rows follow, then the index entry, which is given
    // both the old and the new path.
    const auto follow = [this] (const juce::File& from, const juce::File& to, int kind)
    {
        ASSERT_TRUE (from.moveFileTo (to));
        database->updateMovedSampleLibraries (from, to);
        database->updateMovedPresets (from, to);
        database->addPresetToSearchIndex (from, to, getSearchIndexName (to), kind);
    };

    // The cases build on each other. The second moves Library 0002 into Group 001, so the third
    // finds three libraries of four presets there, 12 in all.
    const struct
    {
        const char* from;
        const char* to;
        int kind;
        size_t presets;
    } cases[] = {
        { "Group 000/Library 0001.vlbundle", "Group 000/Renamed.vlbundle", 1, 4 },  // a library renamed
        { "Group 000/Library 0002", "Group 001/Library 0002", 1, 4 },                // a marked library moved
        { "Group 001", "Moved Group", 0, 4 * 3 },                                    // a folder of libraries renamed
    };

    for (const auto& c : cases)
    {
        const auto from = libraries().getChildFile (c.from), to = libraries().getChildFile (c.to);
        follow (from, to, c.kind);

        EXPECT_TRUE (database->search ("", 2, from).isEmpty()) << c.from;
        EXPECT_TRUE (database->search ("", c.kind, from).isEmpty()) << c.from;
        EXPECT_EQ ((size_t) database->search ("", 2, to).size(), c.presets) << c.to;
        // The one hit is the moved item itself. For the renamed group that holds too, because the
        // libraries in it are of kind 1 and not 0.
        EXPECT_EQ (database->search ("", c.kind, to).size(), 1) << c.to;
    }

    // Nothing is listed twice, and the library rows moved along.
    const auto current = generation (database->getCurrentSearchIndex());
    // A set drops duplicates, so equal sizes mean that no entry occurs twice.
    EXPECT_EQ (std::set<std::string> (current.begin(), current.end()).size(), current.size());
    // A record that was not found would keep the default id of -1.
    EXPECT_GE (database->getSampleLibraryByFileUrl (juce::URL (libraries().getChildFile ("Group 000/Renamed.vlbundle"))).sampleLibraryId, 0);
}

TEST_F (VLSearchIndex, AnAdditionDuringARebuildIsListedOnce)
{
    vltest::writeLibraryTree (libraries(), 15, 4);
    const auto preset = libraries().getChildFile ("Group 000/Library 0000.vlbundle/Preset 0.vlpreset");
    const auto path = preset.getFullPathName().toStdString();

    database->rebuildSearchIndexAsync();
    // Lets the rebuild get under way, so that the addition below has a good chance of falling in
    // the middle of it. The result is not checked because the test holds either way.
    vltest::pumpMessagesUntil ([this] { return generation (2).size() > 5; }, 30000);

    // Waits for the rebuild (or, had it finished, runs after it): either way one entry.
    database->addPresetToSearchIndex (preset, preset, "Preset 0", 2);

    // Generation 2 is read under the lock, so no rebuild can be writing to it meanwhile.
    const juce::ScopedLock rl (database->getRebuildLock());
    EXPECT_EQ (database->getCurrentSearchIndex(), 2);

    const auto entries = generation (2);
    EXPECT_EQ (std::count (entries.begin(), entries.end(), "2|" + path + "|Preset 0"), 1);
}

TEST_F (VLSearchIndex, IndexingIntoTheCurrentGenerationWaitsForARebuild)
{
    libraries().getChildFile ("x.vlpreset").create();
    std::atomic<bool> released { false };
    juce::WaitableEvent locked;

    // This thread plays the part of a rebuild: it holds the same lock without touching the index.
    std::thread rebuild ([this, &released, &locked]
    {
        const juce::ScopedLock rl (database->getRebuildLock());
        locked.signal();
        // Gives the main thread time to reach the indexing call while the lock is still held.
        juce::Thread::sleep (50);
        // Set before the lock is released at the end of the scope. If the indexing call really
        // waited, it must therefore see true when it returns.
        released = true;
    });

    // Without this wait the main thread might take the lock first, and the test would prove
    // nothing.
    locked.wait();
    database->indexFolderInCurrentIndex (libraries(), {});
    EXPECT_TRUE (released);
    rebuild.join();
}

TEST_F (VLSearchIndex, DestroyingTheDatabaseStopsALongRebuildBetweenEntries)
{
    // The 1000 presets alone are far more than the 300 calls after which the hook stops the
    // rebuild.
    constexpr int libraryCount = 100, presetsPerLibrary = 10;
    vltest::writeLibraryTree (libraries(), libraryCount, presetsPerLibrary);

    // The rebuild is held half way, between two entries, until the database is asked to
    // stop: destroying it must end the walk there rather than after the last entry.
    std::atomic<int> entriesSeen { 0 };
    juce::WaitableEvent halfWay;
    database->setBetweenWritesHookForTesting ([&]
    {
        // Only the 300th call blocks. Later calls return at once, so a rebuild that ignored the
        // stop would go on writing and fail the size check at the end.
        if (++entriesSeen != 300)
            return;

        halfWay.signal();

        // The hook runs on the rebuild's own thread, so this loop ends when that thread is asked
        // to exit.
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (1);
    });

    database->rebuildSearchIndexAsync();
    ASSERT_TRUE (halfWay.wait (30000));
    // The path has to be fetched while the database object exists; the checks below read the file
    // directly.
    const auto file = databasePath();
    database.reset();

    // Stopped half way, the old generation stays current, and the new one holds no entry
    // written after the stop: each entry is written after one call of the hook.
    EXPECT_EQ (vltest::querySqlite (file, "SELECT value FROM settings WHERE name = 'current_index'"),
               std::vector<std::string> { "1" });
    // The rebuild was held in call 300, before the entry belonging to it, so at most 299 can be
    // there.
    EXPECT_LT (vltest::querySqlite (file, "SELECT path FROM search_index WHERE search_index = 2").size(), 300u);
}

TEST_F (VLSearchIndex, BadFoldersAndValues)
{
    // A missing library folder: the new generation is empty, and current once the rebuild ends.
    rebuildAndWait();
    EXPECT_EQ (database->getCurrentSearchIndex(), 2);
    EXPECT_TRUE (generation (2).empty());

    // A value that is not a number reads 0: nothing is found until a rebuild fills generation 1.
    libraries().getChildFile ("Pad.vlpreset").create();
    // Written behind the database's back, since the test needs a value that is not a number.
    vltest::execSqlite (databasePath(), "UPDATE settings SET value = 'two' WHERE name = 'current_index'");
    EXPECT_EQ (database->getCurrentSearchIndex(), 0);
    EXPECT_TRUE (database->search ("", 2, libraries()).isEmpty());
    rebuildAndWait();
    EXPECT_EQ (database->getCurrentSearchIndex(), 1);
    EXPECT_EQ (database->search ("", 2, libraries()).size(), 1);

    // Symbolic links that lead back up the tree are listed but not followed again.
    const auto loop = libraries().getChildFile ("Deep/Loop");
    libraries().getChildFile ("Deep").createDirectory();
    // Makes Deep/Loop a link to the library folder itself, which contains Deep.
    ASSERT_TRUE (libraries().createSymbolicLink (loop, true));
    rebuildAndWait();
    // If the link were followed, Pad would turn up again under Deep/Loop.
    EXPECT_EQ (database->search ("Pad", 2, libraries()).size(), 1);
    EXPECT_EQ (namesOf (database->search ("Loop", 0, libraries())).joinIntoString (","), "Loop");
}
