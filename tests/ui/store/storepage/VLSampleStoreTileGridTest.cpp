// The store page: paging, search, sort, the tiles' texts, badges and covers, the login
// line and the refresh button.

#include "ui/store/storepage/VLSampleStoreTileGrid.h"

#include "store/catalog/VLLoadingPlaceholder.h"
#include "ui/store/storepage/VLStoreBadges.h"
#include "ui/store/storepage/VLStoreSortOrder.h"

#include "ui/store/VLStorePageTest.h"

using namespace vltest::ui;

namespace
{
// Keeps the chosen products in the order of the clicks, so a test can check both how many choices
// were reported and which product each one carried.
struct ChosenProducts : VLSampleStoreTileGrid::Listener
{
    void productSelected (VLSampleStoreTileGrid&, std::shared_ptr<VLStoreProduct> product) override { chosen.add (product); }
    juce::Array<std::shared_ptr<VLStoreProduct>> chosen;
};

class VLSampleStoreTileGridTest : public vltest::StorePageTest
{
protected:
    VLSampleStoreTileGridTest()
    {
        page.setSize (1000, 700);
        page.addListener (&chosen);
    }

    // chosen is declared after page and so is destroyed before it. The listener has to come off
    // here, while both still exist, or the page would be left holding a pointer to a dead
    // listener.
    ~VLSampleStoreTileGridTest() override { page.removeListener (&chosen); }

    juce::StringArray shownTitles() const
    {
        juce::StringArray titles;

        for (auto* tile : page.getTiles())
            titles.add (tile->titleLabel.getText());

        return titles;
    }

    /** Pumps until every tile of the page shows its own product's cover. */
    bool waitForCovers()
    {
        // Image equality in JUCE compares the shared pixel data, not the pixels, so a tile passes
        // when it holds the very picture its product holds. Two null images also compare equal,
        // which is why a null cover is refused separately. With no tiles the wait succeeds at
        // once.
        return vltest::pumpMessagesUntil ([&]
        {
            for (int i = 0; i < page.getTiles().size(); ++i)
            {
                // Tiles are numbered within the page and products across the whole shown list, 30
                // to a page: tile 0 of page 1 is product 1 * 30 + 0 = 30.
                const auto product = page.getShownProducts()[page.getCurrentPage() * 30 + i];

                if (page.getTiles()[i]->image.getImage() != product->getThumbnailImage() || product->getThumbnailImage().isNull())
                    return false;
            }

            return true;
        });
    }

    VLSampleStoreTileGrid page { client() };
    ChosenProducts chosen;
};
} // namespace

TEST_F (VLSampleStoreTileGridTest, anEmptyStoreIsOnePageOneRowHighWithPagingOff)
{
    page.setProducts ({});

    EXPECT_TRUE (page.getTiles().isEmpty());
    EXPECT_EQ (page.pageLabel.getText(), "Page 1 of 1");
    EXPECT_FALSE (page.prevButton.isEnabled());
    EXPECT_FALSE (page.nextButton.isEnabled());
    // One row takes the tile width plus 74: the picture is as high as it is wide, 60 more belong
    // to the texts and 14 to the gap. An empty store still gets that one row, with 80 more for the
    // content and 30 more for the container.
    EXPECT_EQ (page.content.getHeight(), page.getTileWidth() + 74 + 80);
    EXPECT_EQ (page.getContainer().getHeight(), page.getTileWidth() + 74 + 30);
    saveScreenshot (page, "store", "store-empty");
}

