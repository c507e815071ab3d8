#pragma once

#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;
class VLSettingsTabPanel;

/** The "General" page of the preferences: the sample-library folder (typed, chosen or the
    default), whether the computer keyboard plays the on-screen keyboard, detailed logging
    with a button that shows the log folder, and MIDI output. Every control takes effect
    and is saved the moment it is used, so the page has nothing to apply when it goes.
    Message thread only. */
class VLGeneralPreferencesScreen : public juce::Component,
                                   private juce::Button::Listener,
                                   private juce::TextEditor::Listener
{
public:
    /** The panel's dialog shows the message about a folder that does not exist. */
    VLGeneralPreferencesScreen (VLAudioProcessor& processor, VLSettingsTabPanel& panel);
    ~VLGeneralPreferencesScreen() override;

    void resized() override;

    /** Takes the typed folder (Return or "Set"). Only an existing folder is stored, as
        typed ("%USERPROFILE%" kept); anything else is refused with a message and the
        field goes back to the stored folder. */
    void applyLibraryLocation();

    /** Reads the stored folder again and shows "Set" exactly while the field differs from it. */
    void updateSetButton();

    /** Opens the folder of the current log file, or, when it is gone, shows its nearest
        existing parent in the desktop's file browser. */
    void openLogFolder();

    /** The stored library folder: the setting as typed, or the file manager's folder. */
    juce::String readStoredLibraryText() const;

    static constexpr const char* missingFolderMessage = "The directory you entered does not exist. Reverting to previous value.";

private:
    VLAudioProcessor& processor;
    VLSettingsTabPanel& panel;

public:
    VLLabel titleLabel;
    VLLabel libraryLabel { "SampleLibraryLocationLabel", "Library Location:" };
    juce::TextEditor pathEditor;
    juce::TextButton setButton { "Set" };
    juce::TextButton browseButton { "Browse" };
    juce::TextButton useDefaultButton { "Use Default" };
    VLLabel keyboardLabel { "RespondsToComputerKeyboardInputLabel", "Onscreen keyboard:" };
    juce::ToggleButton keyboardToggle { "Enable input from computer keyboard" };
    VLLabel loggingLabel { "RespondsToComputerKeyboardInputLabel", "Detailed Logging:" };
    juce::ToggleButton loggingToggle { "Enabled" };
    juce::TextButton openLogFolderButton { "Open Log Folder" };
    VLLabel midiOutputLabel { "midiOutputInputLabel", "MIDI Output" };
    juce::ToggleButton midiOutputToggle { "Enabled" };

    /** The folder text a refused entry goes back to. */
    juce::String storedLibraryText;

private:
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    void browseForLibraryFolder();
    void useDefaultLibraryFolder();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLGeneralPreferencesScreen)
};
