/*
 * Checks how the product list and the products table follow each other. The list is built from the
 * table at start, a catalog reply updates both, and purchases and library details then change
 * single products in the list. Tests that write rows directly call restart or fetchLibraryDetails
 * afterwards, since the client does not see such a change by itself.
 */
#include "VLCatalogTest.h"

#include "support/VLLogCapture.h"

using vltest::CatalogTest;

namespace
{
// Both ends are included, so range (1, 6) gives six ids.
juce::Array<int> range (int first, int last)
{
    juce::Array<int> ids;

    for (int id = first; id <= last; ++id)
        ids.add (id);

    return ids;
}
} // namespace

TEST_F (CatalogTest, theListStartsFromTheProductsTable)
{
    database().addOrUpdateProduct (7, "Strings", juce::URL ("https://example.test/s.png"), { 1, 2, 0 }, { 1, 0, 0 },
                                   "short", "long", 12.5f, "Maker", 9, 86400000, juce::URL ("https://example.test/s"),
                                   "Strings", true, 3);
    // The row was written behind the client's back; only a new start reads it into the list.
    restart();

    ASSERT_EQ (client().getProducts().size(), 1);
    const auto& product = *client().getProducts()[0];
    EXPECT_EQ (product.id, "7");
    EXPECT_EQ (product.title, "Strings");
    // The table holds the price as a number, and the text is made from it with two decimals: 12.5
    // becomes "$12.50".
    EXPECT_EQ (product.price, "$12.50");
    EXPECT_FLOAT_EQ (product.priceRaw, 12.5f);
    EXPECT_EQ (product.thumbnail, "https://example.test/s.png");
    EXPECT_EQ (product.url, "https://example.test/s");
    EXPECT_EQ (product.version, (VLVersionNumber { 1, 2, 0 }));
    EXPECT_EQ (product.downloadedVersion, (VLVersionNumber { 1, 0, 0 }));
    EXPECT_EQ (product.publisherId, "9");
    EXPECT_EQ (product.releaseDate, 86400000);
    EXPECT_EQ (product.installationDirectory, "Strings");
    EXPECT_TRUE (product.preserveArchiveHierarchy);
    EXPECT_EQ (product.sortOrder, 3);
    // Purchases are not read from the table, so a product starts unmarked until a purchases reply
    // arrives.
    EXPECT_FALSE (product.purchased);
}

TEST_F (CatalogTest, rowsMissingFromTheCatalogGoOnlyWhenFewerThanHalfOfThemWould)
{
    // With 10 rows, 4 missing ones are removed, but 5 are exactly half and all 10 rows stay, as
    // they do for an empty catalog. The list is not protected this way: it shrinks to what the
    // catalog names, here 5 and 0 products.
    const struct { const char* name; std::string catalog; juce::Array<int> rowsLeft; int products; } cases[] = {
        { "4 of 10 missing", catalogOf ({ 1, 2, 3, 4, 5, 6 }), range (1, 6),  6 },
        { "5 of 10 missing", catalogOf ({ 1, 2, 3, 4, 5 }),    range (1, 10), 5 },
        { "empty catalog",   "[]",                             range (1, 10), 0 },
    };

    for (const auto& c : cases)
    {
        // The case before leaves a different number of rows, so the table is emptied and filled
        // again to make the half count from 10.
        for (const auto id : rowIds())
            database().removeProductByProductId (id);

        for (int id = 1; id <= 10; ++id)
            addRow (id, "Product " + juce::String (id));

        restart();
        ASSERT_EQ (client().getProducts().size(), 10) << c.name;

        serveCatalog (c.catalog);
        EXPECT_EQ (fetchCatalog(), "updated") << c.name;
        EXPECT_EQ (rowIds(), c.rowsLeft) << c.name;
        EXPECT_EQ (client().getProducts().size(), c.products) << c.name;
    }
}

TEST_F (CatalogTest, absentKeysKeepWhatAProductHadAndEveryDuplicateIsUpdated)
{
    serveCatalog (R"([{"id": "7", "title": "First", "sort_order": 5, "installation_directory": "Lib",
                       "preserve_archive_hierarchy": true, "url": "https://example.test/p"}])");
    ASSERT_EQ (fetchCatalog(), "updated");
    // Puts a second product with the same id into the list directly. It comes after the first and
    // has no values of its own yet.
    VLOnlineManagerTestAccess::addProduct (client(), "7");

    // Names only the id and the title, so the other values checked below can only come from the
    // first catalog.
    serveCatalog (R"([{"id": "7", "title": "Second"}])");
    ASSERT_EQ (fetchCatalog(), "updated");

    ASSERT_EQ (client().getProducts().size(), 2);
    const auto& kept = *client().getProducts()[0];
    EXPECT_EQ (kept.title, "Second");
    EXPECT_EQ (kept.sortOrder, 5);
    EXPECT_EQ (kept.installationDirectory, "Lib");
    EXPECT_TRUE (kept.preserveArchiveHierarchy);
    EXPECT_EQ (kept.url, "https://example.test/p");
    EXPECT_EQ (client().getProducts()[1]->title, "Second");
    // The duplicate gets the new title but not the first product's sort order: an absent key keeps
    // what each product had itself, here 0.
    EXPECT_EQ (client().getProducts()[1]->sortOrder, 0);
}

