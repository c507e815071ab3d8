/*
 * Compares the version a preset asks for with the running one and, when it is higher, fills the
 * dialog's three lines. setRequiredVersion has to answer true before the dialog is shown, because
 * the constructor gives the labels no text. Both buttons end in ignore, which closes the dialog
 * and then lets the file manager continue its checks.
 */
#include "ui/browser/verify/VLMinVersionModal.h"

#include "foundation/files/VLWebPageOpener.h"
#include "foundation/library/VLVersionNumber.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"

VLMinVersionModal::VLMinVersionModal (VLAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    for (auto* label : { &line1Label, &line2Label, &line3Label })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    downloadButton.onClick = [this] { download(); };
    ignoreButton.onClick = [this] { ignore(); };
    addAndMakeVisible (downloadButton);
    addAndMakeVisible (ignoreButton);
}

bool VLMinVersionModal::setRequiredVersion (const juce::String& minVersion)
{
    if (minVersion.isEmpty())
    {
        VLLogger::getInstance()->logDebug ("Unable to parse minimum version.");
        return false;
    }

    // A required version equal to the running one also answers false, and the labels then keep the
    // text they had.
    if (! (VLVersionNumber::fromString (minVersion) > VLVersionNumber::fromString (VL_VERSION_STRING)))
        return false;

    line1Label.setText ("This sample library was designed to work with", juce::dontSendNotification);
    line2Label.setText ("Vellichordium version " + minVersion + " or later.", juce::dontSendNotification);
    line3Label.setText ("Do you want to download it?", juce::dontSendNotification);
    return true;
}

void VLMinVersionModal::download()
{
    // A click that arrives after the dialog went has nothing left to answer.
    if (dismissed)
        return;

    // Through the opener, which starts the browser without a shell and only for web addresses.
    openWebPage (processor.onlineManager.makeWebSiteUrl ("/product/vellichordium-plugin/"));
    // Closing is left to ignore: if the dialog were closed here first, the dismissed flag would
    // make ignore return before it reaches verifyPreset.
    ignore();
}

void VLMinVersionModal::ignore()
{
    if (dismissed)
        return;

    // Dismissing may destroy this dialog, so the file manager is taken first.
    auto& fileManager = processor.fileManager;
    closeThroughManager();
    fileManager.verifyPreset (false);
}

void VLMinVersionModal::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour::fromFloatRGBA (0.3f, 0.3f, 0.3f, 0.98f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 15.0f);
}

void VLMinVersionModal::resized()
{
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    // The facing margins leave a gap of 20 between the buttons: at a width of 400, 360 remain
    // inside and each button gets 170.
    buttons.items.add (juce::FlexItem (downloadButton).withFlex (1.0f).withMargin ({ 0, 10, 0, 0 }));
    buttons.items.add (juce::FlexItem (ignoreButton).withFlex (1.0f).withMargin ({ 0, 0, 0, 10 }));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;

    for (auto* label : { &line1Label, &line2Label, &line3Label })
        column.items.add (juce::FlexItem (*label).withHeight (25.0f));

    // Three lines of 25, the margin of 10 and the buttons' 30 make 115, so with 20 trimmed on each
    // side the content fits from a height of 155.
    column.items.add (juce::FlexItem (buttons).withHeight (30.0f).withMargin ({ 10, 0, 0, 0 }));
    column.performLayout (getLocalBounds().reduced (20));
}
