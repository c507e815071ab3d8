/*
 * Lays a menu button over the right end of a painted row and passes its clicks to the owner item's
 * showContextMenu.
 */
#include "ui/browser/tree/VLFileBrowserTreeViewItemComponent.h"

#include "ui/browser/tree/VLFileBrowserImages.h"
#include "ui/browser/tree/VLFileBrowserTreeViewItem.h"

VLFileBrowserTreeViewItemComponent::VLFileBrowserTreeViewItemComponent (VLFileBrowserTreeViewItem* ownerItem)
    : owner (ownerItem)
{
    const auto image = VLFileBrowserImages::rowMenu();
    menuButton.setImages (false, true, true,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 0.8f, juce::Colours::transparentBlack,
                          image, 0.3f, juce::Colours::transparentBlack);
    addAndMakeVisible (menuButton);
    menuButton.addListener (this);

    // False lets clicks on the bare row fall through to the tree, true keeps the button clickable;
    // with both false the menu could not be opened from here.
    setInterceptsMouseClicks (false, true);
}

VLFileBrowserTreeViewItemComponent::~VLFileBrowserTreeViewItemComponent()
{
    menuButton.removeListener (this);
}

void VLFileBrowserTreeViewItemComponent::resized()
{
    // In a row 200 wide the button starts at x 170.
    menuButton.setBounds (getWidth() - menuButtonWidth, 0, menuButtonWidth, getHeight());
}

void VLFileBrowserTreeViewItemComponent::buttonClicked (juce::Button*)
{
    if (owner != nullptr)
        owner->showContextMenu (&menuButton);
}
