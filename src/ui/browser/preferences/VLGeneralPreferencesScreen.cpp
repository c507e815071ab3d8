/*
 * Lets the user edit the sample library folder and a few processor switches, passing each action
 * straight to the processor or its file manager. The folder can come from the text field, a
 * chooser or the default, and all three ways end in updateSetButton, which reads the stored text
 * again and compares it with the field. That stored text is also what a refused entry falls back
 * to. The "Set" button is part of the layout just while it is visible, so a change of its
 * visibility triggers a new layout.
 */
#include "ui/browser/preferences/VLGeneralPreferencesScreen.h"

#include "foundation/files/VLFileBrowser.h"
#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/library/VLSampleLibraryFolder.h"
#include "ui/browser/settings/VLSettingsScreenStyle.h"
#include "ui/browser/settings/VLSettingsTabPanel.h"
#include "ui/shell/choosers/VLChooser.h"
#include "ui/shell/modals/VLModalManager.h"

// The page sets the folder field without JUCE's change message and runs updateSetButton
// itself: the message arrives later and would put back the set text over what the user
// has typed in the meantime.

namespace
{
const char* const libraryFolderKey = "sampleLibraryDirectory";

/** The folder itself when it exists, else the closest of its parents that does. */
juce::File nearestExistingFolderOrParent (juce::File folder)
{
    // A root folder is its own parent, so the second test ends the walk even when nothing on the
    // way exists. For /a/b/c with just /a present, the steps are /a/b/c, /a/b and then /a.
    while (! folder.exists() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return folder;
}
} // namespace

VLGeneralPreferencesScreen::VLGeneralPreferencesScreen (VLAudioProcessor& processorToUse, VLSettingsTabPanel& panelToUse)
    : processor (processorToUse),
      panel (panelToUse)
{
    VLSettingsScreenStyle::configureTitle (titleLabel, "General Preferences");

    for (auto* label : { &libraryLabel, &keyboardLabel, &midiOutputLabel })
        label->setJustificationType (juce::Justification::centredRight);

    loggingLabel.setJustificationType (juce::Justification::centredLeft);
    libraryLabel.setText ("Instruments Location ", juce::dontSendNotification);

    pathEditor.setMultiLine (false, false);
    pathEditor.setJustification (juce::Justification::centredLeft);
    // Shows the setting in its stored wording, with a placeholder such as "%USERPROFILE%" left
    // unexpanded.
    pathEditor.setText (readStoredLibraryText(), false);
    pathEditor.addListener (this);

    for (auto* button : std::initializer_list<juce::Button*> { &setButton, &browseButton, &useDefaultButton, &keyboardToggle,
                                                               &loggingToggle, &openLogFolderButton, &midiOutputToggle })
        button->addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &libraryLabel, &pathEditor, &setButton, &browseButton,
                                                                 &useDefaultButton, &keyboardLabel, &keyboardToggle, &loggingLabel,
                                                                 &loggingToggle, &openLogFolderButton, &midiOutputLabel,
                                                                 &midiOutputToggle })
        addAndMakeVisible (child);

    // The listeners are already attached, so a notification here would send each value straight
    // back to the processor.
    keyboardToggle.setToggleState (processor.getOnscreenKeyboardShouldRespondToComputerKeyboard(), juce::dontSendNotification);
    loggingToggle.setToggleState (processor.getDetailedLoggingEnabled(), juce::dontSendNotification);
    midiOutputToggle.setToggleState (processor.isMidiOutputEnabled(), juce::dontSendNotification);

    // Field and stored text agree at this point, so this hides the "Set" button that
    // addAndMakeVisible has just shown.
    updateSetButton();
}

// Detaches the page from the field before the members are destroyed, so no text message can arrive
// in between.
VLGeneralPreferencesScreen::~VLGeneralPreferencesScreen()
{
    pathEditor.removeListener (this);
}

// The file manager's folder stands in both when there are no settings at all and when the key has
// no value in them.
juce::String VLGeneralPreferencesScreen::readStoredLibraryText() const
{
    const auto current = processor.fileManager.sampleLibraryFolder.getFullPathName();
    return processor.settings != nullptr ? processor.settings->getValue (libraryFolderKey, current) : current;
}

