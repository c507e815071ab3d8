#pragma once

#include "ui/browser/settings/VLGenericGraph.h"
#include "ui/browser/settings/VLSettingsScreen.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/shell/widgets/VLNumericInput.h"

class VLAudioProcessor;
class VLModal;

/** The "MPE" page of the per-instrument settings: six inputs edit the processor's MPE
    timbre and pressure curves of this instance at once, two graphs show them, two
    buttons make the values the user default or restore and store the factory values,
    and the preset button loads, saves, renames and deletes named curve presets in the
    user's "Settings/MPECurveSettings" folder.

    The preset button's text is the current preset ("Default" for none). Questions and
    messages go through the dialog that hosts the page. Answers that arrive after the
    page is gone (its tab switched, the dialog closed beneath a question) do nothing.
    Message thread only; files are read and written synchronously. */
class VLAdvancedMPESettingsScreen : public VLSettingsScreen,
                                    private VLNumericInput::Listener
{
public:
    /** The hosting dialog may be null: the page then asks nothing and shows no message. */
    VLAdvancedMPESettingsScreen (VLAudioProcessor& processor, VLModal* hostingDialog);
    ~VLAdvancedMPESettingsScreen() override = default;

    void resized() override;

    /** The user data folder's "Settings" / "MPECurveSettings"; not created here. */
    juce::File getPresetFolder() const;

    /** Lists the preset files again, creating the folder when it is missing. */
    void refreshPresetList();

    /** The preset names, then (after a separator when there are any) the three actions. */
    juce::PopupMenu createPresetMenu() const;
    void showPresetMenu();
    void handlePresetMenuResult (int itemId);

    /** Each does nothing, silently, for a name without a readable preset file. */
    void loadPreset (const juce::String& name);
    /** Writes the live values; false (with a message) when the file cannot be written. */
    bool savePreset (const juce::String& name);
    void renamePreset (bool confirmed, const juce::String& newName, const juce::String& oldName);
    void deletePreset (const juce::String& name);

    /** Puts the factory values into the inputs and the processor, and stores them as the
        user default; the preset button keeps its text. */
    void restoreFactorySettings();

    static constexpr int saveItemId = 1000, renameItemId = 1001, deleteItemId = 1002;
    static constexpr int dialogWidth = 300, dialogHeight = 110;

private:
    VLAudioProcessor& processor;
    VLModal* const hostingDialog;

public:
    VLLabel titleLabel { "MPE Sensitivity Settings" };
    VLNumericInput timbreCurveInput, timbreMinInput, timbreMaxInput;
    VLNumericInput pressureCurveInput, pressureMinInput, pressureMaxInput;
    VLGenericGraph timbreGraph, pressureGraph;
    juce::TextButton saveAsDefaultButton { "Save as User Default" };
    juce::TextButton restoreFactoryButton { "Restore Factory Settings" };
    juce::TextButton presetButton { "Default" };
    juce::StringArray presetNames;

private:
    void numericInputValueChanged (VLNumericInput*, double value) override;

    void showCurrentValues();
    void updateTimbreGraph();
    void updatePressureGraph();

    void askForNewPresetName();
    void askForRenamedPresetName();
    void askToDeletePreset();
    void saveTypedPreset (bool confirmed, const juce::String& name);
    void finishRename (const juce::File& oldFile, const juce::File& newFile, const juce::String& newName);

    /** Shows a refused name's message; whether the name may be used. */
    bool acceptName (const juce::String& name);
    void showMessage (const juce::String& text);
    void showDialog (std::shared_ptr<VLModal> dialog);
    void askYesNo (const juce::String& question, std::function<void (VLAdvancedMPESettingsScreen&)> onYes);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLAdvancedMPESettingsScreen)
};
