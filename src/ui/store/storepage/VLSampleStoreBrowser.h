#pragma once

#include "ui/store/storepage/VLSampleStoreTileGrid.h"

#include <memory>

class VLAudioProcessor;
class VLModal;
class VLModalManager;
class VLStoreLibraryScreen;

/** The library screen's "SAMPLE STORE" tab: the store page, fed the store client's
    product list whenever that list changes, and the way from a chosen product to its
    detail view. Message thread only. */
class VLSampleStoreBrowser : public juce::Component,
                             private VLSampleStoreTileGrid::Listener,
                             private VLOnlineManager::Listener
{
public:
    VLSampleStoreBrowser (VLAudioProcessor& processor, VLOnlineManager& onlineManager, VLModalManager& modalManager,
                          VLStoreLibraryScreen& libraryScreen);
    ~VLSampleStoreBrowser() override;

    /** The saved login restored, the page scrolled to its top and the product list shown anew. */
    void refresh();

    /** The tile of that product on the current page shows its new state. */
    void refreshProductTile (const juce::String& productId);

    /** Empties the page and frees every store product's cover picture. */
    void releaseProducts();

    /** Opens the detail view of a chosen product. */
    void showProductDetail (std::shared_ptr<VLStoreProduct> product);

    void paint (juce::Graphics&) override;
    void resized() override;

    VLSampleStoreTileGrid& getGrid() noexcept           { return grid; }

    /** The detail dialog opened last; empty before the first choice. */
    const std::shared_ptr<VLModal>& getDetailDialog() const noexcept { return detailDialog; }

private:
    void productSelected (VLSampleStoreTileGrid&, std::shared_ptr<VLStoreProduct> product) override;
    void productListUpdated() override;

    VLAudioProcessor& processor;
    VLOnlineManager& onlineManager;
    VLModalManager& modalManager;
    VLStoreLibraryScreen& libraryScreen;
    VLSampleStoreTileGrid grid;
    std::shared_ptr<VLModal> detailDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleStoreBrowser)
};