// The texts are compared character by character, not as paths: an added trailing slash already
// counts as a difference and shows "Set". Call this after every silent change of the field or of
// the stored folder, or the button and storedLibraryText go stale.
void VLGeneralPreferencesScreen::updateSetButton()
{
    storedLibraryText = readStoredLibraryText();
    const auto differs = pathEditor.getText() != storedLibraryText;

    // The layout is redone just when the visibility flips. While a new path is typed, that is on
    // the first differing character and not on those after it.
    if (setButton.isVisible() != differs)
    {
        setButton.setVisible (differs);
        resized();
    }
}

// The typed text is resolved just for the folder test, while the unresolved text is what gets
// stored. That keeps a placeholder in the setting.
void VLGeneralPreferencesScreen::applyLibraryLocation()
{
    const auto typed = pathEditor.getText();

    // Libraries live in folders: a file, or nothing at all, is refused like a missing folder.
    if (resolveSampleLibraryPath (typed).isDirectory())
    {
        processor.fileManager.setSampleLibraryDirectory (typed, {});
    }
    else
    {
        // Without a modal manager the message is skipped, but the entry is still refused.
        if (auto* manager = panel.getModalManager())
            manager->showMessage (missingFolderMessage);

        // Goes back to the text that the last updateSetButton read, so the call below finds no
        // difference and hides "Set".
        pathEditor.setText (storedLibraryText, false);
    }

    updateSetButton();
}

void VLGeneralPreferencesScreen::browseForLibraryFolder()
{
    // Must be taken before the chooser opens, because this page can be deleted while choose is
    // running. After the call no member may be touched until the pointer has been tested.
    const juce::Component::SafePointer<VLGeneralPreferencesScreen> stillOpen (this);
    const auto chosen = VLChooser::getCurrent().choose (
        VLChooser::folderRequest ("Select your sample library location...", {}, this));

    // The dialog may have closed while the chooser waited; a cancelled choice, or one that
    // names no folder on this machine, changes nothing.
    if (stillOpen == nullptr || chosen.isEmpty() || chosen.getFirst().isEmpty() || ! chosen.getFirst().isLocalFile())
        return;

    const auto folder = chosen.getFirst().getLocalFile().getFullPathName();
    // The file manager gets the choice in two forms, as a plain path and as a URL without its
    // query parameters. A typed folder is passed with an empty second argument instead.
    processor.fileManager.setSampleLibraryDirectory (folder, chosen.getFirst().toString (false));
    pathEditor.setText (folder, false);
    updateSetButton();
}

void VLGeneralPreferencesScreen::useDefaultLibraryFolder()
{
    // Not created here: the file manager makes its default folder when it needs it.
    const auto folder = getUserDataFolder().getChildFile ("Sample Libraries");
    // Passes path and URL together, as for a chosen folder.
    processor.fileManager.setSampleLibraryDirectory (folder.getFullPathName(), juce::URL (folder).toString (false));
    pathEditor.setText (folder.getFullPathName(), false);
    updateSetButton();
}

void VLGeneralPreferencesScreen::openLogFolder()
{
    const auto logFile = VLLogger::getInstance()->getLogFile();

    // An empty File means the logger has no log file, so there is no folder to show.
    if (logFile == juce::File())
        return;

    // The folder may have been deleted since the log was started. In that case the nearest
    // surviving parent is revealed, so the user still lands close to the place.
    const auto folder = logFile.getParentDirectory();

    if (folder.isDirectory())
        showFolderInFileBrowser (folder);
    else
        revealInFileBrowser (nearestExistingFolderOrParent (folder));
}

