/*
 * Shows one page of the store's products and handles search, sorting, paging and the login line.
 * setProducts keeps the full list, applyFilterAndSort derives shownProducts from it, and
 * currentPage picks the stretch of up to 30 that the model methods hand to the base grid's tiles.
 * A change of tile count goes through refresh before resized, as the layout reads the number of
 * tiles. generation marks the page and list a cover was asked for, so a late one is dropped.
 * Clicks travel from the base grid to tileClicked and on to the page's own listeners.
 */
#include "ui/store/storepage/VLSampleStoreTileGrid.h"

#include "ui/store/storepage/VLStoreBadges.h"
#include "ui/store/storepage/VLStoreSortOrder.h"

#include <VLResources.h>

VLSampleStoreTileGrid::VLSampleStoreTileGrid (VLOnlineManager& onlineManagerToUse)
    : onlineManager (onlineManagerToUse), sortId (VLStoreSortOrder::defaultSort)
{
    searchBox.setMultiLine (false);
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    searchBox.setColour (juce::TextEditor::textColourId, juce::Colour (0xFF808080));
    searchBox.setTextToShowWhenEmpty (" Search", juce::Colour (0xFFD3D3D3));
    searchBox.addListener (this);
    content.addAndMakeVisible (searchBox);

    loginInfo.setMultiLine (true, true);
    loginInfo.setReadOnly (true);
    loginInfo.setBorder ({});
    loginInfo.setInterceptsMouseClicks (false, false);
    loginInfo.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    loginInfo.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    loginInfo.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    loginInfo.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    loginInfo.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    content.addAndMakeVisible (loginInfo);

    sortButton.addListener (this);
    content.addAndMakeVisible (sortButton);

    // The paging row stays put under the scrolling tiles.
    for (auto* button : { &prevButton, &nextButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    pageLabel.setJustificationType (juce::Justification::centred);
    pageLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF555555));
    addAndMakeVisible (pageLabel);

    updatePagingControls();

    const auto arrow = juce::ImageCache::getFromMemory (VLResources::StoreRefresh_png, VLResources::StoreRefresh_pngSize);
    const auto arrowOver = juce::ImageCache::getFromMemory (VLResources::StoreRefreshOver_png,
                                                            VLResources::StoreRefreshOver_pngSize);
    refreshButton.setName ("refreshButton");
    refreshButton.addListener (this);
    refreshButton.setImages (false, true, true, arrow, 0.5f, juce::Colour (0xFF555555), arrowOver, 1.0f,
                             juce::Colours::transparentBlack, arrow, 0.3f, juce::Colours::transparentBlack);
    content.addAndMakeVisible (refreshButton);

    // The base class put the container straight into the viewport; here it moves into content, so
    // that the search and sort row scrolls along with the tiles.
    content.addAndMakeVisible (container);
    viewport.setViewedComponent (&content, false);

    buildSortMenu();
    updateLoginLabel();

    setModel (this);
    // The base's addListener must be named in full, since this class declares its own for another
    // listener type and so hides it.
    VLTileGrid::addListener (static_cast<VLTileGrid::Listener*> (this));
    onlineManager.addListener (this);
}

VLSampleStoreTileGrid::~VLSampleStoreTileGrid()
{
    onlineManager.removeListener (this);
    VLTileGrid::removeListener (static_cast<VLTileGrid::Listener*> (this));
}

void VLSampleStoreTileGrid::setProducts (juce::Array<std::shared_ptr<VLStoreProduct>> newProducts)
{
    // Covers asked for under the old list must not refill tiles of the new one, so the generation
    // moves on before the list is replaced.
    ++generation;
    currentPage = 0;
    products = std::move (newProducts);
    applyFilterAndSort();
}

void VLSampleStoreTileGrid::applyFilterAndSort()
{
    currentPage = 0;
    shownProducts.clearQuick();

    for (const auto& product : products)
    {
        // Null entries stop here, which lets the sort and setPage dereference shownProducts
        // without a check of their own.
        if (product == nullptr || product->title.isEmpty())
            continue;

        // An empty search keeps every titled product; "pia" finds "Grand Piano" as a title or as a
        // publisher's name, whatever the case.
        if (searchText.isEmpty() || product->title.indexOfIgnoreCase (searchText) >= 0
             || product->publisherName.indexOfIgnoreCase (searchText) >= 0)
            shownProducts.add (product);
    }

    VLStoreSortOrder::sort (shownProducts, sortId);

    refresh();
    resized();
    updatePagingControls();
}

