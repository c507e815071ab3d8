// The library screen's "SAMPLE STORE" tab: the store page fed by the store client, made
// afresh at each visit, its covers freed when the screen goes, one tile refreshed on ask.

#include "ui/browser/library/VLLibraryBrowser.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"
#include "ui/store/detail/VLSampleStoreLibraryDetailModal.h"
#include "ui/store/detail/VLStoreProductOffer.h"

#include "ui/store/VLStorePageTest.h"

using namespace vltest::ui;

namespace
{
// The screen, and the store page inside it, exist only while the editor shows the library browser,
// so the helpers look them up through the editor at each call instead of keeping a pointer. Tests
// serve the catalog before showing the screen, which lets the page fill from products the client
// already holds.
class VLLibraryBrowserStoreTabTest : public vltest::StorePageTest
{
protected:
    /** The catalog lists these many products with covers; the client reads it. */
    void serveCatalogOf (int count)
    {
        // Each product derives its values from its index: i = 1 gives id 101, title "Product 02",
        // price "$1.00", sort_order 1 and cover 1. Later checks count on this mapping. Titles are
        // padded to two digits, so sorting them as text gives the same order as sorting by number.
        std::string body = "[";

        for (int i = 0; i < count; ++i)
            body += (i > 0 ? "," : "") + std::string ("{\"id\":") + std::to_string (100 + i)
                    + ",\"title\":\"Product " + juce::String (i + 1).paddedLeft ('0', 2).toStdString()
                    + "\",\"publisher_name\":\"Maker\",\"price\":\"$" + std::to_string (i) + ".00\",\"sort_order\":"
                    + std::to_string (i) + ",\"thumbnail\":\"" + serveCover (i).toStdString() + "\"}";

        route ("GET", "/product_catalog.json", json (200, body + "]"));

        struct Announced : VLOnlineManager::Listener
        {
            void productListUpdated() override { updated = true; }
            bool updated = false;
        } announced;

        // Listening starts before the fetch, so the update cannot be missed. The wait uses EXPECT,
        // not ASSERT, because a timeout must still reach removeListener: announced is a local, and
        // the client would otherwise keep a dangling pointer to it.
        client().addListener (&announced);
        client().fetchProductCatalog();
        EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return announced.updated; }));
        client().removeListener (&announced);
    }

    // The returned reference is good only until the editor leaves this screen; a later visit needs
    // a new one.
    VLLibraryBrowser& showBrowser()
    {
        editor.showScreen (libraryBrowserScreen, false);
        return *editor.getLibraryBrowser();
    }

    // Must not be called while another screen is up, since getLibraryBrowser() is then null.
    VLSampleStoreTileGrid& page() { return editor.getLibraryBrowser()->storeBrowser.getGrid(); }

    bool waitForCovers()
    {
        // Tiles are numbered within the page and products across all pages, 30 to a page: tile 0
        // of page 1 is product index 30, id 130, cover 30. Taking the cover number from the id
        // keeps the check right under any sort order. A page without tiles passes at once, so a
        // test that needs tiles has to check their number itself.
        return vltest::pumpMessagesUntil ([&]
        {
            // Product id 100 + n has cover n.
            for (int i = 0; i < page().getTiles().size(); ++i)
                if (! showsCover (page().getTiles()[i]->image.getImage(),
                                  page().getShownProducts()[page().getCurrentPage() * 30 + i]->id.getIntValue() - 100))
                    return false;

            return true;
        });
    }

    // As a member of the derived class, the editor is destroyed before the inherited processor it
    // refers to.
    VLAudioProcessorEditor editor { *processor, processor->instrument };
};
} // namespace

