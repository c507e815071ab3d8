/*
 * Checks which product values a write replaces and which it keeps, what a new row gets by default,
 * which ids are refused, and how products are listed and removed. Products are written through one
 * helper that takes a struct of arguments, so a test can change or leave out a single value and
 * compare the row read back with an earlier one. The last test covers the list of temporary
 * folders, where adding a known path again renews its time instead of making a second row. Each
 * test works on a new database file in its own temporary folder.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/access/VLDatabase.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

namespace
{
class VLDatabaseProducts : public ::testing::Test
{
protected:
    // Declared before the database so that the folder outlives it.
    vltest::ScopedTempFolder folder;
    VLDatabase database { {}, folder.getChildFile ("SampleLibrary.db") };

    /** Every argument given, so a case can leave out one. */
    struct Arguments
    {
        juce::String name = "Strings";
        juce::URL coverArtUrl { "https://example.invalid/cover.png" };
        VLVersionNumber latestVersion { 1, 4, 0 };
        VLVersionNumber downloadedVersion { 1, 2, 0 };
        juce::String shortDescription = "Short";
        juce::String longDescription = "Long";
        float price = 19.5f;
        juce::String publisherName = "Publisher";
        int publisherId = 12;
        juce::int64 releaseDate = 1700000000000;
        juce::URL onlineUrl { "https://example.invalid/p" };
        juce::String installationDirectory = "Strings";
        bool preserveArchiveHierarchy = true;
        int sortOrder = 3;
    };

    // Spreads the struct over the long positional parameter list. Returns what the database
    // returns: the product id when written, -1 when refused.
    int add (int productId, const Arguments& a)
    {
        return database.addOrUpdateProduct (productId, a.name, a.coverArtUrl, a.latestVersion, a.downloadedVersion,
                                            a.shortDescription, a.longDescription, a.price, a.publisherName, a.publisherId,
                                            a.releaseDate, a.onlineUrl, a.installationDirectory, a.preserveArchiveHierarchy,
                                            a.sortOrder);
    }

    /** The arguments with every value "not given". */
    static Arguments nothingGiven()
    {
        // Values are matched to the fields by position, so this list must follow the order of
        // declaration in Arguments. Empty text, URLs and versions, a price or publisher id of -1
        // and a release date of 0 mean "not given"; the archive flag and sort order have no such
        // value, so false and 0 are written.
        return { {}, juce::URL(), {}, {}, {}, {}, -1.0f, {}, -1, 0, juce::URL(), {}, false, 0 };
    }
};
} // namespace