TEST_F (VLSampleStoreTileGridTest, thirtyOneProductsMakeTwoPagesAndTheCoversReplaceThePlaceholders)
{
    page.setProducts (makeProducts (31));
    // The window is opened after the products are set, so the first tiles exist before any click
    // is sent and the placeholder check below runs before the test waits for covers.
    TestWindow window (page);

    EXPECT_EQ (page.pageLabel.getText(), "Page 1 of 2");
    ASSERT_EQ (page.getTiles().size(), 30);
    EXPECT_FALSE (page.prevButton.isEnabled());
    EXPECT_TRUE (page.nextButton.isEnabled());
    EXPECT_EQ (page.getTiles()[0]->image.getImage(), getLoadingPlaceholderImage());
    saveScreenshot (page, "store", "page-1-loading");

    ASSERT_TRUE (waitForCovers());
    // The default sort puts the last product made first, so tile 0 must show cover 30, not cover
    // 0.
    EXPECT_TRUE (showsCover (page.getTiles()[0]->image.getImage(), 30));   // default sort: sortOrder ascending
    saveScreenshot (page, "store", "page-1");

    window.clickOn (page.nextButton);
    EXPECT_EQ (page.pageLabel.getText(), "Page 2 of 2");
    ASSERT_EQ (page.getTiles().size(), 1);
    EXPECT_TRUE (page.prevButton.isEnabled());
    EXPECT_FALSE (page.nextButton.isEnabled());
    // The wait matters for the check that follows: page 2 has its own cover by then, while the 30
    // products of the first page must hold none.
    ASSERT_TRUE (waitForCovers());
    saveScreenshot (page, "store", "page-2");

    // The page left has let go of its pictures.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (page.getShownProducts()[i]->getThumbnailImage().isNull()) << i;

    window.clickOn (page.prevButton);
    EXPECT_EQ (page.pageLabel.getText(), "Page 1 of 2");
    ASSERT_EQ (page.getTiles().size(), 30);

    // Five columns of 177 at this width, every tile laid out in its place.
    const int w = 1000 - page.getViewport().getScrollBarThickness();
    // The 182 is the smallest tile, 168, plus the gap of 14. Both divisions drop the remainder:
    // for a content width of 926, (926 - 16) / 182 gives 5 columns and (926 - 70 - 16) / 5 gives
    // tiles of 168.
    EXPECT_EQ (page.getNumColumns(), (w - 16) / 182);
    EXPECT_EQ (page.getTileWidth(), (w - 14 * page.getNumColumns() - 16) / page.getNumColumns());

    for (int i = 0; i < 30; ++i)
    {
        // Tiles fill a row from the left before the next row starts. With five columns of 177,
        // tile 7 is in column 2 of row 1, so x is 15 + 2 * 191 = 397 and y is 7 + 1 * 251 = 258.
        const int column = i % page.getNumColumns(), row = i / page.getNumColumns();
        const int side = page.getTileWidth();
        EXPECT_EQ (page.getTiles()[i]->getBounds(), juce::Rectangle<int> (15 + column * (side + 14), 7 + row * (side + 74), side, side + 60)) << i;
    }

    // Thirty tiles in five columns make six rows; the 80 below them is the same allowance the
    // empty store gets.
    EXPECT_EQ (page.content.getHeight(), 6 * (page.getTileWidth() + 74) + 80);
}

TEST_F (VLSampleStoreTileGridTest, aSearchMatchesTitlesAndPublishersWithoutRegardToCaseFromPageOne)
{
    auto products = makeProducts (33);
    // One match is by title and the other by publisher, and both are written with a capital and
    // small letters while the search is typed in capitals.
    products[31]->title = "Grand piano";
    products[32]->publisherName = "Piano Works";
    page.setProducts (products);
    TestWindow window (page);

    // Leaving the first page beforehand gives the later check for page 0 its meaning: the search
    // itself has to bring the page back.
    window.clickOn (page.nextButton);
    ASSERT_EQ (page.getCurrentPage(), 1);

    ASSERT_TRUE (window.focus (page.searchBox));
    window.typeText ("PIANO");
    // The search text reaches the page through the message loop, so it is polled for. The page
    // number, label and product list are read only after it has arrived.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return page.getSearchText() == "PIANO"; }));   // told as the user types
    EXPECT_EQ (page.getCurrentPage(), 0);
    EXPECT_EQ (page.pageLabel.getText(), "Page 1 of 1");
    juce::StringArray found;

    for (const auto& product : page.getShownProducts())
        found.add (product->id);

    // Sorted by id so that the check covers which products were found and does not depend on the
    // display order.
    found.sort (false);
    EXPECT_EQ (found, (juce::StringArray { "131", "132" }));
    saveScreenshot (page, "store", "search-piano");

    // Emptying the box shows everything again, from the first page.
    for (int i = 0; i < 5; ++i)
        window.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));

    // Five backspaces remove the five letters of PIANO, and the empty text has to bring back all
    // 33 products.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return page.getSearchText().isEmpty(); }));
    EXPECT_EQ (page.getShownProducts().size(), 33);
    EXPECT_EQ (page.getCurrentPage(), 0);
}