void VLSampleStoreTileGrid::setSearchText (const juce::String& text)
{
    // Typing and the return key can both deliver the same text; without this check the second
    // would throw the user back to the first page.
    if (text == searchText)
        return;

    searchText = text;
    applyFilterAndSort();
}

void VLSampleStoreTileGrid::setPage (int p)
{
    // The covers are freed while currentPage still names the page being left: with 65 products,
    // leaving page 1 frees entries 30 to 59 and leaving page 2 frees 60 to 64. The caller keeps p
    // in range, as buttonClicked does.
    const int first = currentPage * pageSize;

    for (int i = first; i < juce::jmin (first + pageSize, shownProducts.size()); ++i)
        shownProducts.getReference (i)->releaseThumbnail();

    ++generation;
    currentPage = p;

    scrollToTop();
    refresh();
    resized();
    updatePagingControls();
}

int VLSampleStoreTileGrid::getNumPages() const noexcept
{
    // Rounds up: 61 products give 90 / 30 = 3 pages, 60 give 89 / 30 = 2, and none give 29 / 30 =
    // 0.
    return (shownProducts.size() + pageSize - 1) / pageSize;
}

void VLSampleStoreTileGrid::updatePagingControls()
{
    const int pages = getNumPages();
    prevButton.setEnabled (currentPage > 0);
    nextButton.setEnabled (currentPage < juce::jmax (0, pages - 1));
    pageLabel.setText ("Page " + juce::String (currentPage + 1) + " of " + juce::String (juce::jmax (1, pages)),
                       juce::dontSendNotification);
}

void VLSampleStoreTileGrid::buildSortMenu()
{
    // Rebuilt before each showing, because the tick is fixed when an item is added and has to
    // follow sortId.
    sortMenu.clear();

    for (const auto& entry : VLStoreSortOrder::entries)
        sortMenu.addItem (entry.id, entry.menuText, true, entry.id == sortId);
}

void VLSampleStoreTileGrid::sortChosen (int menuResult)
{
    // These bounds span the ids in VLStoreSortOrder::entries; an order with an id outside them
    // would be listed in the menu but ignored here until they are widened.
    if (menuResult < -7 || menuResult > -1 || menuResult == sortId)
        return;

    sortId = menuResult;
    applyFilterAndSort();
}

void VLSampleStoreTileGrid::updateLoginLabel()
{
    loginInfo.setText (onlineManager.isLoggedIn() ? "You are currently logged in as " + onlineManager.getLoginEmail()
                                                  : juce::String ("You are not currently logged in."),
                       juce::dontSendNotification);
}

void VLSampleStoreTileGrid::refreshTileForProduct (const juce::String& productId)
{
    for (int i = 0; i < tiles.size(); ++i)
    {
        if (auto product = productOnPage (*this, i); product != nullptr && product->id == productId)
        {
            updateTile (i);
            return;
        }
    }
}

void VLSampleStoreTileGrid::resized()
{
    const int width = getWidth(), height = getHeight();
    const int w = width - viewport.getScrollBarThickness();

    // With w = 792 there are 776 / 182 = 4 columns, each (792 - 56 - 16) / 4 = 180 wide; 30 tiles
    // then take (30 + 3) / 4 = 8 rows of 180 + 60 + 14 = 254, so rowsHeight is 2032. One column
    // remains however narrow the page gets.
    numColumns = juce::jmax (1, (w - 16) / 182);
    tileWidth = (w - tileGap * numColumns - 16) / numColumns;
    const int rows = tiles.isEmpty() ? 1 : (tiles.size() + numColumns - 1) / numColumns;
    const int rowsHeight = rows * (tileWidth + textHeight + tileGap);

    // The container starts below the 50 pixels of the search row, and content is 80 taller than
    // the rows to hold that offset and the container's extra 30. The viewport leaves the bottom 44
    // pixels to the paging row.
    container.setBounds (0, 50, w, rowsHeight + 30);
    content.setBounds (0, 0, w, rowsHeight + 80);
    viewport.setBounds (0, 0, width, height - 44);

    // The same size after a change of tiles lays them out all the same.
    container.resized();

    sortButton.setBounds (15, 10, 60, 30);
    loginInfo.setBounds (89, 10, juce::jmax (0, w - 322), 30);
    refreshButton.setBounds (w - 219, 10, 30, 30);
    searchBox.setBounds (w - 175, 10, 160, 30);

    prevButton.setBounds (15, height - 36, 80, 28);
    nextButton.setBounds (width - 95, height - 36, 80, 28);
    pageLabel.setBounds (prevButton.getRight() + 4, height - 36, nextButton.getX() - 4 - (prevButton.getRight() + 4), 28);
}

