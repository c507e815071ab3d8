/*
 * Explains why a library folder is needed, lets the user choose one and hands it to the stored
 * setDirectory function. forProcessor() connects that function to a processor's file manager and
 * database, while the constructor takes any function, so the dialog itself does not depend on the
 * processor. A click runs the chooser, checks that the dialog still exists, passes on the first
 * result and closes the dialog.
 */
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"

#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/choosers/VLChooser.h"
#include "ui/shell/dialogs/VLDialogPainting.h"

VLSpecifySampleLibraryLocationModal::VLSpecifySampleLibraryLocationModal (int libraryLocationStatus,
                                                                          SetDirectory setSampleLibraryDirectory,
                                                                          bool partOfWelcomeFlow)
    : setDirectory (std::move (setSampleLibraryDirectory))
{
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.setFixedFontHeight (25.0f);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());
    titleLabel.setText (partOfWelcomeFlow ? "WELCOME - STEP 2/2" : "LIBRARY LOCATION", juce::dontSendNotification);

    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());
    messageLabel.setText (messageForStatus (libraryLocationStatus), juce::dontSendNotification);

    chooseButton.addListener (this);

    // The order of adding is the stacking order. The message goes in first because its bounds
    // overlap both the title and the button by 10 pixels; the button, added last, lies in front
    // and gets the clicks there.
    addAndMakeVisible (messageLabel);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (chooseButton);
}

VLSpecifySampleLibraryLocationModal::~VLSpecifySampleLibraryLocationModal()
{
    VLLogger::getInstance()->logDebug ("VLSpecifySampleLibraryLocationModal got destroyed");
}

std::shared_ptr<VLSpecifySampleLibraryLocationModal> VLSpecifySampleLibraryLocationModal::forProcessor (VLAudioProcessor& processor,
                                                                                                    bool partOfWelcomeFlow)
{
    // The function keeps a plain pointer, so the processor must outlive the dialog.
    auto setDirectory = [owner = &processor] (const juce::String& path, const juce::String& url)
    {
        // The folder is stored before the rebuild is requested, so the index is not rebuilt on
        // account of a location that is not set yet.
        owner->fileManager.setSampleLibraryDirectory (path, url);
        owner->database.rebuildSearchIndexAsync();
    };

    return std::make_shared<VLSpecifySampleLibraryLocationModal> (processor.fileManager.progress.sampleLibraryFolderStatus,
                                                                  std::move (setDirectory), partOfWelcomeFlow);
}

juce::String VLSpecifySampleLibraryLocationModal::messageForStatus (int libraryLocationStatus)
{
    switch (libraryLocationStatus)
    {
        case 1:
            return "The bookmark pointing to your instrument library has expired, please re-select the folder "
                   "containing your instrument library.";
        case 2:
            return "The currently selected location for your instrument library does not exist. Please choose a "
                   "new location for your instrument library.";
        default:
            return "Before you can start using Vellichordium, you must choose a location for your instrument library.";
    }
}

void VLSpecifySampleLibraryLocationModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

void VLSpecifySampleLibraryLocationModal::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    titleLabel.setBounds (10, 10, w - 20, 25);
    // At 400 x 250 the title spans y 10 to 35, the message 25 to 175 and the button 165 to 195.
    messageLabel.setBounds (10, 25, w - 20, h - 100);
    chooseButton.setBounds ((w - 200) / 2, h - 85, 200, 30);
}

void VLSpecifySampleLibraryLocationModal::buttonClicked (juce::Button*)
{
    if (dismissed)
        return;

    // The dialog may be destroyed before choose() returns, so this pointer has to be made before
    // the call and tested before any member is used.
    const juce::Component::SafePointer<VLSpecifySampleLibraryLocationModal> alive (this);
    const auto chosen = VLChooser::getCurrent().choose (
        VLChooser::folderRequest ("Select your instrument library location...",
                                  getUserDataFolder().getChildFile ("Sample Libraries"), this));

    // The dialog may have gone while the chooser ran; a cancelled or empty choice changes nothing.
    if (alive == nullptr || chosen.isEmpty())
        return;

    // Only the first result counts, even if the chooser returns several.
    const auto url = chosen.getReference (0);

    if (url.toString (false).isEmpty())
        return;

    const auto path = url.isLocalFile() ? url.getLocalFile().getFullPathName() : juce::String();

    if (setDirectory)
        setDirectory (path, url.toString (false));

    // Storing the folder runs the caller's code, which may also have removed the dialog, so the
    // pointer is tested a second time.
    if (alive != nullptr)
        closeThroughManager();
}