TEST_F (VLSampleStoreTileGridTest, eachSortOrderOrdersTheShownProductsAndTheCurrentOneChangesNothing)
{
    // Keys chosen so that every order is strict.
    const struct { const char* title; float price; juce::int64 released; int sortOrder; } rows[] {
        { "banjo",   4.0f, 3000, 2 },
        { "Accordion", 1.0f, 1000, 3 },
        { "cello",   9.0f, 2000, 1 },
        { "Drums",   0.0f, 4000, 4 },
    };

    juce::Array<std::shared_ptr<VLStoreProduct>> products;

    for (const auto& row : rows)
    {
        auto product = std::make_shared<VLStoreProduct>();
        product->title = row.title;
        // Price sorting is tested through the number priceRaw; the price text is left unset
        // because it has no part in the order.
        product->priceRaw = row.price;
        product->releaseDate = row.released;
        product->sortOrder = row.sortOrder;
        products.add (product);
    }

    page.setProducts (products);

    // Against the rows above, -1 is newest first (4000, 3000, 2000, 1000) and -2 oldest first. -3
    // is by title A to Z ignoring case, since a case-sensitive order would put Drums before banjo,
    // and -4 is its reverse. -5 is dearest first (9, 4, 1, 0) and -6 cheapest first. -7 follows
    // sortOrder 1 to 4. With these rows -5 and -7 give the same list, so -6 between them makes
    // each one really reorder the tiles.
    const struct { int id; juce::StringArray order; } cases[] {
        { -1, { "Drums", "banjo", "cello", "Accordion" } },
        { -2, { "Accordion", "cello", "banjo", "Drums" } },
        { -3, { "Accordion", "banjo", "cello", "Drums" } },
        { -4, { "Drums", "cello", "banjo", "Accordion" } },
        { -5, { "cello", "banjo", "Accordion", "Drums" } },
        { -6, { "Drums", "Accordion", "banjo", "cello" } },
        { -7, { "cello", "banjo", "Accordion", "Drums" } },
    };

    // Checked before any choice is made: the page starts on the default sort, whose expected order
    // is the last case, -7.
    EXPECT_EQ (page.getSortId(), VLStoreSortOrder::defaultSort);
    EXPECT_EQ (shownTitles(), cases[6].order);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        page.sortChosen (c.id);
        EXPECT_EQ (page.getSortId(), c.id);
        EXPECT_EQ (shownTitles(), c.order);
        saveScreenshot (page, "store", "sort-" + juce::String (-c.id));
    }

    // The current sort, a dismissed menu and an unknown id change nothing.
    for (const int id : { -7, 0, -8, 3 })
    {
        // The loop above ended on -7, so that is the current sort here. A dismissed JUCE menu
        // reports 0, while -8 and 3 lie on either side of the valid range -7 to -1.
        page.sortChosen (id);
        EXPECT_EQ (page.getSortId(), -7) << id;
    }
}

TEST_F (VLSampleStoreTileGridTest, theSortMenuTicksTheCurrentOrderAndAnotherChoiceStartsAtPageOne)
{
    page.setProducts (makeProducts (31));
    TestWindow window (page);
    // Both choices start from page 1: the first must stay there and the second must go back to
    // page 0, which could not be told apart from page 0.
    window.clickOn (page.nextButton);

    // Choosing the current order through the menu keeps the page.
    for (const auto* entry : { "Default Sort", "Name (Z-A)" })
    {
        window.clickOn (page.sortButton);
        auto* menu = waitForMenuWindow (page);
        ASSERT_NE (menu, nullptr);

        if (juce::String (entry) == "Default Sort")
            saveScreenshot (pictureWithMenu (page, *menu), "store", "sort-menu");

        ASSERT_TRUE (pressMenuEntry (*menu, entry));
        // With a wait of 0 the helper reports whether a menu window is still up, so this holds
        // until the menu has closed.
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return waitForMenuWindow (page, 0) == nullptr; }));
        // The menu's result may arrive after its window has gone. A choice that changes nothing
        // gives no sign to wait for, so a fixed time is allowed before the page number is checked.
        vltest::pumpMessagesFor (50);

        if (juce::String (entry) == "Default Sort")
        {
            EXPECT_EQ (page.getCurrentPage(), 1);
        }
    }

    EXPECT_EQ (page.getSortId(), -4);
    EXPECT_EQ (page.getCurrentPage(), 0);
    // Titles are numbered from 1 with two digits, so Z to A puts the product with index 30,
    // Product 31, at the front.
    EXPECT_EQ (page.getShownProducts().getFirst()->title, "Product 31");

    // The menu is built afresh so that its ticks reflect the sort just chosen. Exactly one entry
    // may be ticked, and it must be -4.
    page.buildSortMenu();
    juce::Array<int> ticked;

    for (juce::PopupMenu::MenuItemIterator it (page.sortMenu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().itemID);

    EXPECT_EQ (ticked, juce::Array<int> { -4 });
}

