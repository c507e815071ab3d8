/*
 * Builds and lays out one cell of the tile grid: a square picture with a badge in its lower right
 * corner and three lines of text beneath. The children let mouse clicks through, so the tile
 * itself receives press and release and reports a completed click to the grid that owns it.
 */
#include "ui/store/tiles/VLTileGrid.h"

namespace
{
void setUpLabel (VLLabel& label, int weight, juce::uint32 colour)
{
    label.setJustificationType (juce::Justification::topLeft);
    label.setFixedFontHeight (17.0f);
    label.setFontWeight (weight);
    label.applyFont();
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setBorderSize ({});
}
} // namespace

VLTileGrid::Tile::Tile (VLTileGrid& owner) : grid (owner)
{
    setUpLabel (titleLabel, VLLabel::bold, 0xFF555555);
    setUpLabel (subtitleLabel, VLLabel::regular, 0xFF808080);
    setUpLabel (priceLabel, VLLabel::regular, 0xFF555555);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &priceLabel, &image, &badge })
    {
        child->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (child);
    }
}

void VLTileGrid::Tile::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
}

void VLTileGrid::Tile::mouseUp (const juce::MouseEvent& event)
{
    // A press that wandered off (a scroll drag, say) is no click; the flag stays set until the next press.
    const auto moved = event.getPosition() - event.getMouseDownPosition();

    // A tile of 200 by 260 accepts a release up to 99 pixels sideways and 129 up or down from the
    // press.
    if (! pressed || std::abs (moved.x) >= getWidth() / 2 || std::abs (moved.y) >= getHeight() / 2)
        return;

    pressed = false;
    grid.tileClicked (*this);
}

void VLTileGrid::Tile::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void VLTileGrid::Tile::resized()
{
    // The picture stays square and leaves textHeight free below it. With a side of 150 the badge
    // spans 120 to 140 on both axes and the text lines start at 153, 171 and 189.
    const int side = juce::jmin (getWidth(), getHeight() - textHeight);
    image.setBounds (0, 0, side, side);
    badge.setBounds (side - 30, side - 30, 20, 20);
    titleLabel.setBounds (0, side + 3, side, 17);
    subtitleLabel.setBounds (0, side + 21, side, 17);
    priceLabel.setBounds (0, side + 39, side, 17);
}
