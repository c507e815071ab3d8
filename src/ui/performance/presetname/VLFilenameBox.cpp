/*
 * Ties four observable values of the file manager to one name button and lays that button out
 * between two arrows. Data flows one way: a changed value reaches valueChanged(), which passes it
 * to the button. A star click goes the other way, through favouriteIconClicked() to the file
 * manager. The values are held by reference, so the file manager must outlive the box.
 */
#include "ui/performance/presetname/VLFilenameBox.h"

#include "processor/loading/VLFileManager.h"
#include "ui/performance/artwork/VLMainViewImages.h"

namespace
{
constexpr float arrowSlotWidth = 20.0f, arrowHeight = 15.0f, arrowMargin = 10.0f;

void setUpArrow (juce::ImageButton& arrow, const juce::Image& chevron, const juce::String& name)
{
    // The image is scaled to the button with its proportions kept and never resizes the button.
    // The same chevron serves all three states, fading from 1.0 to 0.8 under the mouse and 0.3
    // while pressed.
    arrow.setImages (false, true, true,
                     chevron, 1.0f, {},
                     chevron, 0.8f, {},
                     chevron, 0.3f, {});
    arrow.setName (name);
}

// The flex item only points at the column, so the caller must keep the column alive until its
// layout has run. A hidden arrow yields an item with no content but the same width.
juce::FlexItem arrowSlot (bool shown, juce::ImageButton& arrow, juce::FlexBox& column)
{
    juce::FlexItem slot;

    if (shown)
    {
        column.flexDirection = juce::FlexBox::Direction::column;
        column.justifyContent = juce::FlexBox::JustifyContent::center;
        column.items = { juce::FlexItem (arrow).withHeight (arrowHeight) };
        slot = juce::FlexItem (column);
    }

    return slot.withWidth (arrowSlotWidth);
}
} // namespace

VLFilenameBox::VLFilenameBox (VLFileManager& ownerToUse)
    : owner (ownerToUse),
      presetNameValue (ownerToUse.presetName),
      nameEnabledValue (ownerToUse.hasLibraryPresets),
      favouriteValue (ownerToUse.currentPresetIsFavorite),
      favouriteIconValue (ownerToUse.progress.presetReady)
{
    nameButton.setName ("VLFileNameBox.FileNameButton");
    nameButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    // Read directly, since adding a listener brings no call for the value already there.
    nameButton.setButtonText (presetNameValue.toString());
    nameButton.addListener (static_cast<VLFilenameBoxTextButton::Listener*> (this));
    nameButton.setEnabled (false);
    addAndMakeVisible (nameButton);

    setUpArrow (leftArrowButton, VLMainViewImages::leftChevron(), "VLFileNameBox.LeftArrowButton");
    addAndMakeVisible (leftArrowButton);
    setUpArrow (rightArrowButton, VLMainViewImages::rightChevron(), "VLFileNameBox.RightArrowButton");
    addAndMakeVisible (rightArrowButton);

    for (auto* value : { &presetNameValue, &nameEnabledValue, &favouriteValue, &favouriteIconValue })
        value->addListener (this);
}

VLFilenameBox::~VLFilenameBox()
{
    // The values belong to the file manager and live on after the box, so a listener left behind
    // would be called on a deleted object.
    for (auto* value : { &presetNameValue, &nameEnabledValue, &favouriteValue, &favouriteIconValue })
        value->removeListener (this);

    nameButton.removeListener (static_cast<VLFilenameBoxTextButton::Listener*> (this));
}

void VLFilenameBox::addButtonListener (juce::Button::Listener* listener)
{
    leftArrowButton.addListener (listener);
    rightArrowButton.addListener (listener);
    nameButton.addListener (listener);
}

void VLFilenameBox::removeButtonListener (juce::Button::Listener* listener)
{
    leftArrowButton.removeListener (listener);
    rightArrowButton.removeListener (listener);
    nameButton.removeListener (listener);
}

void VLFilenameBox::setLeftArrowVisible (bool shouldShow)
{
    if (showLeftArrow == shouldShow)
        return;

    showLeftArrow = shouldShow;
    // Until it is first shown, an arrow is a visible child without bounds, because resized()
    // places only arrows whose flag is set.
    leftArrowButton.setVisible (shouldShow);
    resized();
}

void VLFilenameBox::setRightArrowVisible (bool shouldShow)
{
    if (showRightArrow == shouldShow)
        return;

    showRightArrow = shouldShow;
    rightArrowButton.setVisible (shouldShow);
    resized();
}

void VLFilenameBox::setNameButtonEnabled (bool shouldBeEnabled)
{
    // Holds until a change of a watched value sets the enabled state again.
    nameButton.setEnabled (shouldBeEnabled);
}

void VLFilenameBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x8c000000));
}

void VLFilenameBox::resized()
{
    // Declared here so that both columns outlive performLayout().
    juce::FlexBox leftColumn, rightColumn;
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    // Each side takes 20 pixels of slot and 10 of outer margin, and the name gets the rest: a box
    // 300 wide leaves it 240, starting at x = 30.
    row.items = { arrowSlot (showLeftArrow, leftArrowButton, leftColumn).withMargin ({ 0, 0, 0, arrowMargin }),
                  juce::FlexItem (nameButton).withFlex (1.0f),
                  arrowSlot (showRightArrow, rightArrowButton, rightColumn).withMargin ({ 0, arrowMargin, 0, 0 }) };
    row.performLayout (getLocalBounds());
}

void VLFilenameBox::valueChanged (juce::Value& value)
{
    // One callback serves all four values, so the sender is told apart by its source.
    if (value.refersToSameSourceAs (presetNameValue))
        nameButton.setButtonText (value.toString());
    else if (value.refersToSameSourceAs (nameEnabledValue))
        nameButton.setEnabled ((bool) value.getValue());
    else if (value.refersToSameSourceAs (favouriteValue))
        nameButton.setFavourite ((bool) value.getValue());
    else if (value.refersToSameSourceAs (favouriteIconValue))
        nameButton.setShowFavouriteIcon ((bool) value.getValue());
}

void VLFilenameBox::favouriteIconClicked()
{
    owner.toggleCurrentPresetFavorite();
}