TEST_F (VLDatabaseProducts, ValuesNotGivenKeepWhatIsStored)
{
    ASSERT_EQ (add (1042, {}), 1042);
    // The row every case is compared with; the loop restores these values after each case.
    const auto stored = database.getProductByProductId (1042);

    struct Case
    {
        const char* what;
        // Resets one field to its "not given" value; the check beside it then compares that same
        // field with the stored row.
        std::function<void (Arguments&)> leaveOut;
        std::function<bool (const VLProductRecord&)> kept;
    };

    const Case cases[] = {
        { "name", [] (auto& a) { a.name = {}; }, [&] (const auto& r) { return r.name == stored.name; } },
        { "cover art", [] (auto& a) { a.coverArtUrl = {}; }, [&] (const auto& r) { return r.coverArtUrl == stored.coverArtUrl; } },
        { "latest version", [] (auto& a) { a.latestVersion = {}; }, [&] (const auto& r) { return r.latestVersion == stored.latestVersion; } },
        { "downloaded version", [] (auto& a) { a.downloadedVersion = {}; }, [&] (const auto& r) { return r.downloadedVersion == stored.downloadedVersion; } },
        { "short description", [] (auto& a) { a.shortDescription = {}; }, [&] (const auto& r) { return r.shortDescription == stored.shortDescription; } },
        { "long description", [] (auto& a) { a.longDescription = {}; }, [&] (const auto& r) { return r.longDescription == stored.longDescription; } },
        { "price", [] (auto& a) { a.price = -1.0f; }, [&] (const auto& r) { return r.price == stored.price; } },
        { "publisher name", [] (auto& a) { a.publisherName = {}; }, [&] (const auto& r) { return r.publisherName == stored.publisherName; } },
        { "publisher id", [] (auto& a) { a.publisherId = -1; }, [&] (const auto& r) { return r.publisherId == stored.publisherId; } },
        { "release date", [] (auto& a) { a.releaseDate = 0; }, [&] (const auto& r) { return r.releaseDate == stored.releaseDate; } },
        { "online URL", [] (auto& a) { a.onlineUrl = {}; }, [&] (const auto& r) { return r.onlineUrl == stored.onlineUrl; } },
        { "installation folder", [] (auto& a) { a.installationDirectory = {}; }, [&] (const auto& r) { return r.installationDirectory == stored.installationDirectory; } },
    };

    for (const auto& c : cases)
    {
        // Every other value changes; the one left out stays.
        Arguments changed { "Strings 2", juce::URL ("https://example.invalid/c2.png"), { 2, 0, 0 }, { 1, 9, 0 }, "S2", "L2", 29.5f,
                            "P2", 13, 1800000000000, juce::URL ("https://example.invalid/p2"), "Strings2", false, 7 };
        c.leaveOut (changed);
        ASSERT_EQ (add (1042, changed), 1042);

        const auto row = database.getProductByProductId (1042);
        EXPECT_TRUE (c.kept (row)) << c.what << ": " << vltest::describe (row);
        // The same row id shows that the row was updated in place, not deleted and inserted anew.
        EXPECT_EQ (row.id, stored.id) << c.what;
        // Changes in every case from 3 to 7, which also proves that the write took place and the
        // kept value is not just an untouched row.
        EXPECT_EQ (row.sortOrder, 7) << c.what;
        EXPECT_FALSE (row.preserveArchiveHierarchy) << c.what;

        // Back to the stored values for the next case.
        add (1042, {});
    }

    // Nothing given at all: only the archive flag and the sort order are written.
    ASSERT_EQ (add (1042, nothingGiven()), 1042);
    // The loop ended by restoring the stored values, so the snapshot is the right starting point;
    // only the two values that are always written differ.
    auto expected = stored;
    expected.preserveArchiveHierarchy = false;
    expected.sortOrder = 0;
    EXPECT_EQ (vltest::describe (database.getProductByProductId (1042)), vltest::describe (expected));
    // All the writes above share product id 1042 and must have ended in one row.
    EXPECT_EQ (database.getAllProducts().size(), 1);
}

TEST_F (VLDatabaseProducts, ANewProductTakesTheDefaultsForValuesNotGiven)
{
    // 0 is a valid product id, so success here is a result of 0; only negative results mean
    // failure.
    ASSERT_EQ (add (0, nothingGiven()), 0);
    const auto row = database.getProductByProductId (0);

    VLProductRecord expected;
    // The row id is chosen by the database, so it is copied over to let the remaining fields be
    // compared as a whole with a default record.
    expected.id = row.id;
    expected.productId = 0;
    EXPECT_EQ (vltest::describe (row), vltest::describe (expected)); // price 0, publisher id -1
    EXPECT_GT (row.id, 0);
}

TEST_F (VLDatabaseProducts, NegativeProductIdsWriteNothing)
{
    // The other arguments are complete, so the negative id alone is the cause of the refusal.
    for (const int productId : { -1, -5 })
        EXPECT_EQ (add (productId, {}), -1);

    EXPECT_TRUE (database.getAllProducts().isEmpty());
    // Counts in the file itself, so a row that the list merely left out would still be noticed.
    EXPECT_EQ (vltest::querySqlite (database.getDatabaseFile().getFullPathName().toStdString(), "SELECT count(*) FROM products"),
               std::vector<std::string> { "0" });
}

