/*
 * Builds the frame that text-showing dialogs derive from. The constructor prepares the close
 * button, the title and an empty text box; derived constructors run afterwards and put their text
 * into the box. A click on the close button goes to the modal manager through
 * closeThroughManager().
 */
#include "ui/shell/dialogs/VLReportFrameModal.h"

#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/shell/fonts/VLFontLibrary.h"

VLReportFrameModal::VLReportFrameModal (const juce::String& title)
{
    VLDialogPainting::makeCloseButton (closeButton);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.setFixedFontHeight (25.0f);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());
    titleLabel.setText (title, juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    // This setup has to come before any text: JUCE's setFont() affects only text inserted later.
    // The second true wraps long lines at the box's width.
    textBox.setMultiLine (true, true);
    textBox.setReadOnly (true);
    // JUCE's own 14-high font would be a system face.
    textBox.setFont (VLFontLibrary::getFont (VLFontLibrary::regular));
    addAndMakeVisible (textBox);
}

void VLReportFrameModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

// At 500 x 300 the column is 480 x 280: the header takes 36, the text box the other 244, and the
// title is 480 - 2 * 46 - 2 * 5 = 378 wide.
void VLReportFrameModal::resized()
{
    // An empty item as wide as the close button balances it, so the title stays centred.
    juce::FlexBox header;
    header.flexDirection = juce::FlexBox::Direction::row;
    header.items.add (juce::FlexItem (closeButton).withWidth (46.0f));
    header.items.add (juce::FlexItem (titleLabel).withFlex (1.0f).withMargin ({ 0, 5, 0, 5 }));
    header.items.add (juce::FlexItem().withWidth (46.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (header).withHeight (36.0f));
    column.items.add (juce::FlexItem (textBox).withFlex (1.0f));
    // A dialog smaller than the two 10-pixel margins gets a size of 0 here, not a negative one.
    column.performLayout (juce::Rectangle<int> (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20)));
}

void VLReportFrameModal::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        closeThroughManager();
}