TEST_F (VLSampleStoreTileGridTest, aPriceOfExactlyNoDollarsReadsFree)
{
    auto products = makeProducts (4);
    // The match is on the whole text: "$0.00" becomes FREE, while "$0.0" is shown as it stands and
    // a missing price stays blank.
    const char* prices[] = { "$0.00", "$0.0", "$4.99", "" };
    const char* shown[] = { "FREE", "$0.0", "$4.99", "" };

    for (int i = 0; i < 4; ++i)
        products[i]->price = prices[i];

    // Sorting by name makes tile i show products[i]; the default sort would put the last product
    // first. The choice may be made before there are products, as it is kept for the list set
    // afterwards.
    page.sortChosen (-3);
    page.setProducts (products);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (page.getTiles()[i]->priceLabel.getText(), shown[i]) << prices[i];

    ASSERT_TRUE (waitForCovers());
    saveScreenshot (page, "store", "free-tile");
}

TEST_F (VLSampleStoreTileGridTest, theBadgeSaysWhetherAProductIsOutdatedInstalledOrBought)
{
    auto products = makeProducts (5);
    VLSampleLibraryRecord library;
    products[0]->sampleLibraries.add (library);
    products[0]->downloadedVersion = { 1, 0, 0 };
    products[0]->version = { 1, 2, 0 };
    products[1]->sampleLibraries.add (library);
    products[1]->downloadedVersion = { 1, 2, 0 };
    products[1]->version = { 1, 2, 0 };
    products[2]->purchased = true;
    products[3]->purchased = false;
    // The version differs from the downloaded one just as in the first product, so the leading 0
    // is what turns the update badge into the installed one.
    products[4]->sampleLibraries.add (library);     // an installed 0.x is never outdated
    products[4]->downloadedVersion = { 0, 9, 0 };
    products[4]->version = { 1, 0, 0 };

    page.sortChosen (-3);
    page.setProducts (products);

    // One badge for each product: 1.0.0 installed with 1.2.0 on offer asks for an update, 1.2.0
    // against 1.2.0 is installed, and bought without a library can be downloaded. Neither bought
    // nor installed gives a null image, and 0.9.0 against 1.0.0 counts as installed.
    const juce::Image expected[] = { VLStoreBadges::getUpdateBadge(), VLStoreBadges::getInstalledBadge(),
                                     VLStoreBadges::getDownloadBadge(), juce::Image(), VLStoreBadges::getInstalledBadge() };

    for (int i = 0; i < 5; ++i)
    {
        const auto& badge = page.getTiles()[i]->badge;
        // A product without a badge hides the badge component, so visibility has to agree with
        // whether the expected image is valid.
        EXPECT_EQ (badge.isVisible(), expected[i].isValid()) << i;

        if (expected[i].isValid())
        {
            EXPECT_EQ (badge.getImage(), expected[i]) << i;
        }
    }

    ASSERT_TRUE (waitForCovers());
    saveScreenshot (page, "store", "badges-update-installed-download");
}

