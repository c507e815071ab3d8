/*
 * Feeds the store page from the online manager's product list and turns a chosen tile into an open
 * detail dialog. A list change arrives at productListUpdated, which hands the grid a fresh array;
 * a click comes back from the grid through productSelected to showProductDetail. The products are
 * shared with the manager, so both sides see the same state and covers.
 */
#include "ui/store/storepage/VLSampleStoreBrowser.h"

#include "ui/shell/modals/VLModalManager.h"
#include "ui/store/detail/VLSampleStoreLibraryDetailModal.h"

VLSampleStoreBrowser::VLSampleStoreBrowser (VLAudioProcessor& processorToUse, VLOnlineManager& onlineManagerToUse,
                                            VLModalManager& modalManagerToUse, VLStoreLibraryScreen& libraryScreenToUse)
    : processor (processorToUse),
      onlineManager (onlineManagerToUse),
      modalManager (modalManagerToUse),
      libraryScreen (libraryScreenToUse),
      grid (onlineManagerToUse)
{
    grid.addListener (this);
    addAndMakeVisible (grid);
    onlineManager.addListener (this);
}

VLSampleStoreBrowser::~VLSampleStoreBrowser()
{
    // Both registrations end before the members go, so neither the manager nor the grid can call a
    // half-destroyed browser.
    onlineManager.removeListener (this);
    grid.removeListener (this);
    detailDialog.reset();
}

void VLSampleStoreBrowser::refresh()
{
    onlineManager.restoreLoginSession();
    grid.scrollToTop();
    // The manager's present list is shown again at once, from the first page because setProducts
    // resets it.
    productListUpdated();
}

void VLSampleStoreBrowser::refreshProductTile (const juce::String& productId)
{
    grid.refreshTileForProduct (productId);
}

void VLSampleStoreBrowser::releaseProducts()
{
    // Emptying the grid first drops its tiles and outdates pending cover callbacks, so none
    // refills a tile while the covers are freed.
    grid.setProducts ({});

    for (const auto& product : onlineManager.getProducts())
        if (product != nullptr)
            product->releaseThumbnail();
}

void VLSampleStoreBrowser::productSelected (VLSampleStoreTileGrid& page, std::shared_ptr<VLStoreProduct> product)
{
    if (&page == &grid && product != nullptr)
        showProductDetail (std::move (product));
}

void VLSampleStoreBrowser::showProductDetail (std::shared_ptr<VLStoreProduct> product)
{
    // Held here too, so that a second choice replaces it; the overlay keeps it while it shows.
    detailDialog = std::make_shared<VLSampleStoreLibraryDetailModal> (processor, &libraryScreen, std::move (product));
    modalManager.showModal (detailDialog, 550, 300, true);
}

void VLSampleStoreBrowser::productListUpdated()
{
    juce::Array<std::shared_ptr<VLStoreProduct>> copy;

    for (const auto& product : onlineManager.getProducts())
        copy.add (product);

    grid.setProducts (std::move (copy));
    grid.resized();
}

void VLSampleStoreBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void VLSampleStoreBrowser::resized()
{
    grid.setBounds (getLocalBounds());
}
