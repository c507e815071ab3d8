/*
 * Gives the account panels a common style and column layout. A panel styles its controls once,
 * when it is built; on each resize it fills one FlexBox per row, wraps them with makeRow and hands
 * them to layOutColumn, which sets the bounds of the controls in a single pass.
 */
#include "ui/store/account/VLAccountPanelLook.h"

#include "ui/shell/dialogs/VLDialogPainting.h"

void VLAccountPanelLook::styleTitle (VLLabel& title, const juce::String& text)
{
    title.setText (text, juce::dontSendNotification);
    title.setFontWeight (VLLabel::bold);
    title.setFixedFontHeight (25.0f);
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());
}

void VLAccountPanelLook::styleFieldLabel (VLLabel& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    label.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());
}

void VLAccountPanelLook::styleEditor (juce::TextEditor& editor, const juce::String& placeholder, bool password)
{
    editor.setMultiLine (false);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setTextToShowWhenEmpty (placeholder, juce::Colour (0xff808080));

    if (password)
        editor.setPasswordCharacter ((juce::juce_wchar) '*');
}

// The returned item refers to row and does not copy it, so the box must stay alive until
// layOutColumn has run.
juce::FlexItem VLAccountPanelLook::makeRow (juce::FlexBox& row, float height, float bottomMargin)
{
    row.flexDirection = juce::FlexBox::Direction::row;
    return juce::FlexItem (row).withHeight (height).withMargin ({ 0.0f, 0.0f, bottomMargin, 0.0f });
}

void VLAccountPanelLook::layOutColumn (juce::Component& panel, juce::Array<juce::FlexItem> rows)
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.addArray (rows);
    // Takes the leftover height. In a panel 300 high, 280 remain inside the borders; rows and
    // margins of 146 leave 134 for this item.
    column.items.add (juce::FlexItem().withFlex (1.0f));
    column.performLayout (panel.getLocalBounds().reduced (10));
}
