/*
 * Draws the title bar of the sequence manager and turns clicks on its button into a popup menu.
 * The menu is built afresh at each opening, so it reflects the selection count the owner last
 * stored. The chosen id goes to the listeners unchanged, and acting on it is left to them.
 */
#include "ui/browser/sequences/VLSequenceManagerModalMenuBar.h"

VLSequenceManagerModalMenuBar::VLSequenceManagerModalMenuBar()
{
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.setFixedFontHeight (16.0f);
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    editButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff6f6f6f));
    editButton.addListener (this);
    addAndMakeVisible (editButton);
}

VLSequenceManagerModalMenuBar::~VLSequenceManagerModalMenuBar()
{
    editButton.removeListener (this);
}

void VLSequenceManagerModalMenuBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff393939));
}

void VLSequenceManagerModalMenuBar::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Centred in the bar, but never over the EDIT button, which ends at x 101.
    const auto titleX = (int) juce::jmax ((double) (w - 200) / 2.0, 101.0);
    titleLabel.setBounds (titleX, 0, juce::jmin (w - titleX, 200), h);
    editButton.setBounds (5, 5, 96, h - 10);
}

juce::PopupMenu VLSequenceManagerModalMenuBar::createEditMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (importItemId, "Import MIDI File...");

    // The plural is also used for a count of 0, where the item is disabled anyway.
    juce::PopupMenu::Item deleteItem (juce::String ("Delete ") + (numSelectedSequences == 1 ? "Sequence" : "Sequences") + "...");
    deleteItem.itemID = deleteItemId;
    deleteItem.isEnabled = numSelectedSequences > 0;
    // Only shown: the dialog handles the keys themselves.
    deleteItem.shortcutKeyDescription = juce::KeyPress (juce::KeyPress::backspaceKey).getTextDescription();
    menu.addItem (deleteItem);

    menu.addSeparator();

    juce::PopupMenu::Item selectAllItem ("Select All");
    selectAllItem.itemID = selectAllItemId;
    selectAllItem.shortcutKeyDescription = juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0).getTextDescription();
    menu.addItem (selectAllItem);
    return menu;
}

void VLSequenceManagerModalMenuBar::showEditMenu()
{
    // The id 0 of a dismissed menu is passed on too, so listeners have to compare ids rather than
    // assume a choice was made.
    editButton.showMenu (createEditMenu(), [this] (int itemId)
                         {
                             // A listener may close the dialog, and the bar with it.
                             const juce::Component::BailOutChecker checker (this);
                             // The checker is consulted between listeners, so the loop stops once
                             // one of them has deleted this bar.
                             listeners.callChecked (checker, [this, itemId] (Listener& l) { l.menuItemChosen (this, itemId); });
                         });
}

void VLSequenceManagerModalMenuBar::buttonClicked (juce::Button* button)
{
    // The pointer comparison limits the menu to this one button, even if the bar later listens to
    // others.
    if (button == &editButton)
        showEditMenu();
}
