#pragma once

#include <memory>

class VLEditorWindow;

/** What the main view asks of the editor window it lives in: the other screens and the
    file actions. The calls sit in one place, so the screen can be driven without a window. */
class VLMainViewEditorActions
{
public:
    virtual ~VLMainViewEditorActions() = default;

    virtual void showLibraryBrowser() = 0;
    virtual void openFileWithDialog() = 0;
    virtual void savePresetAs() = 0;
    virtual void saveAsSfz() = 0;
    virtual void showPresetXml() = 0;
    virtual void togglePresetEditor() = 0;
    virtual void showPresetEditor() = 0;
    virtual void saveAsBundle() = 0;
    virtual void openBundleFolder() = 0;

    /** The actions of the editor that owns the screen. */
    static std::unique_ptr<VLMainViewEditorActions> forEditor (VLEditorWindow& editor);
};
