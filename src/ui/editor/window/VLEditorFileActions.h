#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VLAudioProcessor;
class VLModalManager;

/** The editor's file operations: files dropped on it, the save dialogs (preset, bundle
    folder, SFZ) and the open dialogs (bundle folder, any file the program opens). They
    only choose: the file manager and the tuning manager read, write and install. Every
    dialog goes through the current VLChooser, parented to the editor, and every open
    through the file manager's openFile as the user's own. Message thread only. */
class VLEditorFileActions
{
public:
    VLEditorFileActions (VLAudioProcessor& processor, VLModalManager& modalManager, juce::Component& parent);

    /** Whether any path is a folder or a file the program opens (tuning files included). */
    static bool isInterestedInFileDrag (const juce::StringArray& files);

    /** Acts on the first path that is a keyboard mapping, a scale, or a file or folder
        the program opens; the others are ignored. */
    void filesDropped (const juce::StringArray& files);

    void savePresetAs();
    void saveAsBundle();
    void saveAsSfz();
    void openBundleFolder();
    void openFileWithDialog();

    /** Where a save dialog starts: the current preset's file with the extension, or, when
        its folder does not exist, a free name on the desktop ("name.sfz", "name (2).sfz" ...). */
    static juce::File findSaveStartFile (const juce::URL& currentPresetUrl, const juce::String& presetName,
                                         const juce::String& extension);

    /** A folder the bundle dialog accepts: named exactly "*.vlbundle", or holding a preset itself. */
    static bool isAcceptedBundleFolder (const juce::File& folder);

    static constexpr const char* notABundleMessage = "The selected folder does not appear to be a .vlbundle. Please select a folder with a .vlbundle extension or one that contains a .vlpreset file.";

private:
    struct SaveKind
    {
        const char* extension;
        const char* filter;
        const char* title;
    };

    /** Runs the save dialog of the kind; the chosen file, or none when cancelled. */
    juce::File chooseSaveFile (const SaveKind& kind);

    void open (const juce::URL& url);

    VLAudioProcessor& processor;
    VLModalManager& modalManager;
    juce::Component& parent;

    JUCE_DECLARE_NON_COPYABLE (VLEditorFileActions)
};
