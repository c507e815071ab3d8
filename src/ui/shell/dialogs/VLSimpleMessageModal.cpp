/*
 * Shows a centred message above one button and runs the stored action when it is clicked. The
 * dialog never closes itself, so an action that should close it has to do so.
 */
#include "ui/shell/dialogs/VLSimpleMessageModal.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/dialogs/VLDialogPainting.h"

VLSimpleMessageModal::VLSimpleMessageModal (const juce::String& message, const juce::String& buttonText,
                                            std::function<void()> action)
    : onButton (std::move (action))
{
    if (! onButton)
    {
        // The assertion stops a debug build; in a release build the log entry is the only trace.
        jassertfalse;
        VLLogger::getInstance()->logError ("VLSimpleMessageModal(): should never happen: no action for the button \""
                                           + buttonText + "\"; the button does nothing.");
    }

    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (messageLabel);

    button.setButtonText (buttonText);
    button.addListener (this);
    addAndMakeVisible (button);
}

VLSimpleMessageModal::~VLSimpleMessageModal()
{
    VLLogger::getInstance()->logDebug ("VLSimpleMessageModal got destroyed");
}

void VLSimpleMessageModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::darkBackground);
}

void VLSimpleMessageModal::resized()
{
    // At 300 x 160 the message ends at y 110 and the button takes x 100 to 200, y 115 to 145.
    messageLabel.setBounds (10, 10, getWidth() - 20, getHeight() - 60);
    button.setBounds ((getWidth() - 100) / 2, getHeight() - 45, 100, 30);
}

void VLSimpleMessageModal::buttonClicked (juce::Button*)
{
    // Clicks that arrive after dismissal are dropped, so the action cannot run for a dialog that
    // is already closed.
    if (dismissed || ! onButton)
        return;

    // A copy runs: the action may close, and so destroy, this dialog.
    const auto action = onButton;
    action();
}