TEST_F (VLLibraryBrowserStoreTabTest, theStoreTabComesFirstAndShowsTheClientsProducts)
{
    // One product more than a page holds, which gives 30 tiles and a second page.
    serveCatalogOf (31);
    auto& browser = showBrowser();

    EXPECT_EQ (browser.tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (browser.tabs.getTabContentComponent (0), &browser.storeBrowser);
    EXPECT_TRUE (browser.storeBrowser.isVisible());
    EXPECT_EQ (page().getBounds(), browser.storeBrowser.getLocalBounds());
    EXPECT_EQ (page().pageLabel.getText(), "Page 1 of 2");
    ASSERT_EQ (page().getTiles().size(), 30);

    // Covers arrive asynchronously, so the screenshot waits for them.
    ASSERT_TRUE (waitForCovers());
    saveScreenshot (editor, "store", "library-screen-store-tab");
}

TEST_F (VLLibraryBrowserStoreTabTest, leavingTheScreenFreesEveryCoverAndComingBackStartsAfresh)
{
    serveCatalogOf (31);
    showBrowser();
    ASSERT_TRUE (waitForCovers());

    // Search, sort and page are all moved off their starting values, so the checks after the
    // return can tell a new page from a kept one. "Product" matches all 31 titles, which leaves a
    // second page to go to; pages count from 0, so setPage (1) shows the one holding a single
    // tile.
    page().setSearchText ("Product");
    page().sortChosen (-4);
    page().setPage (1);
    ASSERT_TRUE (waitForCovers());

    editor.showScreen (mainViewScreen, false);
    ASSERT_EQ (editor.getLibraryBrowser(), nullptr);

    // The products belong to the client and outlive the screen, so a cover still held, or a load
    // still counted, would show up here.
    for (const auto& product : client().getProducts())
    {
        EXPECT_TRUE (product->getThumbnailImage().isNull()) << product->id;
        EXPECT_EQ (product->thumbnailLoading.load(), 0) << product->id;
    }

    // With the default order back, the product with sort_order 0, id 100, leads again.
    showBrowser();
    EXPECT_EQ (page().getCurrentPage(), 0);
    EXPECT_EQ (page().getSortId(), -7);
    EXPECT_EQ (page().getSearchText(), "");
    EXPECT_EQ (page().searchBox.getText(), "");
    EXPECT_EQ (page().pageLabel.getText(), "Page 1 of 2");
    EXPECT_EQ (page().getViewport().getViewPositionY(), 0);
    EXPECT_EQ (page().getShownProducts().getFirst()->id, "100");
}

TEST_F (VLLibraryBrowserStoreTabTest, refreshingAStoreTileRedrawsOnlyThatProductsTile)
{
    serveCatalogOf (3);
    auto& browser = showBrowser();
    ASSERT_EQ (page().getTiles().size(), 3);

    // Both products change, but only 101 is refreshed below. The badge of 102 staying hidden is
    // what shows that the refresh did not redraw its neighbour.
    auto second = client().getProductById ("101");
    auto third = client().getProductById ("102");
    ASSERT_NE (second, nullptr);
    ASSERT_NE (third, nullptr);
    second->purchased = true;
    third->purchased = true;

    browser.refreshStoreTile ("101");

    EXPECT_TRUE (page().getTiles()[1]->badge.isVisible());
    EXPECT_FALSE (page().getTiles()[2]->badge.isVisible());
}

TEST_F (VLLibraryBrowserStoreTabTest, aClickOnATileOpensItsDetailDialogWhichOutlivesTheScreenWithoutReachingIt)
{
    serveCatalogOf (3);
    showBrowser();
    ASSERT_EQ (page().getTiles().size(), 3);
    ASSERT_TRUE (waitForCovers());

    TestWindow window (editor);
    // Tile 1 is product 101, hence the "$1.00" on the dialog's button.
    window.clickOn (*page().getTiles()[1]);

    const auto shown = editor.getModalManager().getShownModals();
    // Has to stop the test on failure, as front() on an empty list is undefined.
    ASSERT_EQ (shown.size(), 1u);
    auto* dialog = dynamic_cast<VLSampleStoreLibraryDetailModal*> (shown.front());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getProduct()->id, "101");
    EXPECT_EQ (dialog->getWidth(), 550);
    EXPECT_EQ (dialog->getHeight(), 300);
    EXPECT_EQ (dialog->actionButton.getButtonText(), "$1.00");
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return dialog->cover.getImage().isValid(); }));
    saveScreenshot (editor, "store-detail", "detail-over-library-screen");

    // The editor leaves the screen while the dialog stays; loading then only opens the library and closes.
    const std::shared_ptr<VLModal> kept = editor.getLibraryBrowser()->storeBrowser.getDetailDialog();
    // kept shares ownership of the dialog, so the raw pointer stays valid after the screen is gone
    // and after the dismissal, when dismissed is still read.
    ASSERT_EQ (kept.get(), dialog);
    editor.showScreen (mainViewScreen, false);
    ASSERT_EQ (editor.getLibraryBrowser(), nullptr);

    // The menu choice is made directly, at a point where getLibraryBrowser() is null, so handling
    // it has to work without the screen.
    dialog->menuItemChosen (VLStoreMenuItem::loadLibrary);
    EXPECT_TRUE (dialog->dismissed);
    EXPECT_TRUE (editor.getModalManager().getShownModals().empty());
}
