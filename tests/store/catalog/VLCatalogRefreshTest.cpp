/*
 * Checks what catalog, purchases and cover replies do to the product list, the products table, the
 * login and the cover cache. refreshCatalog asks for both endpoints and is limited by the
 * fixture's clock, now, while fetchCatalog and fetchPurchases ask for one and return its outcome
 * as "updated" or "failed: " with a text. List and table carry over from one loop pass to the
 * next, so the order of the cases matters in several tests.
 */
#include "VLCatalogTest.h"

#include "foundation/files/VLFolders.h"
#include "store/catalog/VLCoverCacheFile.h"
#include "store/client/VLStoreReply.h"
#include "support/VLLogCapture.h"

using vltest::CatalogTest;

namespace
{
const std::string catalogPath = "/store/product_catalog.json";

// Encodes a small picture in memory, so the cover tests have bytes that really decode as PNG and
// need no file on disk.
std::string pngBytes()
{
    juce::Image image (juce::Image::RGB, 4, 3, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

/** The products table as the ids of the list's titled products, in order. */
juce::Array<int> titledIds (const VLOnlineManager& client)
{
    juce::Array<int> ids;

    // A product without a title gets no row, so it is left out here as well.
    for (const auto& product : client.getProducts())
        if (product->title.isNotEmpty())
            ids.add (product->id.getIntValue());

    // Numeric order matches that of rowIds and makes the comparison independent of the order in
    // the catalog.
    ids.sort();
    return ids;
}
} // namespace

TEST_F (CatalogTest, twoRefreshesWithinAnHourFetchOnce)
{
    serveCatalog (catalogOf ({ 1 }));
    servePurchases (R"({"purchases": []})");

    client().refreshCatalog();
    ASSERT_TRUE (waitForEvents (2));
    // Exactly one hour, 3600000 ms, still counts as within the hour. The one millisecond added
    // further down is what lets the next refresh through.
    now += 3600 * 1000;
    client().refreshCatalog();
    // A skipped refresh announces nothing, so there is no event to wait for. The pause gives an
    // unwanted request time to reach the server.
    vltest::pumpMessagesFor (100);
    EXPECT_EQ (server.getHits (catalogPath), 1);

    now += 1;
    client().refreshCatalog();
    ASSERT_TRUE (waitForEvents (4));
    EXPECT_EQ (server.getHits (catalogPath), 2);
    EXPECT_EQ (record.events.joinIntoString (","), "updated,updated,updated,updated");
}

TEST_F (CatalogTest, afterAFailedFetchTheNextRefreshFetches)
{
    route ("GET", "/product_catalog.json", json (500, R"({"message": "down"})"));
    servePurchases (R"({"purchases": []})");

    client().refreshCatalog();
    // One event is the failed catalog, the other the purchases, which are still asked for when the
    // catalog fails.
    ASSERT_TRUE (waitForEvents (2));
    EXPECT_EQ (record.events[0], "failed: Server response: down");

    serveCatalog (catalogOf ({ 1 }));
    // The clock has not moved since the failure. If a failed fetch started the hour, this refresh
    // would be skipped and the wait below would run out.
    client().refreshCatalog();
    ASSERT_TRUE (waitForEvents (4));
    EXPECT_EQ (server.getHits (catalogPath), 2);
    EXPECT_EQ (listIds(), (juce::StringArray { "1" }));
}

TEST_F (CatalogTest, theLoggedInHeaderEndsALoginUnlessItIsExactlyTrue)
{
    // The header's name matches in any case, but its value must be exactly "true": "TRUE" and an
    // empty value both end the login. A reply without the header leaves it alone.
    const struct { const char* name; std::vector<std::pair<std::string, std::string>> headers; bool staysLoggedIn; } cases[] = {
        { "absent",             {},                                  true },
        { "true",               { { "X-User-Logged-In", "true" } },  true },
        { "upper-case value",   { { "X-User-Logged-In", "TRUE" } },  false },
        { "lower-case name",    { { "x-user-logged-in", "false" } }, false },
        { "empty value",        { { "X-User-Logged-In", "" } },      false },
    };

    for (const auto& c : cases)
    {
        // The catalog goes first, so the purchases pass finds product 2 in the list and marks it.
        for (const bool purchases : { false, true })
        {
            // The pass before may have ended the login, so each one begins with a token again.
            holdToken();
            record.events.clear();
            serveCatalog (catalogOf ({ 1, 2 }), c.headers);
            servePurchases (R"({"purchases": [2]})", c.headers);

            purchases ? fetchPurchases() : fetchCatalog();
            // An ended login adds "logged out" ahead of "updated", hence two events instead of
            // one.
            waitForEvents (c.staysLoggedIn ? 1 : 2);

            EXPECT_EQ (client().isLoggedIn(), c.staysLoggedIn) << c.name << (purchases ? " purchases" : " catalog");
            EXPECT_EQ (record.events.joinIntoString (","), c.staysLoggedIn ? "updated" : "logged out,updated")
                << c.name << (purchases ? " purchases" : " catalog");
        }

        // The list and the purchase mark are checked in the cases that end the login too: the body
        // of such a reply is still used.
        EXPECT_EQ (listIds(), (juce::StringArray { "1", "2" })) << c.name;
        EXPECT_TRUE (client().getProductById ("2")->purchased) << c.name;
    }
}

TEST_F (CatalogTest, failedRepliesOfEitherEndpointLeaveListAndTableAsTheyWere)
{
    const auto oversized = std::string ((size_t) VLStoreReply::maxBodyBytes + 1, ' ');

    auto stalled = json (200, "[]");
    stalled.delivery = Delivery::stall;

    // The endpoints want different shapes, the catalog an array and the purchases an object with
    // "purchases", so the same body can fail for one and be right for the other. "updated" marks
    // such a fitting pair, which the loop skips.
    const struct { const char* name; Reply reply; juce::String catalogError, purchasesError; } cases[] = {
        { "time-out",        stalled,                             VLStoreReply::connectionFailedText, VLStoreReply::connectionFailedText },
        { "HTTP error",      json (503, R"({"error": "busy"})"),  "Server response: busy",            "Server response: busy" },
        { "malformed JSON",  json (200, "[{\"id\": 1,"),          VLStoreReply::unparsableText,       VLStoreReply::unparsableText },
        { "oversized body",  json (200, oversized),               VLStoreReply::tooLargeText,         VLStoreReply::tooLargeText },
        { "object catalog",  json (200, R"({"purchases": [1]})"), VLStoreReply::unparsableText,       "updated" },
        { "array purchases", json (200, "[1]"),                   "updated",                          VLStoreReply::unparsableText },
        { "no purchases",    json (200, R"({"bought": [1]})"),    VLStoreReply::unparsableText,       VLStoreReply::unparsableText },
    };

    // Puts products 1 and 2 in the list and the table, the state that each failure below must
    // leave untouched.
    serveCatalog (catalogOf ({ 1, 2 }));
    ASSERT_EQ (fetchCatalog(), "updated");

    for (const auto& c : cases)
    {
        for (const bool purchases : { false, true })
        {
            const auto& expected = purchases ? c.purchasesError : c.catalogError;

            if (expected == "updated")
                continue;

            route ("GET", purchases ? "/api/products/purchased" : "/product_catalog.json", c.reply);
            const auto outcome = purchases ? fetchPurchases() : fetchCatalog();

            EXPECT_EQ (outcome, "failed: " + expected) << c.name << (purchases ? " purchases" : " catalog");
            EXPECT_EQ (listIds(), (juce::StringArray { "1", "2" })) << c.name;
            // The bodies of wrong shape name product 1, so a purchases reply that was applied
            // despite its failure would show up as a mark here.
            EXPECT_FALSE (client().getProductById ("1")->purchased) << c.name;
            EXPECT_EQ (rowIds(), (juce::Array<int> { 1, 2 })) << c.name;
        }
    }
}

TEST_F (CatalogTest, theTableEqualsTheListAfterEachCatalogReply)
{
    // The catalogs build on each other: the second adds 4, the third drops 1, and the last drops 4
    // and brings 9, which has no title and therefore no row. Each step loses fewer than half of
    // the rows, so the missing ones are really removed.
    for (const auto& catalog : { catalogOf ({ 1, 2, 3 }), catalogOf ({ 1, 2, 3, 4 }), catalogOf ({ 2, 3, 4 }),
                                 std::string (R"([{"id": "2", "title": "Two"}, {"id": "9"}, {"id": "3", "title": "Three"}])") })
    {
        serveCatalog (catalogOf ({}));
        serveCatalog (catalog);
        ASSERT_EQ (fetchCatalog(), "updated") << catalog;
        EXPECT_EQ (rowIds(), titledIds (client())) << catalog;
    }
}

TEST_F (CatalogTest, theListIsAnnouncedAfterTheCoversQueuedBeforeIt)
{
    const auto png = pngBytes();
    ASSERT_FALSE (png.empty());

    Reply cover;
    cover.body = png;
    // The delay makes the order visible: an announcement that did not wait for the covers would
    // come before their files exist.
    cover.delayMs = 200;
    cover.headers = { { "Content-Type", "image/png" } };
    route ("GET", "/covers/a.png", cover);
    route ("GET", "/covers/b.png", cover);

    serveCatalog (R"([{"id": "1", "title": "A", "thumbnail": ")" + server.address ("/store/covers/a.png").toStdString()
                  + R"("}, {"id": "2", "title": "B", "thumbnail": ")" + server.address ("/store/covers/b.png").toStdString()
                  + R"("}])");
    servePurchases (R"({"purchases": [1]})");
    ASSERT_EQ (fetchCatalog(), "updated");

    juce::Array<bool> cachedWhenAnnounced;
    struct Check : VLOnlineManager::Listener
    {
        std::function<void()> onUpdate;
        void productListUpdated() override { onUpdate(); }
    } check;

    check.onUpdate = [&]
    {
        // Runs inside the announcement and notes for each product whether its cover file exists at
        // that moment, not later when the test looks.
        for (const auto& product : client().getProducts())
            cachedWhenAnnounced.add (getCoverCacheFile (product->thumbnail).existsAsFile());
    };

    // Added only after the catalog's own update, so the first announcement it sees is the one for
    // the purchases.
    client().addListener (&check);
    ASSERT_EQ (fetchPurchases(), "updated");
    // Two entries for two products also show that the list was announced once.
    EXPECT_EQ (cachedWhenAnnounced, (juce::Array<bool> { true, true }));

    // Covers in the cache are not asked for again.
    ASSERT_EQ (fetchPurchases(), "updated");
    EXPECT_EQ (server.getHits ("/store/covers/a.png"), 1);
    EXPECT_EQ (server.getHits ("/store/covers/b.png"), 1);
    // check lives on the stack, so it must be taken off before the test returns, or the client
    // would keep a pointer to a dead listener.
    client().removeListener (&check);

    juce::MemoryBlock written;
    ASSERT_TRUE (getCoverCacheFile (client().getProducts()[0]->thumbnail).loadFileAsData (written));
    // The cache holds the bytes of the reply as they came, not a picture encoded again.
    EXPECT_EQ (written, juce::MemoryBlock (png.data(), png.size()));
}

