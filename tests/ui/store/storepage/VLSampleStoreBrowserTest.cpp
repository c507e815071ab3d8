// The store tab's component: the client's product list reaches the page, a chosen
// product reaches the detail view, and releasing frees every cover.

#include "ui/store/storepage/VLSampleStoreBrowser.h"

#include "ui/shell/modals/VLModalManager.h"
#include "ui/store/detail/VLStoreLibraryScreen.h"

#include "ui/store/VLStorePageTest.h"

using namespace vltest::ui;

namespace
{
struct RefreshedTiles : VLStoreLibraryScreen
{
    void refreshStoreTile (const juce::String& productId) override { ids.add (productId); }
    void showMainView() override {}
    juce::StringArray ids;
};

class VLSampleStoreBrowserTest : public vltest::StorePageTest
{
protected:
    VLSampleStoreBrowserTest() { browser.setSize (900, 600); }

    /** The client's list holds these products, as after a catalog reply. */
    void giveClientProducts (const juce::Array<std::shared_ptr<VLStoreProduct>>& products)
    {
        for (const auto& product : products)
        {
            // The client makes its own product object for the id, and the fields are then copied
            // into that object. The tests can therefore look at covers and titles through client()
            // and see the same products the browser shows.
            VLOnlineManagerTestAccess::addProduct (client(), product->id);
            auto held = client().getProductById (product->id);
            held->title = product->title;
            held->thumbnail = product->thumbnail;
            held->sortOrder = product->sortOrder;
        }
    }

    VLModalManager modalManager;
    RefreshedTiles libraryScreen;
    // Declared last because it is built from the members above it; members are destroyed in
    // reverse order, so the browser goes before the modal manager and the screen it was given.
    VLSampleStoreBrowser browser { *processor, client(), modalManager, libraryScreen };
};
} // namespace

TEST_F (VLSampleStoreBrowserTest, theClientsListReachesThePageAndReleasingFreesEveryCover)
{
    giveClientProducts (makeProducts (31));
    browser.refresh();

    auto& page = browser.getGrid();
    EXPECT_EQ (page.getBounds(), browser.getLocalBounds());
    EXPECT_EQ (page.getShownProducts().size(), 31);
    ASSERT_EQ (page.getTiles().size(), 30);

    ASSERT_TRUE (vltest::pumpMessagesUntil ([&]
    {
        // A width of 40 is what marks a served cover here, so the wait ends once none of the 30
        // tiles holds another picture.
        for (auto* tile : page.getTiles())
            if (tile->image.getImage().getWidth() != 40)
                return false;

        return true;
    }));

    browser.releaseProducts();
    EXPECT_TRUE (page.getTiles().isEmpty());
    EXPECT_TRUE (page.getShownProducts().isEmpty());

    // This walks all 31 of the client's products, including the one on the second page that had no
    // tile.
    for (const auto& product : client().getProducts())
    {
        EXPECT_TRUE (product->getThumbnailImage().isNull()) << product->id;
        EXPECT_EQ (product->thumbnailLoading.load(), 0) << product->id;
    }
}

TEST_F (VLSampleStoreBrowserTest, aNewProductListIsShownFromItsFirstPage)
{
    giveClientProducts (makeProducts (31));
    browser.refresh();
    browser.getGrid().setPage (1);

    VLOnlineManagerTestAccess::addProduct (client(), "999");
    // The title matters: a product with an empty title is left out of the shown list, and the
    // count below would stay at 31 instead of 32.
    client().getProductById ("999")->title = "Late arrival";
    browser.refresh();

    EXPECT_EQ (browser.getGrid().getCurrentPage(), 0);
    EXPECT_EQ (browser.getGrid().getShownProducts().size(), 32);
    EXPECT_EQ (browser.getGrid().pageLabel.getText(), "Page 1 of 2");
}
