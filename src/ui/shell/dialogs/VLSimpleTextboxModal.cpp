/*
 * Asks for one line of text and reports the answer through a callback. The two buttons and the
 * Return key meet in finish(), which calls the callback first and then closes the dialog if it
 * still exists.
 */
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/dialogs/VLDialogPainting.h"

VLSimpleTextboxModal::VLSimpleTextboxModal (const juce::String& title, const juce::String& placeholder,
                                            const juce::String& initialText,
                                            std::function<void (bool, juce::String)> callbackToUse)
    : callback (std::move (callbackToUse))
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (titleLabel);

    textField.setMultiLine (false);

    if (initialText.isNotEmpty())
        textField.setText (initialText, true);

    if (placeholder.isNotEmpty())
        textField.setTextToShowWhenEmpty (placeholder, juce::Colour (0xff808080));

    textField.addListener (this);
    addAndMakeVisible (textField);

    for (auto* button : { &cancelButton, &okButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

VLSimpleTextboxModal::~VLSimpleTextboxModal()
{
    VLLogger::getInstance()->logDebug ("VLSimpleTextboxModal got destroyed");
}

// Focus is taken here and not in the constructor because a JUCE component can only get it once it
// is on screen.
void VLSimpleTextboxModal::modalShown()
{
    textField.grabKeyboardFocus();
}

void VLSimpleTextboxModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::darkBackground);
}

void VLSimpleTextboxModal::resized()
{
    titleLabel.setBounds (7, 7, getWidth() - 14, 33);
    textField.setBounds (10, 35, getWidth() - 20, 28);
    // Both buttons are placed from the right edge: at width 300 Cancel spans 210 to 290 and OK 120
    // to 200.
    cancelButton.setBounds (getWidth() - 90, getHeight() - 40, 80, 30);
    okButton.setBounds (getWidth() - 180, getHeight() - 40, 80, 30);
}

void VLSimpleTextboxModal::buttonClicked (juce::Button* button)
{
    finish (button == &okButton);
}

void VLSimpleTextboxModal::textEditorReturnKeyPressed (juce::TextEditor&)
{
    finish (true);
}

void VLSimpleTextboxModal::finish (bool ok)
{
    if (dismissed)
        return;

    // The callback may destroy this dialog, so a copy of it runs, and members are touched
    // afterwards only if the pointer is still set.
    const juce::Component::SafePointer<VLSimpleTextboxModal> alive (this);
    const auto answer = callback;

    // The text is read before the callback starts and passed by value, so it outlives the field.
    if (answer)
        answer (ok, ok ? textField.getText() : juce::String());

    if (alive != nullptr)
        closeThroughManager();
}