TEST_F (CatalogTest, onlyADecodablePictureOfASuccessfulReplyBecomesACover)
{
    const auto png = pngBytes();
    // The length is given because the literal contains zero bytes; without it the string would end
    // at the first one.
    const auto gif = std::string ("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

    auto reply = [] (int status, std::string body)
    {
        Reply r;
        r.status = status;
        r.body = std::move (body);
        return r;
    };

    auto cut = reply (200, png);
    // The body is a whole PNG and only the transfer breaks off. The "truncated png" row is the
    // opposite, a complete transfer of half a picture.
    cut.delivery = Delivery::cutMidway;

    // Status and content both count: a real PNG sent with a 500 is not kept, nor is a page sent
    // with a 200. The GIF is refused although its address ends in .png.
    const struct { const char* name; Reply reply; bool cached; } cases[] = {
        { "png",            reply (200, png),                                         true },
        { "error page",     reply (404, "<html><body>Not found</body></html>"),       false },
        { "png error body", reply (500, png),                                         false },
        { "html as 200",    reply (200, "<html><body>Maintenance</body></html>"),     false },
        { "truncated png",  reply (200, png.substr (0, png.size() / 2)),              false },
        { "cut short",      cut,                                                      false },
        { "gif",            reply (200, gif),                                         false },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        // Each case has its own path, so its hit count starts from zero and no earlier cover can
        // stand in for it.
        const auto path = "/covers/" + std::to_string (++index) + ".png";
        route ("GET", path, c.reply);
        const auto address = server.address ("/store" + path);

        serveCatalog (R"([{"id": "1", "title": "A", "thumbnail": ")" + address.toStdString() + R"("}])");
        servePurchases (R"({"purchases": []})");
        ASSERT_EQ (fetchCatalog(), "updated") << c.name;
        ASSERT_EQ (fetchPurchases(), "updated") << c.name;

        // One hit after both fetches, for refused covers too, so a failure is not followed by
        // another request within them.
        EXPECT_EQ (server.getHits ("/store" + path), 1) << c.name;
        EXPECT_EQ (getCoverCacheFile (address).existsAsFile(), c.cached) << c.name;
        // Counts all files in the folder, so a leftover partial file would be noticed even under
        // another name.
        EXPECT_EQ (getThumbnailCacheFolder().getNumberOfChildFiles (juce::File::findFiles), c.cached ? 1 : 0) << c.name;

        // The next case counts files again and needs an empty folder.
        getThumbnailCacheFolder().deleteRecursively();
    }
}

TEST_F (CatalogTest, coverAddressesThatNameNoCacheFileAreNotFetched)
{
    // The first address keeps the server's host and path and changes only the scheme, so the
    // scheme alone decides that it is not fetched.
    for (const auto& address : { server.address ("/store/covers/x.png").replace ("http://", "ftp://"),
                                 server.address ("/store/covers/noextension"),
                                 juce::String ("file:///etc/passwd.png") })
    {
        serveCatalog (R"([{"id": "1", "title": "A", "thumbnail": ")" + address.toStdString() + R"("}])");
        servePurchases (R"({"purchases": []})");
        ASSERT_EQ (fetchCatalog(), "updated");
        ASSERT_EQ (fetchPurchases(), "updated");
    }

    EXPECT_EQ (server.getHits ("/store/covers/x.png"), 0);

    for (const auto& file : getThumbnailCacheFolder().findChildFiles (juce::File::findFiles, true))
        EXPECT_TRUE (file.isAChildOf (getThumbnailCacheFolder())) << file.getFullPathName();
}
