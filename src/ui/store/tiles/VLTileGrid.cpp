/*
 * Keeps a set of tiles in step with a model and reports clicks on them. refresh matches the number
 * of tiles to the model, and updateTile pulls the texts and pictures of one of them. The
 * container's resized places them by the grid's tileWidth, so it has to run again after refresh
 * has changed their number.
 */
#include "ui/store/tiles/VLTileGrid.h"

VLTileGrid::VLTileGrid()
{
    container.setSize (1000, 1000);
    viewport.setViewedComponent (&container, false);
    addAndMakeVisible (viewport);
}

VLTileGrid::~VLTileGrid()
{
    tiles.clear();
}

void VLTileGrid::setModel (Model* newModel)
{
    // Setting the same model again refills nothing; changed data needs a call to refresh.
    if (newModel == model)
        return;

    model = newModel;
    repaint();
    refresh();
}

void VLTileGrid::refresh()
{
    const int count = model != nullptr ? juce::jmax (0, model->getNumTiles (*this)) : 0;

    // Tiles come and go at the end only, so those that stay keep their index and are reused.
    while (tiles.size() > count)
    {
        // removeLast deletes the tile, so it leaves the container first.
        container.removeChildComponent (tiles.getLast());
        tiles.removeLast();
    }

    while (tiles.size() < count)
    {
        auto* tile = tiles.add (std::make_unique<Tile> (*this));
        container.addAndMakeVisible (tile);
    }

    for (int i = 0; i < count; ++i)
        updateTile (i);

    repaint();
}

void VLTileGrid::updateTile (int index)
{
    if (model == nullptr || ! juce::isPositiveAndBelow (index, tiles.size()))
        return;

    auto& tile = *tiles.getUnchecked (index);
    tile.titleLabel.setText (model->getTileTitle (*this, index), juce::dontSendNotification);
    tile.subtitleLabel.setText (model->getTileSubtitle (*this, index), juce::dontSendNotification);
    tile.priceLabel.setText (model->getTilePriceText (*this, index), juce::dontSendNotification);
    tile.image.setImage (model->getTileImage (*this, index));

    const auto badge = model->getTileBadgeImage (*this, index);

    // Without a badge the old picture stays in place but is hidden, so a reused tile shows none.
    if (badge.isValid())
        tile.badge.setImage (badge);

    tile.badge.setVisible (badge.isValid());
}

void VLTileGrid::scrollToTop()
{
    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition (0, 0);
}

void VLTileGrid::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void VLTileGrid::tileClicked (Tile& tile)
{
    const int index = tiles.indexOf (&tile);
    listeners.call ([&] (Listener& l) { l.tileClicked (*this, &tile, index); });
}

//==============================================================================
void VLTileGrid::TileContainer::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::wrap;
    box.alignContent = juce::FlexBox::AlignContent::flexStart;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // For a container 792 wide and a tileWidth of 180 the box is 762 + 14 = 776 wide, just what
    // four tiles of 180 + 14 fill; without the added 14 the fourth would wrap.
    const auto width = (float) grid.tileWidth;

    for (auto* child : getChildren())
        if (dynamic_cast<Tile*> (child) != nullptr)
            box.items.add (juce::FlexItem (*child).withWidth (width).withHeight (width + (float) textHeight)
                                                  .withMargin ({ 0.0f, (float) tileGap, (float) tileGap, 0.0f }));

    // The right-hand margin of a line's last tile runs into the box's extra 14 pixels.
    box.performLayout (juce::Rectangle<float> (15.0f, 7.0f, (float) (juce::jmax (0, getWidth() - 30) + tileGap),
                                               (float) juce::jmax (0, getHeight() - 14)));
}
