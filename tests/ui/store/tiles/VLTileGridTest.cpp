// The tile grid: tiles made and removed as the model counts, each filled from it, laid
// out in lines, and clicks that stay on a tile reported with its index.

#include "ui/store/tiles/VLTileGrid.h"

#include "ui/shell/VLShellTestFixture.h"

using namespace vltest::ui;

namespace
{
/** A grid that is its own model and listener, with the store page's numbers for two columns. */
struct CountingGrid : public VLTileGrid, public VLTileGrid::Model, public VLTileGrid::Listener
{
    CountingGrid()
    {
        setModel (this);
        addListener (this);
        // Setting the size calls resized() at once. In the constructor's body the object is
        // already a CountingGrid, so its own override below runs and count is already 0.
        setSize (440, 600);
    }

    ~CountingGrid() override { removeListener (this); }

    void resized() override
    {
        // The tile width and column count have to be set before container.resized(), which places
        // the tiles by them.
        tileWidth = 186;
        numColumns = 2;
        viewport.setBounds (getLocalBounds());
        container.setBounds (0, 0, getWidth() - viewport.getScrollBarThickness(), 2000);
        // Called directly because JUCE's setBounds does not call resized() when the size is
        // unchanged, and tiles added since the last layout would then stay without a place.
        container.resized();
    }

    int getNumTiles (VLTileGrid&) override                       { return count; }
    juce::String getTileTitle (VLTileGrid&, int i) override      { return "Title " + juce::String (i); }
    juce::String getTileSubtitle (VLTileGrid&, int i) override   { return "Maker " + juce::String (i); }
    juce::String getTilePriceText (VLTileGrid&, int i) override  { return "$" + juce::String (i) + ".00"; }
    juce::Image getTileImage (VLTileGrid&, int) override         { return picture; }
    // Odd tiles have a badge and even ones a null image, so one grid covers both the visible and
    // the hidden case.
    juce::Image getTileBadgeImage (VLTileGrid&, int i) override  { return i % 2 == 1 ? badge : juce::Image(); }

    void tileClicked (VLTileGrid& grid, Tile* tile, int index) override
    {
        EXPECT_EQ (&grid, this);
        // The tile handed over and its index must agree; a listener may use either one.
        EXPECT_EQ (tile, getTiles()[index]);
        clicks.add (index);
    }

    int count = 0;
    juce::Image picture { juce::Image::RGB, 30, 30, true };
    juce::Image badge { juce::Image::ARGB, 8, 8, true };
    juce::Array<int> clicks;
};

class VLTileGridTest : public VLShellTest
{
protected:
    CountingGrid grid;
};
} // namespace

TEST_F (VLTileGridTest, tilesFollowTheModelsCountAndAreFilledFromIt)
{
    // The counts take the grid from nothing to 30, down to none, up to 5, and from 5 to 30, so
    // tiles are made, removed and added beside existing ones.
    for (const int count : { 30, 0, 5, 30 })
    {
        SCOPED_TRACE (count);
        grid.count = count;
        grid.refresh();
        grid.resized();

        ASSERT_EQ (grid.getTiles().size(), count);
        EXPECT_EQ (grid.getContainer().getNumChildComponents(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto& tile = *grid.getTiles()[i];
            // The container's children must be the tiles themselves in the same order, with none
            // left over from a larger count before.
            EXPECT_EQ (grid.getContainer().getChildComponent (i), &tile);
            EXPECT_TRUE (tile.isVisible());
            EXPECT_EQ (tile.titleLabel.getText(), "Title " + juce::String (i));
            EXPECT_EQ (tile.subtitleLabel.getText(), "Maker " + juce::String (i));
            EXPECT_EQ (tile.priceLabel.getText(), "$" + juce::String (i) + ".00");
            EXPECT_EQ (tile.image.getImage(), grid.picture);
            EXPECT_EQ (tile.badge.isVisible(), i % 2 == 1);

            // Two to a line, 14 apart, from (15, 7).
            EXPECT_EQ (tile.getBounds(), juce::Rectangle<int> (15 + (i % 2) * 200, 7 + (i / 2) * 260, 186, 246));
        }
    }

    saveScreenshot (grid, "store", "tile-grid-plain");
}

TEST_F (VLTileGridTest, aTileStacksPictureTextAndBadgeInsideThePicturesCorner)
{
    grid.count = 2;
    grid.refresh();
    grid.resized();

    // Tile 1 is used because odd tiles are the ones with a badge.
    const auto& tile = *grid.getTiles()[1];
    EXPECT_EQ (tile.image.getBounds(), juce::Rectangle<int> (0, 0, 186, 186));
    // The badge is drawn 20 by 20 whatever its image's size, and 186 - 20 - 10 = 156 keeps it 10
    // from the picture's right and bottom edges. The texts start 3 below the picture, 18 apart.
    EXPECT_EQ (tile.badge.getBounds(), juce::Rectangle<int> (156, 156, 20, 20));
    EXPECT_EQ (tile.titleLabel.getBounds(), juce::Rectangle<int> (0, 189, 186, 17));
    EXPECT_EQ (tile.subtitleLabel.getBounds(), juce::Rectangle<int> (0, 207, 186, 17));
    EXPECT_EQ (tile.priceLabel.getBounds(), juce::Rectangle<int> (0, 225, 186, 17));

    // updateTile follows a changed badge; an index outside the tiles does nothing.
    grid.badge = {};
    // The model now gives a null badge, but the tile changes only when it is updated.
    grid.updateTile (1);
    EXPECT_FALSE (tile.badge.isVisible());
    grid.updateTile (2);
    grid.updateTile (-1);
}

TEST_F (VLTileGridTest, aPressReleasedOnTheTileClicksItAndOneReleasedHalfATileAwayDoesNot)
{
    grid.count = 4;
    grid.refresh();
    TestWindow window (grid);
    grid.resized();

    const auto origin = grid.getLocalPoint (grid.getTiles()[3], juce::Point<float> (40.0f, 40.0f));

    struct Case { const char* name; juce::Point<float> release; bool clicks; };
    // The limits are half the tile's size: 186 / 2 = 93 across and 246 / 2 = 123 down. An offset
    // of (92, 122) is under both and clicks, while reaching either limit alone does not. From the
    // press at (40, 40) all these releases are still inside the tile, so it is the distance moved
    // that decides.
    const Case cases[] {
        { "in place",               {},                     true },
        { "a little way off",       { 92.0f, 122.0f },      true },
        { "half a width across",    { 93.0f, 0.0f },        false },
        { "half a height down",     { 0.0f, 123.0f },       false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        grid.clicks.clear();
        window.mouseDown (origin);
        window.mouseDrag (origin + c.release);
        window.mouseUp (origin + c.release);
        EXPECT_EQ (grid.clicks, c.clicks ? juce::Array<int> { 3 } : juce::Array<int>());
        window.mouseMove ({ 1.0f, 1.0f });
        vltest::pumpMessagesFor (400);   // no double-click with the next case
    }
}
