/*
 * Asks a question and passes the choice to a callback as a bool. Both buttons share one click
 * handler, which ignores clicks after dismissal, runs the callback and then closes the dialog
 * unless the callback has already destroyed it.
 */
#include "ui/shell/dialogs/VLYesNoModal.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/dialogs/VLDialogPainting.h"

VLYesNoModal::VLYesNoModal (const juce::String& question, const juce::String& firstButtonText,
                            const juce::String& secondButtonText, std::function<void (bool)> callbackToUse)
    : callback (std::move (callbackToUse))
{
    questionLabel.setText (question, juce::dontSendNotification);
    questionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (questionLabel);

    firstButton.setButtonText (firstButtonText);
    secondButton.setButtonText (secondButtonText);

    for (auto* button : { &firstButton, &secondButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

VLYesNoModal::~VLYesNoModal()
{
    VLLogger::getInstance()->logDebug ("VLYesNoModal got destroyed");
}

void VLYesNoModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::darkBackground);
}

void VLYesNoModal::resized()
{
    // The outer spacers share the spare width, keeping the pair centred. At width 400 the row is
    // 380 wide, each spacer gets (380 - 170) / 2 = 105, and the buttons span 115 to 195 and 205 to
    // 285.
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    buttons.items.add (juce::FlexItem().withFlex (1.0f));
    buttons.items.add (juce::FlexItem (firstButton).withWidth (80.0f).withMargin ({ 0, 10, 0, 0 }));
    buttons.items.add (juce::FlexItem (secondButton).withWidth (80.0f));
    buttons.items.add (juce::FlexItem().withFlex (1.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (questionLabel).withFlex (1.0f));
    column.items.add (juce::FlexItem (buttons).withHeight (30.0f));
    column.performLayout (juce::Rectangle<int> (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20)));
}

void VLYesNoModal::buttonClicked (juce::Button* button)
{
    // A dismissed question has been answered: a late click must not answer again.
    if (dismissed)
        return;

    // Once an answer is given there is no more reason to hold the dialog open, so a builder's ban
    // on closing by an outside click is lifted before the callback runs.
    dismissOnOutsideClick = true;

    // The callback may open or close dialogs, this one included.
    const juce::Component::SafePointer<VLYesNoModal> alive (this);
    // The copy keeps the function alive while it runs, even if it destroys this dialog and the
    // member with it.
    const auto answer = callback;

    if (answer)
        answer (button == &firstButton);

    // Closing comes after the answer, so the callback still finds this dialog in place.
    if (alive != nullptr)
        closeThroughManager();
}
