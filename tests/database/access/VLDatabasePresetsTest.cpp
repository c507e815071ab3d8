/*
 * Checks how preset rows are inserted, refreshed by their URL, found, moved with their folder and
 * removed. Each test gets a new database file in its own temporary folder, drives it through
 * VLDatabase, and reads results back through its getters or by plain SQL on the same file, which
 * shows what was really stored. A listener records the notifications as text, so that their order
 * and number can be compared exactly.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/access/VLDatabase.h>
#include <support/VLLogCapture.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

namespace
{
struct EventLog : VLDatabase::Listener
{
    // The id is part of the text, so a notification about the wrong row fails the comparison too.
    void entryAdded (int id) override      { events.push_back ("added " + std::to_string (id)); }
    void presetRemoved (int id) override   { events.push_back ("preset removed " + std::to_string (id)); }
    void favoritesChanged() override       { events.push_back ("favourites"); }

    std::vector<std::string> events;
};

class VLDatabasePresets : public ::testing::Test
{
protected:
    void SetUp() override { database.addListener (&events); }
    // Members are destroyed in reverse order, so the log goes before the database; it must be
    // unregistered first or the database would be left with a dangling listener.
    void TearDown() override { database.removeListener (&events); }

    // Each row comes back as one string with its columns joined by "|", such as "Pad|4|12".
    std::vector<std::string> query (const std::string& sql) const
    {
        return vltest::querySqlite (database.getDatabaseFile().getFullPathName().toStdString(), sql);
    }

    // The file has to exist on disk for the tests that register it; create() also makes the
    // missing parent folders, such as "Keys.vlbundle".
    juce::File preset (const juce::String& relative) const
    {
        const auto file = temp.getChildFile (relative);
        file.create();
        return file;
    }

    // Must stay above the database, which takes its path from it and has to be destroyed before
    // the folder is deleted.
    vltest::ScopedTempFolder temp;
    VLDatabase database { {}, temp.getChildFile ("SampleLibrary.db") };
    EventLog events;
};
} // namespace

TEST_F (VLDatabasePresets, APresetRowIsInsertedOnceAndRefreshedByItsUrl)
{
    const juce::URL url ("file:///l/Pad.vlpreset");

    {
        vltest::LogCapture log;
        EXPECT_EQ (database.addOrUpdatePreset ("Pad", juce::URL(), 1, {}, {}), -1);
        EXPECT_EQ (log.count ("Tried to call VLDatabase::addOrUpdatePreset with an empty `fileUrl`. Tsk tsk."), 1);
    }

    const auto id = database.addOrUpdatePreset ("Pad", url, 4, "12", {});
    ASSERT_GT (id, 0);
    // The whole list is compared, so this also shows that the refused call above notified nobody.
    EXPECT_EQ (events.events, std::vector<std::string> { "added " + std::to_string (id) });

    // Known: a -1 library and empty values keep what is stored; the name never changes.
    EXPECT_EQ (database.addOrUpdatePreset ("Other", url, -1, {}, {}), id);
    EXPECT_EQ (query ("SELECT name, sample_library_id, product_id FROM presets"), std::vector<std::string> { "Pad|4|12" });

    // Library 0 is a real value, unlike -1, so it replaces the stored 4, just as "13" replaces
    // "12".
    EXPECT_EQ (database.addOrUpdatePreset ("Other", url, 0, "13", juce::MemoryBlock ("bm", 2)), id);
    const auto row = database.getPresetByFileUrl (url);
    EXPECT_EQ (row.sampleLibraryId, 0);
    EXPECT_EQ (row.productId, "13");
    EXPECT_EQ (row.appleBookmark, juce::MemoryBlock ("bm", 2));
    EXPECT_EQ (row.name, "Pad");
    // Still only the event of the insertion: refreshing a known row does not announce it as added.
    EXPECT_EQ (events.events.size(), 1u);

    EXPECT_EQ (database.getPresetsOfSampleLibrary (0).size(), 1);
    EXPECT_EQ (database.getPreset (id).presetId, id);
    EXPECT_EQ (database.getPreset (id + 100).presetId, -1);
}

TEST_F (VLDatabasePresets, AFailedWriteIsAFailure)
{
    const juce::URL url ("file:///l/Pad.vlpreset");
    const auto id = database.addOrUpdatePreset ("Pad", url, 4, {}, {});
    ASSERT_GT (id, 0);

    // Set after the row exists, so the insertion succeeds and only the refresh of the found row is
    // refused.
    vltest::execSqlite (database.getDatabaseFile().getFullPathName().toStdString(),
                        "CREATE TRIGGER refuse BEFORE UPDATE ON presets BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    vltest::LogCapture log;
    // The row was found, yet its id must not be returned when the new library 5 could not be
    // stored.
    EXPECT_EQ (database.addOrUpdatePreset ("Pad", url, 5, {}, {}), -1);
    EXPECT_EQ (log.count ("SQLite error: refused: constraint failed"), 1);
}

TEST_F (VLDatabasePresets, RegisteringAPresetFileMakesItsLibraryAndProductRows)
{
    struct Case
    {
        const char* what;
        const char* file;
        juce::String productId;
        // Stores the product with a price of 5 beforehand, which later tells a kept row from a new
        // one.
        bool productRowBefore;
        // Expected:
        bool inLibrary;
        // Rows expected for this case's own product id, looked at only when that id is positive.
        int productRows;
    };

    const Case cases[] = {
        { "a loose preset", "Loose/Pad.vlpreset", {}, false, false, 0 },
        { "a preset of a bundle", "Strings.vlbundle/Legato.vlpreset", {}, false, true, 0 },
        { "a library's product is made a row of its own", "Keys.vlbundle/Soft.vlpreset", "42", false, true, 1 },
        { "a known product is left alone", "Organ.vlbundle/Full.vlpreset", "43", true, true, 1 },
        { "a product id that is not positive makes no product", "Loose/Neg.vlpreset", "-3", false, false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto file = preset (c.file);
        // Empty text gives 0 and "-3" gives -3, so only products 42 and 43 reach the product
        // checks below.
        const auto number = c.productId.getIntValue();

        if (c.productRowBefore)
            database.addOrUpdateProduct (number, "Stored", {}, {}, {}, {}, {}, 5.0f, {}, -1, 0, {}, {}, false, 0);

        juce::String libraryName, productId (c.productId);
        int sampleLibraryId = -1;
        // The library id is passed as a variable holding -1 and filled in by the call when the
        // preset lies in a bundle; the checks below rely on it.
        const auto id = database.addPresetFile (file, "Name", libraryName, sampleLibraryId, productId);
        ASSERT_GT (id, 0) << c.what;

        const auto row = database.getPreset (id);
        EXPECT_EQ (row.fileUrl, juce::URL (file)) << c.what;
        EXPECT_EQ (row.productId, c.productId) << c.what;
        EXPECT_EQ (row.sampleLibraryId, sampleLibraryId) << c.what;

        if (c.inLibrary)
        {
            const auto library = database.getSampleLibrary (sampleLibraryId);
            // The library is the folder around the preset: "Keys.vlbundle" for
            // "Keys.vlbundle/Soft.vlpreset".
            EXPECT_EQ (library.fileUrl, juce::URL (file.getParentDirectory())) << c.what;
        }
        else
        {
            EXPECT_EQ (sampleLibraryId, -1) << c.what;
        }

        if (number > 0)
        {
            EXPECT_EQ (query ("SELECT count(*) FROM products WHERE product_id = " + std::to_string (number)),
                       std::vector<std::string> { std::to_string (c.productRows) }) << c.what;
            // A price still at 5 proves that registering the preset did not overwrite product 43;
            // the row made for 42 starts at 0.
            EXPECT_EQ (database.getProductByProductId (number).price, c.productRowBefore ? 5.0f : 0.0f) << c.what;
        }
    }

    // The cases share one database, so this total covers them all: 42 and 43, and nothing for the
    // empty ids or for -3.
    EXPECT_EQ (query ("SELECT count(*) FROM products"), std::vector<std::string> { "2" });
}

TEST_F (VLDatabasePresets, FavouritesRemovalAndMovedFolders)
{
    const auto lib = temp.getChildFile ("Lib");
    // Inserted as "b", "A", "c", so a list in order of insertion would not pass the name check
    // below.
    const auto a = database.addOrUpdatePreset ("b", juce::URL (lib.getChildFile ("a.vlpreset")), -1, {}, {});
    const auto b = database.addOrUpdatePreset ("A", juce::URL (lib.getChildFile ("sub/b.vlpreset")), -1, {}, {});
    // "Library" begins with the text "Lib" but is another folder; matching the bare prefix would
    // wrongly move this preset.
    const auto c = database.addOrUpdatePreset ("c", juce::URL (temp.getChildFile ("Library/c.vlpreset")), -1, {}, {});
    // Drops the three "added" events so that the next check sees only what the toggle sends.
    events.events.clear();

    EXPECT_EQ (database.togglePresetFavorite (999).presetId, -1);
    EXPECT_TRUE (events.events.empty());

    for (const auto id : { a, b, c })
        EXPECT_TRUE (database.togglePresetFavorite (id).isFavorite);

    juce::StringArray favourites;
    for (const auto& p : database.getFavoritePresets())
        favourites.add (p.name);
    EXPECT_EQ (favourites.joinIntoString (","), "A,b,c");

    // A renamed folder takes its presets' rows, and so their favourites, with it.
    const auto renamed = temp.getChildFile ("Lib 2");
    EXPECT_FALSE (database.updateMovedPresets ({}, renamed));
    // Neither folder is created on disk: the move is made on the stored URLs alone, and the path
    // below the folder, "sub/b.vlpreset", is kept.
    ASSERT_TRUE (database.updateMovedPresets (lib, renamed));
    EXPECT_TRUE (database.getPresetByFileUrl (juce::URL (renamed.getChildFile ("sub/b.vlpreset"))).isFavorite);
    EXPECT_EQ (database.getPresetByFileUrl (juce::URL (lib.getChildFile ("a.vlpreset"))).presetId, -1);
    EXPECT_EQ (database.getPreset (c).fileUrl, juce::URL (temp.getChildFile ("Library/c.vlpreset")));

    events.events.clear();
    database.removePreset (b);
    // The removed preset was a favourite, yet only its removal is announced, with no "favourites"
    // event.
    EXPECT_EQ (events.events, (std::vector<std::string> { "preset removed " + std::to_string (b) }));
    EXPECT_EQ (database.getPreset (b).presetId, -1);
}