TEST_F (VLSampleStoreTileGridTest, columnsFollowTheWidthAndANarrowPageKeepsOne)
{
    page.setProducts (makeProducts (3));
    const int bar = page.getViewport().getScrollBarThickness();

    // The widths sit on both sides of each step. At 379, (379 - 16) / 182 is 1 and the tile gets
    // 379 - 14 - 16 = 349; at 380 the division gives 2 and each tile gets (380 - 28 - 16) / 2 =
    // 168. At 120 and 197 the division gives 0, yet one column is kept and the tile shrinks below
    // 168, to 90 and 167.
    const struct { int contentWidth; int columns; int tileWidth; } cases[] {
        { 120, 1, 90 },
        { 197, 1, 167 },
        { 198, 1, 168 },
        { 379, 1, 349 },
        { 380, 2, 168 },
        { 926, 5, 168 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.contentWidth);
        // The cases give the width left for tiles, so the scroll bar's thickness is added to get
        // the page's own width.
        page.setSize (c.contentWidth + bar, 600);
        EXPECT_EQ (page.getNumColumns(), c.columns);
        EXPECT_EQ (page.getTileWidth(), c.tileWidth);
        EXPECT_EQ (page.getTiles()[0]->getWidth(), c.tileWidth);
        // In a single column the second tile must start at the left margin again, which shows it
        // went to a new row. With more columns the first tile is checked instead.
        EXPECT_EQ (page.getTiles()[c.columns == 1 ? 1 : 0]->getX(), 15);
    }
}

TEST_F (VLSampleStoreTileGridTest, aCoverArrivingAfterThePageChangedTouchesNoneOfTheNewPagesTiles)
{
    auto products = makeProducts (31);
    products.getFirst()->thumbnail = serveCover (0, 400);   // the first cover comes late
    // By name, products[0] comes first, so its delayed cover belongs to page 0 and products[30] is
    // alone on page 1.
    page.sortChosen (-3);
    page.setProducts (products);
    // The page may change only once a cover has been asked for; otherwise there might be no
    // request under way to arrive late.
    ASSERT_TRUE (server.waitForRequests (1));

    page.setPage (1);
    ASSERT_EQ (page.getTiles().size(), 1);
    ASSERT_TRUE (waitForCovers());
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return server.getHits ("/store/covers/0.png") == 1; }));

    // Let the late job end and anything it might post arrive.
    std::atomic<bool> drained { false };
    // A marker task queued after the cover jobs. Once it has run, the further 100 ms of pumping
    // lets messages already posted reach the page before the tile is checked.
    client().getTaskRunner().addTask ([&] { drained = true; });
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return drained.load(); }));
    vltest::pumpMessagesFor (100);

    EXPECT_TRUE (showsCover (page.getTiles()[0]->image.getImage(), 30));
    // The late picture must not be kept by its product either, since the page that wanted it has
    // been left.
    EXPECT_TRUE (products.getFirst()->getThumbnailImage().isNull());
}

TEST_F (VLSampleStoreTileGridTest, refreshingOneProductsTileRefillsOnlyThatTile)
{
    auto products = makeProducts (31);
    page.sortChosen (-3);
    page.setProducts (products);

    products[2]->title = "Renamed two";
    products[3]->title = "Renamed three";
    products[30]->title = "Renamed thirty";   // on the other page
    // The new title would sort after every "Product" title, but refreshing a tile refills it where
    // it is and does not sort again, so it is still looked for at tile 2.
    page.refreshTileForProduct (products[2]->id);
    // This product has no tile on the current page and the next id belongs to no product; both
    // calls must leave the 30 tiles as they are.
    page.refreshTileForProduct (products[30]->id);
    page.refreshTileForProduct ("no such product");

    EXPECT_EQ (page.getTiles()[2]->titleLabel.getText(), "Renamed two");
    // The product was renamed too, but its tile was not refreshed and so keeps the old text. This
    // shows that the first call did not refill the whole page.
    EXPECT_EQ (page.getTiles()[3]->titleLabel.getText(), "Product 04");
    EXPECT_EQ (shownTitles().size(), 30);
}

TEST_F (VLSampleStoreTileGridTest, aTileClickChoosesItsProductAndAClickBeyondAShrunkListNone)
{
    auto products = makeProducts (31);
    // Leaving out the untitled product moves every later one up a place: 30 remain, and tile 5
    // stands for products[6].
    products[5]->title = {};                    // never shown
    page.sortChosen (-3);
    page.setProducts (products);
    TestWindow window (page);

    ASSERT_EQ (page.getShownProducts().size(), 30);
    window.clickOn (*page.getTiles()[5]);
    ASSERT_EQ (chosen.chosen.size(), 1);
    EXPECT_EQ (chosen.chosen[0], products[6]);

    page.setPage (0);
    // The list shrinks to two, so index 5 is now past its end, as when a click is reported for a
    // tile that has just gone. Neither 5 nor -1 may reach the listener, and the count stays at 1.
    page.setProducts ({ products[0], products[1] });
    page.tileClicked (page, nullptr, 5);
    page.tileClicked (page, nullptr, -1);
    EXPECT_EQ (chosen.chosen.size(), 1);

    for (auto* tile : page.getTiles())
        EXPECT_NE (tile->titleLabel.getText(), "");
}

