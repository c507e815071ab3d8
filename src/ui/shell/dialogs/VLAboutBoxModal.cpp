/*
 * Shows three labels, for name, version and credit, stacked over a dark dialog background; the
 * texts are set once in the constructor and resized places them.
 */
#include "ui/shell/dialogs/VLAboutBoxModal.h"

#include "ui/shell/dialogs/VLDialogPainting.h"

VLAboutBoxModal::VLAboutBoxModal()
{
    nameLabel.setText ("Vellichordium", juce::dontSendNotification);
    nameLabel.setFixedFontHeight (40.0f);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    creditLabel.setText (juce::String::fromUTF8 ("Designed and made by Hartwynne. \xc2\xa9 Hartwynne, all rights reserved."),
                         juce::dontSendNotification);

    for (auto* label : { &nameLabel, &versionLabel, &creditLabel })
        addAndMakeVisible (label);
}

juce::String VLAboutBoxModal::versionText()
{
    return juce::String ("Version ") + VL_VERSION_STRING + VL_BUILD_SUFFIX;
}

void VLAboutBoxModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::darkBackground);
}

void VLAboutBoxModal::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (nameLabel).withHeight (40.0f));
    column.items.add (juce::FlexItem (versionLabel).withHeight (30.0f));
    // Takes what the fixed 40 and 30 leave: in a box 200 high, 180 lie inside the margins and 110
    // go to the credit.
    column.items.add (juce::FlexItem (creditLabel).withFlex (1.0f));
    // The jmax keeps the area from turning negative in a box smaller than its margins.
    column.performLayout (juce::Rectangle<int> (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20)));
}