TEST_F (CatalogTest, catalogValuesReachTheTableAndReadBackAtTheNextStart)
{
    // The release date comes in seconds and is kept in milliseconds, 86400 becoming 86400000. Rows
    // are keyed by a number, so "abc" lands in row 0 and "77x" in row 77. Product 55 has no title
    // and gets no row, and the last entry is not an object and adds no product.
    serveCatalog (R"([{"id": "1", "title": "Dated", "release_date": 86400, "price": "$1.00"},
                      {"id": "2", "title": "Priced", "price": "$12.50"},
                      {"id": "3", "title": "Free", "price": "FREE"},
                      {"id": "4", "title": "Blank", "price": ""},
                      {"id": "abc", "title": "Lettered", "price": "$2.00"},
                      {"id": 123, "title": "Numbered", "price": "$3.00"},
                      {"id": "77x", "title": "Suffixed", "price": "$3.00"},
                      {"id": "55", "price": "$4.00"},
                      "not a product"])");

    const vltest::LogCapture log (300);
    ASSERT_EQ (fetchCatalog(), "updated");
    // The whole catalog, odd entries included, leads to a single log message.
    EXPECT_EQ (log.getNewMessages().size(), 1) << log.getNewMessages().joinIntoString ("\n");

    EXPECT_EQ (client().getProductById ("123")->title, "Numbered");
    EXPECT_EQ (client().getProductById ("1")->releaseDate, 86400000);
    EXPECT_EQ (rowIds(), (juce::Array<int> { 0, 1, 2, 3, 4, 77, 123 }));
    EXPECT_EQ (database().getProductByProductId (0).name, "Lettered");
    EXPECT_EQ (database().getProductByProductId (1).releaseDate, 86400000);
    EXPECT_FLOAT_EQ (database().getProductByProductId (2).price, 12.5f);
    EXPECT_FLOAT_EQ (database().getProductByProductId (3).price, 0.0f);
    EXPECT_FLOAT_EQ (database().getProductByProductId (4).price, 0.0f);

    // From here the list comes from the table, so what the table cannot hold is lost: "FREE" reads
    // back as "$0.00" and "abc" is now known as "0".
    restart();
    EXPECT_EQ (client().getProductById ("2")->price, "$12.50");
    EXPECT_EQ (client().getProductById ("3")->price, "$0.00");
    EXPECT_EQ (client().getProductById ("0")->title, "Lettered");
    EXPECT_EQ (client().getProductById ("55"), nullptr);
}

TEST_F (CatalogTest, purchasesMarkProductsAndBareOnesLastOnlyUntilTheNextCatalog)
{
    serveCatalog (catalogOf ({ 123, 124 }));
    ASSERT_EQ (fetchCatalog(), "updated");
    // Set by hand, so the reply below, which does not name 124, has to take the mark away again.
    client().getProductById ("124")->purchased = true;

    // Ids may be numbers or strings. 456 is not in the catalog, so it is added at the end of the
    // list as a bare product without a title.
    servePurchases (R"({"purchases": [123, "456"]})");
    ASSERT_EQ (fetchPurchases(), "updated");

    EXPECT_EQ (listIds(), (juce::StringArray { "123", "124", "456" }));
    EXPECT_TRUE (client().getProductById ("123")->purchased);
    EXPECT_FALSE (client().getProductById ("124")->purchased);
    EXPECT_TRUE (client().getProductById ("456")->purchased);
    EXPECT_EQ (client().getProductById ("456")->title, "");

    // The same catalog again drops 456 from the list, and without a title it never got a row.
    ASSERT_EQ (fetchCatalog(), "updated");
    EXPECT_EQ (listIds(), (juce::StringArray { "123", "124" }));
    EXPECT_EQ (rowIds(), (juce::Array<int> { 123, 124 }));
}

TEST_F (CatalogTest, libraryDetailsAreReadAgainAndAProductWithoutItsRowLeaves)
{
    serveCatalog (catalogOf ({ 5, 6 }));
    ASSERT_EQ (fetchCatalog(), "updated");
    // Changes the versions in the table only; the client still holds those from the catalog.
    database().addOrUpdateProduct (6, "Product 6", {}, { 2, 0, 0 }, { 1, 5, 0 }, {}, {}, -1.0f, {}, -1, 0, {}, {}, false, 0);
    database().removeProductByProductId (5);

    // Product 5 has lost its row and leaves the list, 6 takes over the new versions, and 99 is in
    // neither place and changes nothing.
    client().fetchLibraryDetails (5);
    client().fetchLibraryDetails (6);
    client().fetchLibraryDetails (99);

    EXPECT_EQ (listIds(), (juce::StringArray { "6" }));
    EXPECT_EQ (client().getProductById ("6")->version, (VLVersionNumber { 2, 0, 0 }));
    EXPECT_EQ (client().getProductById ("6")->downloadedVersion, (VLVersionNumber { 1, 5, 0 }));
}
