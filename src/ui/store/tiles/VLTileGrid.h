#pragma once

#include "ui/shell/widgets/VLLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A scrollable grid of clickable tiles, each a square picture, three lines of text and
    an optional small badge. A model says how many tiles there are and what each shows;
    listeners hear which tile was clicked. The grid knows nothing of what it shows: a
    concrete grid derives from it, lays it out (numColumns, tileWidth, the container's
    size) and usually is its own model. Message thread only. */
class VLTileGrid : public juce::Component
{
public:
    class Tile;
    class TileContainer;

    /** What the grid shows. Each call names the asking grid first: a model serving several
        grids answers only for its own. */
    class Model
    {
    public:
        virtual ~Model() = default;
        virtual int getNumTiles (VLTileGrid&) = 0;
        virtual juce::String getTileTitle (VLTileGrid&, int index) = 0;
        virtual juce::String getTileSubtitle (VLTileGrid&, int index) = 0;
        virtual juce::String getTilePriceText (VLTileGrid&, int index) = 0;
        virtual juce::Image getTileImage (VLTileGrid&, int index) = 0;
        /** A null image means no badge. */
        virtual juce::Image getTileBadgeImage (VLTileGrid&, int index) = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** index is the tile's position in the grid's tiles (-1 when it is no longer there). */
        virtual void tileClicked (VLTileGrid&, Tile*, int index) = 0;
    };

    /** One tile: picture, title, subtitle, price line and badge. Its children take no
        clicks, so every click on a tile reaches the tile. */
    class Tile : public juce::Component
    {
    public:
        explicit Tile (VLTileGrid& owner);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        VLLabel titleLabel, subtitleLabel, priceLabel;
        juce::ImageComponent image, badge;

    private:
        VLTileGrid& grid;
        bool pressed = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tile)
    };

    /** Holds the tiles and flows them into lines of the grid's tileWidth. */
    class TileContainer : public juce::Component
    {
    public:
        explicit TileContainer (VLTileGrid& owner) : grid (owner) {}

        void paint (juce::Graphics&) override {}
        void resized() override;

    private:
        VLTileGrid& grid;

        JUCE_DECLARE_NON_COPYABLE (TileContainer)
    };

    VLTileGrid();
    ~VLTileGrid() override;

    /** The model is not owned; a new one is shown at once. */
    void setModel (Model* newModel);
    Model* getModel() const noexcept                    { return model; }

    /** As many tiles as the model counts, each filled again. Lays nothing out. */
    void refresh();

    /** One tile filled again from the model; an index outside the tiles does nothing. */
    void updateTile (int index);

    void scrollToTop();

    void addListener (Listener* listener)               { listeners.add (listener); }
    void removeListener (Listener* listener)            { listeners.remove (listener); }

    void paint (juce::Graphics&) override;

    int getNumColumns() const noexcept                  { return numColumns; }
    int getTileWidth() const noexcept                   { return tileWidth; }
    const juce::OwnedArray<Tile>& getTiles() const noexcept { return tiles; }
    TileContainer& getContainer() noexcept              { return container; }
    juce::Viewport& getViewport() noexcept              { return viewport; }

    /** Tiles flow with this margin right of and below each one. */
    static constexpr int tileGap = 14;
    /** A tile is its width plus this much high: three text lines under the picture. */
    static constexpr int textHeight = 60;

protected:
    juce::ListenerList<Listener> listeners;
    TileContainer container { *this };
    juce::Viewport viewport;
    int numColumns = 4;
    int tileWidth = 200;
    juce::OwnedArray<Tile> tiles;
    Model* model = nullptr;

private:
    void tileClicked (Tile&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLTileGrid)
};