TEST_F (VLSampleStoreTileGridTest, theLoginLineFollowsTheLogin)
{
    EXPECT_EQ (page.loginInfo.getText(), "You are not currently logged in.");

    holdToken();
    VLOnlineManagerTestAccess::setLoginEmail (client(), "player@example.com");
    // The token and address are put straight into the client and the page's callback is called by
    // hand. The logout below takes the other way, with the client telling its listeners.
    page.userLoggedIn();
    EXPECT_EQ (page.loginInfo.getText(), "You are currently logged in as player@example.com");
    saveScreenshot (page, "store", "logged-in-line");

    client().logout();   // tells its listeners
    EXPECT_EQ (page.loginInfo.getText(), "You are not currently logged in.");
}

TEST_F (VLSampleStoreTileGridTest, theRefreshButtonAsksForTheCatalogAndThenThePurchases)
{
    holdToken();
    // Both replies are in place before the click, because the two requests follow one another
    // without a further step by the test. Routes are given without the /store prefix that the
    // recorded paths carry.
    route ("GET", "/product_catalog.json", json (200, R"([{"id": 1, "title": "Fetched"}])"));
    route ("GET", "/api/products/purchased", json (200, R"({"purchases": []})"));
    TestWindow window (page);

    window.clickOn (page.refreshButton);
    ASSERT_TRUE (server.waitForRequests (2));

    const auto requests = server.getRequests();
    EXPECT_EQ (requests[0].path, "/store/product_catalog.json");
    EXPECT_EQ (requests[1].path, "/store/api/products/purchased");
}

TEST_F (VLSampleStoreTileGridTest, pagingAndClicksWorkWhileCoversTakeTwoSecondsEach)
{
    // Each cover takes 2000 ms and nothing below waits for one. A step that blocked on a download
    // would leave time for the covers to arrive, and the placeholder check at the end would fail.
    page.setProducts (makeProducts (31, 2000));
    TestWindow window (page);
    // Keeps hold of the first product itself, so its picture can be checked after the page has
    // been left and shown again.
    const auto firstShown = page.getShownProducts()[0];

    window.clickOn (page.nextButton);
    EXPECT_EQ (page.pageLabel.getText(), "Page 2 of 2");
    window.clickOn (*page.getTiles()[0]);
    window.clickOn (page.prevButton);
    EXPECT_EQ (page.getTiles().size(), 30);
    window.clickOn (*page.getTiles()[1]);

    ASSERT_EQ (chosen.chosen.size(), 2);
    // The first click was on tile 0 of page 1, product 30 of the shown list, and the second on
    // tile 1 of page 0, product 1. The listener gets the product for the page that was showing at
    // the time.
    EXPECT_EQ (chosen.chosen[0], page.getShownProducts()[30]);
    EXPECT_EQ (chosen.chosen[1], page.getShownProducts()[1]);
    EXPECT_EQ (page.getTiles()[0]->image.getImage(), getLoadingPlaceholderImage());
    EXPECT_TRUE (firstShown->getThumbnailImage().isNull());
}

TEST_F (VLSampleStoreTileGridTest, asAModelThePageAnswersOnlyForItself)
{
    page.setProducts (makeProducts (2));
    // A second, unrelated grid. Each model call names the grid it is for, and the page must give
    // it a count of 0, empty texts and null images although index 0 is valid for the page's own
    // two products.
    VLTileGrid other;

    EXPECT_EQ (page.getNumTiles (other), 0);
    EXPECT_EQ (page.getTileTitle (other, 0), "");
    EXPECT_EQ (page.getTileSubtitle (other, 0), "");
    EXPECT_EQ (page.getTilePriceText (other, 0), "");
    EXPECT_TRUE (page.getTileImage (other, 0).isNull());
    EXPECT_TRUE (page.getTileBadgeImage (other, 0).isNull());

    page.tileClicked (other, nullptr, 0);
    EXPECT_TRUE (chosen.chosen.isEmpty());
    EXPECT_EQ (page.getNumTiles (page), 2);
}
