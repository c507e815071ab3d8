/*
 * Supplies the backdrop and the layout pieces that the settings pages share.
 */
#include "ui/browser/settings/VLSettingsScreen.h"

#include "ui/browser/settings/VLSettingsScreenStyle.h"

void VLSettingsScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (VLSettingsScreenStyle::backgroundArgb));
}

juce::FlexBox VLSettingsScreen::makeBox (juce::FlexBox::Direction direction)
{
    juce::FlexBox box;
    box.flexDirection = direction;
    return box;
}

juce::FlexItem VLSettingsScreen::titleItem (VLLabel& title, float marginBelow)
{
    // The item refers to the label, which must outlive the layout. A margin of 15 makes it take 45
    // pixels in all.
    return juce::FlexItem (title).withHeight (25.0f).withMargin (juce::FlexItem::Margin (5.0f, 0.0f, marginBelow, 0.0f));
}
