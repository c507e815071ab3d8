#pragma once

/** What the screens ask of the editor window that holds them: another screen, and the
    window's file actions. The window implements it, so a screen never includes it. */
class VLEditorWindow
{
public:
    virtual ~VLEditorWindow() = default;

    /** Switches to a screen (VLEditorScreen); with force, even to the one shown. */
    virtual void showScreen (int screen, bool force) = 0;

    /** The preset editor on or off. */
    virtual void togglePresetEditor() = 0;

    virtual void showPresetXml() = 0;
    virtual void savePresetAs() = 0;
    virtual void saveAsBundle() = 0;
    virtual void saveAsSfz() = 0;
    virtual void openBundleFolder() = 0;
    virtual void openFileWithDialog() = 0;

    /** The sequence manager, stacked on any dialog already shown. */
    virtual void showSequenceManager() = 0;
};
