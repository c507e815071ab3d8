#pragma once

#include "store/client/VLOnlineManager.h"
#include "ui/shell/lookandfeel/VLOutlineButton.h"
#include "ui/store/tiles/VLTileGrid.h"

#include <memory>

/** The store page: the store's products as a grid of tiles, 30 a page, with a search box,
    a "SORT" menu, a refresh button, a line saying who is logged in, and "< PREV" /
    "NEXT >" paging. It is its own model and its own tiles' listener; its listeners hear
    which product was chosen. Covers load on the store client's worker and come back to
    the tile that asked, unless the page or the products changed meanwhile. Message
    thread only. */
class VLSampleStoreTileGrid : public VLTileGrid,
                              public VLTileGrid::Model,
                              public VLTileGrid::Listener,
                              public VLOnlineManager::Listener,
                              private juce::TextEditor::Listener,
                              private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void productSelected (VLSampleStoreTileGrid&, std::shared_ptr<VLStoreProduct> product) = 0;
    };

    static constexpr int pageSize = 30;

    explicit VLSampleStoreTileGrid (VLOnlineManager& onlineManager);
    ~VLSampleStoreTileGrid() override;

    /** Takes over the products and shows the first page of them, searched and sorted. */
    void setProducts (juce::Array<std::shared_ptr<VLStoreProduct>> newProducts);

    /** The products with a title that match the search, sorted, from the first page. */
    void applyFilterAndSort();
    void setSearchText (const juce::String& text);
    /** Shows page p (0-based); the covers of the page left are freed. */
    void setPage (int p);
    void updatePagingControls();
    void buildSortMenu();
    void updateLoginLabel();

    /** What the sort menu's answer does: a sort id other than the current one sorts anew
        from the first page; 0 (dismissed) and anything else do nothing. */
    void sortChosen (int menuResult);

    /** Refills the tile of the current page that shows this product, if one does. */
    void refreshTileForProduct (const juce::String& productId);

    void addListener (Listener* listener)               { pageListeners.add (listener); }
    void removeListener (Listener* listener)            { pageListeners.remove (listener); }

    int getCurrentPage() const noexcept                 { return currentPage; }
    int getSortId() const noexcept                      { return sortId; }
    const juce::String& getSearchText() const noexcept  { return searchText; }
    const juce::Array<std::shared_ptr<VLStoreProduct>>& getShownProducts() const noexcept { return shownProducts; }

    void resized() override;

    // VLTileGrid::Model
    int getNumTiles (VLTileGrid&) override;
    juce::String getTileTitle (VLTileGrid&, int index) override;
    juce::String getTileSubtitle (VLTileGrid&, int index) override;
    juce::String getTilePriceText (VLTileGrid&, int index) override;
    juce::Image getTileImage (VLTileGrid&, int index) override;
    juce::Image getTileBadgeImage (VLTileGrid&, int index) override;

    juce::Component content;
    juce::TextEditor searchBox { "search" };
    VLOutlineButton sortButton { "SORT" };
    juce::TextEditor loginInfo;
    juce::PopupMenu sortMenu;
    juce::ImageButton refreshButton;
    VLOutlineButton prevButton { "< PREV" };
    VLOutlineButton nextButton { "NEXT >" };
    juce::Label pageLabel;

    // VLTileGrid::Listener: its own tiles' clicks choose a product.
    void tileClicked (VLTileGrid&, Tile*, int index) override;

    // VLOnlineManager::Listener: the login line follows the login.
    void userLoggedIn() override;
    void loginFailed (const juce::String& message) override;
    void userLoggedOut() override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    /** The product the tile at this index of the current page shows, or null. */
    std::shared_ptr<VLStoreProduct> productOnPage (VLTileGrid&, int index) const;
    int getNumPages() const noexcept;

    juce::ListenerList<Listener> pageListeners;
    int currentPage = 0;
    VLOnlineManager& onlineManager;
    int generation = 0;
    juce::Array<std::shared_ptr<VLStoreProduct>> products;
    juce::Array<std::shared_ptr<VLStoreProduct>> shownProducts;
    int sortId;
    juce::String searchText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleStoreTileGrid)
};