TEST_F (VLDatabaseProducts, LookupsListsAndRemovals)
{
    // A missing product gives a record with both ids at -1, not an error.
    const auto missing = database.getProductByProductId (77);
    EXPECT_EQ (missing.id, -1);
    EXPECT_EQ (missing.productId, -1);
    EXPECT_FALSE (database.removeProductByProductId (77));

    // Added out of order and in mixed case: plain byte order would put "Zed" before "alpha". The
    // fourth name begins with a byte above the ASCII range and therefore sorts last.
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>> { { 1, "gamma" }, { 2, "Beta" }, { 3, "alpha" }, { 4, "\xc3\x89tude" }, { 5, "Zed" } })
    {
        auto arguments = nothingGiven();
        // The bytes must be read as UTF-8; a juce::String built directly from a char pointer
        // expects ASCII.
        arguments.name = juce::String::fromUTF8 (name);
        add (id, arguments);
    }

    juce::StringArray names;
    for (const auto& product : database.getAllProducts())
        names.add (product.name);

    // NOCASE folds ASCII letters only; other characters compare by their bytes.
    EXPECT_EQ (names.joinIntoString (","), juce::String::fromUTF8 ("alpha,Beta,gamma,Zed,\xc3\x89tude"));

    EXPECT_TRUE (database.removeProductByProductId (2));
    EXPECT_EQ (database.getProductByProductId (2).id, -1);
    // The record is looked up first because this overload takes a product rather than an id.
    EXPECT_TRUE (database.removeProduct (database.getProductByProductId (3)));
    EXPECT_EQ (database.getAllProducts().size(), 3);
}

TEST_F (VLDatabaseProducts, TemporaryFoldersAreRecordedOnceAndMoveForwardInTime)
{
    EXPECT_EQ (database.findTempDirectory ("/tmp/a").tempDirectoryId, -1);

    ASSERT_TRUE (database.addTempDirectory ("/tmp/a"));
    ASSERT_TRUE (database.addTempDirectory ("/tmp/b"));
    const auto first = database.findTempDirectory ("/tmp/a");
    EXPECT_GT (first.tempDirectoryId, 0);

    // Times are in milliseconds; without a pause both folders could carry the same time, and the
    // order checked below would not be certain.
    juce::Thread::sleep (5);
    const auto beforeSecond = juce::Time::currentTimeMillis();
    // Adding a known path succeeds and moves its time forward, so "/tmp/a" passes from oldest to
    // newest.
    ASSERT_TRUE (database.addTempDirectory ("/tmp/a"));

    const auto all = database.getAllTempDirectories();
    ASSERT_EQ (all.size(), 2);
    EXPECT_EQ (all[0].path, "/tmp/b"); // oldest first
    EXPECT_EQ (all[1].path, "/tmp/a");
    // The id from before the second call still holds, so the removal further down can use it.
    EXPECT_EQ (all[1].tempDirectoryId, first.tempDirectoryId);
    // Together with the next check this encloses the new time between the clock before the call
    // and the clock now, so the old time would fail.
    EXPECT_GE (all[1].createdAt, beforeSecond);
    EXPECT_LE (all[1].createdAt, juce::Time::currentTimeMillis());

    // Paths compare byte for byte.
    EXPECT_EQ (database.findTempDirectory ("/tmp/A").tempDirectoryId, -1);
    // A trailing slash makes it another path: nothing is normalised before comparing.
    EXPECT_EQ (database.findTempDirectory ("/tmp/a/").tempDirectoryId, -1);

    EXPECT_TRUE (database.removeTempDirectory (first.tempDirectoryId));
    EXPECT_EQ (database.findTempDirectory ("/tmp/a").tempDirectoryId, -1);
    // This differs from removing a missing product, which returns false.
    EXPECT_TRUE (database.removeTempDirectory (999)); // nothing to remove is not a failure
}