//==============================================================================
std::shared_ptr<VLStoreProduct> VLSampleStoreTileGrid::productOnPage (VLTileGrid& grid, int index) const
{
    if (&grid != this || index < 0 || index >= pageSize)
        return {};

    // Index 5 on page 2 is entry 65. The last page may be short, so the sum is checked against the
    // list as well as the index against the page.
    const int i = currentPage * pageSize + index;
    return juce::isPositiveAndBelow (i, shownProducts.size()) ? shownProducts[i] : nullptr;
}

int VLSampleStoreTileGrid::getNumTiles (VLTileGrid& grid)
{
    if (&grid != this)
        return 0;

    return juce::jmin (pageSize, juce::jmax (0, shownProducts.size() - currentPage * pageSize));
}

juce::String VLSampleStoreTileGrid::getTileTitle (VLTileGrid& grid, int index)
{
    const auto product = productOnPage (grid, index);
    return product != nullptr ? product->title : juce::String();
}

juce::String VLSampleStoreTileGrid::getTileSubtitle (VLTileGrid& grid, int index)
{
    const auto product = productOnPage (grid, index);
    return product != nullptr ? product->publisherName : juce::String();
}

juce::String VLSampleStoreTileGrid::getTilePriceText (VLTileGrid& grid, int index)
{
    const auto product = productOnPage (grid, index);

    if (product == nullptr)
        return {};

    return product->price == "$0.00" ? juce::String ("FREE") : product->price;
}

juce::Image VLSampleStoreTileGrid::getTileImage (VLTileGrid& grid, int index)
{
    const auto product = productOnPage (grid, index);

    if (product == nullptr)
        return {};

    // The picture comes back to this tile only while the page still shows what it showed.
    juce::Component::SafePointer<VLSampleStoreTileGrid> self (this);
    const int askedGeneration = generation;

    // When the cover arrives, updateTile fills the whole tile again and so comes back through this
    // method for the picture. The SafePointer turns null if the page is deleted first.
    return product->getThumbnail (onlineManager.getTaskRunner(), [self, index, askedGeneration]
    {
        if (auto* page = self.getComponent(); page != nullptr && page->generation == askedGeneration)
            page->updateTile (index);
    });
}

juce::Image VLSampleStoreTileGrid::getTileBadgeImage (VLTileGrid& grid, int index)
{
    const auto product = productOnPage (grid, index);
    return product != nullptr ? VLStoreBadges::forProduct (*product) : juce::Image();
}

//==============================================================================
void VLSampleStoreTileGrid::textEditorTextChanged (juce::TextEditor& editor)
{
    setSearchText (editor.getText());
}

void VLSampleStoreTileGrid::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    setSearchText (editor.getText());
}

void VLSampleStoreTileGrid::buttonClicked (juce::Button* button)
{
    if (button == &sortButton)
    {
        buildSortMenu();
        juce::Component::SafePointer<VLSampleStoreTileGrid> self (this);
        sortMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sortButton), [self] (int result)
        {
            if (auto* page = self.getComponent())
                page->sortChosen (result);
        });
    }
    else if (button == &refreshButton)
    {
        // Only the requests start here; the tiles change once a new list is handed to setProducts.
        onlineManager.fetchProductCatalog();
        onlineManager.fetchPurchasedProducts();
    }
    else if (button == &prevButton)
    {
        if (currentPage > 0)
            setPage (currentPage - 1);
    }
    else if (button == &nextButton)
    {
        if (currentPage < juce::jmax (0, getNumPages() - 1))
            setPage (currentPage + 1);
    }
}

void VLSampleStoreTileGrid::tileClicked (VLTileGrid& grid, Tile*, int index)
{
    // A tile that has already left the grid (-1) names no product.
    if (&grid != this || index < 0)
        return;

    const int i = index + currentPage * pageSize;

    if (i < shownProducts.size())
    {
        // The local copy of the pointer keeps the product alive even if a listener replaces the
        // page's list during the call.
        const auto product = shownProducts[i];
        pageListeners.call ([&] (Listener& l) { l.productSelected (*this, product); });
    }
}

void VLSampleStoreTileGrid::userLoggedIn()                      { updateLoginLabel(); }
void VLSampleStoreTileGrid::loginFailed (const juce::String&)   { updateLoginLabel(); }
void VLSampleStoreTileGrid::userLoggedOut()                     { updateLoginLabel(); }
