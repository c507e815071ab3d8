/*
 * Shows the welcome text and, once dismissed, opens the account dialog that the factory makes.
 * NEXT only asks the manager to close this dialog; the follow-up hangs on modalDismissed().
 */
#include "ui/shell/dialogs/VLWelcomeModal.h"

#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/shell/dialogs/VLLoginDialogSize.h"
#include "ui/shell/modals/VLModalManager.h"

// The bytes e2 80 93 are an en dash in UTF-8, so the text needs fromUTF8(): juce::String's plain
// char constructor expects ASCII.
const juce::String VLWelcomeModal::welcomeText = juce::String::fromUTF8 (
    "Welcome to Tarnwick.\n\nIf you click the BROWSE button in the menu bar, you'll be taken to our online store "
    "which has samples \xe2\x80\x93 both free and paid - with more being added every week! Before you can start using "
    "Vellichordium, we have to do a couple things to get you set up. Click NEXT to get started.");

VLWelcomeModal::VLWelcomeModal (LoginModalFactory factory)
    : makeLoginModal (std::move (factory))
{
    textLabel.setText (welcomeText, juce::dontSendNotification);
    textLabel.setColour (juce::Label::textColourId, juce::Colour (0xff555555));
    addAndMakeVisible (textLabel);

    nextButton.addListener (this);
    addAndMakeVisible (nextButton);

    dismissOnOutsideClick = false;
}

void VLWelcomeModal::modalDismissed()
{
    // Without a manager there is nowhere to show the next dialog, and without a factory there is
    // none to show.
    if (manager == nullptr || ! makeLoginModal)
        return;

    // A factory that returns null ends the flow here. The height follows the manager: 170 gives a
    // 150-high dialog, 600 gives 180.
    if (auto login = makeLoginModal())
        manager->showModal (login, VLLoginDialogSize::width, VLLoginDialogSize::heightFor (manager->getHeight()), true);
}

void VLWelcomeModal::paint (juce::Graphics& g)
{
    // The cast picks the 8-bit overload of withAlpha(), where 0xfc is 252 of 255; the float
    // overload takes 0 to 1.
    VLDialogPainting::fillBackground (g, *this, juce::Colours::white.withAlpha ((juce::uint8) 0xfc));
}

void VLWelcomeModal::resized()
{
    // Equal flexible spacers centre the button. At 400 x 300 the text is 200 high (280 less 10,
    // 20, 30 and 20) and NEXT starts at x 150.
    juce::FlexBox buttonRow;
    buttonRow.flexDirection = juce::FlexBox::Direction::row;
    buttonRow.items.add (juce::FlexItem().withFlex (1.0f));
    buttonRow.items.add (juce::FlexItem (nextButton).withWidth (100.0f));
    buttonRow.items.add (juce::FlexItem().withFlex (1.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (textLabel).withFlex (1.0f).withMargin ({ 0, 0, 10, 0 }));
    column.items.add (juce::FlexItem (buttonRow).withHeight (30.0f).withMargin ({ 20, 0, 20, 0 }));
    column.performLayout (juce::Rectangle<int> (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20)));
}

void VLWelcomeModal::buttonClicked (juce::Button*)
{
    closeThroughManager();
}
