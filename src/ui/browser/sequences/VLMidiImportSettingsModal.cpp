/*
 * Offers a list of note lengths and reports the chosen one through the callback. A click on either
 * button is answered first and closes the dialog afterwards, provided the callback has not already
 * deleted it.
 */
#include "ui/browser/sequences/VLMidiImportSettingsModal.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/dialogs/VLDialogPainting.h"

VLMidiImportSettingsModal::VLMidiImportSettingsModal (Callback callbackToUse)
    : callback (std::move (callbackToUse))
{
    explanationLabel.setText ("In order for MIDI import to work correctly, you must choose a quantize factor for the "
                              "imported MIDI notes. This will snap the notes to the nearest note length unit.",
                              juce::dontSendNotification);
    explanationLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (explanationLabel);

    // The id is the number of such notes in a quarter note: a quarter holds four sixteenths, so
    // "1/16" is 4. A combo box reserves id 0 for no selection, which is why "No quantize" needs
    // another value.
    const std::pair<const char*, int> choices[] = {
        { "1/4", 1 }, { "1/8", 2 }, { "1/16", 4 }, { "1/32", 8 }, { "1/64", 16 }, { "1/128", 32 }, { "No quantize", noQuantize },
    };

    for (const auto& [text, stepsPerQuarterNote] : choices)
        quantizeChooser.addItem (text, stepsPerQuarterNote);

    // Preselects "1/16", so "OK" has a valid id even when the list was not touched.
    quantizeChooser.setSelectedId (defaultStepsPerQuarterNote, juce::sendNotificationAsync);
    addAndMakeVisible (quantizeChooser);

    for (auto* button : { &cancelButton, &okButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

VLMidiImportSettingsModal::~VLMidiImportSettingsModal()
{
    VLLogger::getInstance()->logDebug ("VLMidiImportSettingsModal got destroyed");
}

void VLMidiImportSettingsModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::darkBackground);
}

// The buttons hang on the lower right corner. At a width of 400, "OK" spans 220 to 300 and
// "Cancel" 310 to 390.
void VLMidiImportSettingsModal::resized()
{
    const auto w = getWidth(), h = getHeight();
    explanationLabel.setBounds (7, 7, w - 14, 99);
    quantizeChooser.setBounds (10, 101, w - 20, 28);
    cancelButton.setBounds (w - 90, h - 40, 80, 30);
    okButton.setBounds (w - 180, h - 40, 80, 30);
}

void VLMidiImportSettingsModal::buttonClicked (juce::Button* button)
{
    // A dismissed dialog has answered already: a late click must not import again.
    if (dismissed || (button != &okButton && button != &cancelButton))
        return;

    // The callback may open or close dialogs, this one included.
    const juce::Component::SafePointer<VLMidiImportSettingsModal> alive (this);
    // A copy is called because the callback may delete this dialog, and with it the member
    // function object while it is still running.
    const auto answer = callback;

    // Without a callback there is nobody to answer: the buttons only close the dialog.
    if (answer)
    {
        if (button == &okButton)
            answer (true, quantizeChooser.getSelectedId());
        else
            answer (false, 0);
    }

    if (alive != nullptr)
        closeThroughManager();
}