// Buttons are told apart by address, not by text, since two of the toggles both read "Enabled". A
// toggle has already switched when its click arrives, so its state is the new value.
void VLGeneralPreferencesScreen::buttonClicked (juce::Button* button)
{
    if (button == &setButton)
        applyLibraryLocation();
    else if (button == &browseButton)
        browseForLibraryFolder();
    else if (button == &useDefaultButton)
        useDefaultLibraryFolder();
    else if (button == &keyboardToggle)
        processor.setOnscreenKeyboardShouldRespondToComputerKeyboard (keyboardToggle.getToggleState());
    else if (button == &loggingToggle)
        processor.setDetailedLoggingEnabled (loggingToggle.getToggleState());
    else if (button == &midiOutputToggle)
        processor.setMidiOutputEnabled (midiOutputToggle.getToggleState());
    else if (button == &openLogFolderButton)
        openLogFolder();
}

// Runs for the user's own edits, because the page changes the field without a message.
void VLGeneralPreferencesScreen::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &pathEditor)
        updateSetButton();
}

// Return works even while "Set" is hidden, so an unchanged text is checked and stored again.
void VLGeneralPreferencesScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &pathEditor)
        applyLibraryLocation();
}

// Each row has a fixed label width and one stretching item. The row boxes are locals that column
// points to, so they have to live until performLayout returns.
void VLGeneralPreferencesScreen::resized()
{
    using juce::FlexBox;
    using juce::FlexItem;

    const auto rightMargin = [] (float margin) { return FlexItem::Margin (0.0f, margin, 0.0f, 0.0f); };
    const auto rowItem = [] (FlexBox& row) { return FlexItem (row).withHeight (30.0f).withMargin (FlexItem::Margin (0.0f, 0.0f, 5.0f, 0.0f)); };

    FlexBox libraryRow;
    libraryRow.items.add (FlexItem (libraryLabel).withWidth (150.0f).withMargin (rightMargin (5.0f)));
    libraryRow.items.add (FlexItem (pathEditor).withFlex (1.0f).withMargin (rightMargin (5.0f)));

    // Leaving the hidden button out gives its 40 pixels and 10 pixels of margin to the path field.
    if (setButton.isVisible())
        libraryRow.items.add (FlexItem (setButton).withWidth (40.0f).withMargin (rightMargin (10.0f)));

    libraryRow.items.add (FlexItem (browseButton).withWidth (80.0f).withMargin (rightMargin (10.0f)));
    libraryRow.items.add (FlexItem (useDefaultButton).withWidth (80.0f).withMargin (rightMargin (10.0f)));

    FlexBox keyboardRow;
    keyboardRow.items.add (FlexItem (keyboardLabel).withWidth (150.0f).withMargin (rightMargin (5.0f)));
    keyboardRow.items.add (FlexItem (keyboardToggle).withFlex (1.0f).withMargin (rightMargin (5.0f)));

    FlexBox loggingRow;
    loggingRow.items.add (FlexItem (loggingLabel).withWidth (150.0f).withMargin (rightMargin (5.0f)));
    loggingRow.items.add (FlexItem (loggingToggle).withWidth (80.0f).withMargin (rightMargin (5.0f)));
    loggingRow.items.add (FlexItem (openLogFolderButton).withWidth (120.0f).withMargin (rightMargin (10.0f)));
    // Takes up the rest of the row, so the log button keeps its width of 120.
    loggingRow.items.add (FlexItem().withFlex (1.0f));

    FlexBox midiOutputRow;
    midiOutputRow.items.add (FlexItem (midiOutputLabel).withWidth (150.0f).withMargin (rightMargin (5.0f)));
    midiOutputRow.items.add (FlexItem (midiOutputToggle).withFlex (1.0f).withMargin (rightMargin (5.0f)));

    FlexBox column;
    column.flexDirection = FlexBox::Direction::column;
    column.items.add (FlexItem (titleLabel).withHeight (25.0f).withMargin (FlexItem::Margin (5.0f, 0.0f, 15.0f, 0.0f)));

    // The order in this list is the order of the rows from top to bottom.
    for (auto* row : { &libraryRow, &keyboardRow, &loggingRow, &midiOutputRow })
        column.items.add (rowItem (*row));

    column.items.add (FlexItem().withFlex (1.0f));
    column.performLayout (getLocalBounds());
}
