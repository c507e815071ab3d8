/*
 * Forwards what the main view asks for to the editor window it lives in. The factory hands the
 * screen an object behind the abstract interface, and each call goes straight on to the window,
 * either to bring up one of its screens or to start a file action. Nothing is stored but a
 * reference to the window.
 */
#include "ui/performance/mainview/VLMainViewEditorActions.h"

#include "ui/shell/window/VLEditorScreen.h"
#include "ui/shell/window/VLEditorWindow.h"

namespace
{
class EditorActions : public VLMainViewEditorActions
{
public:
    explicit EditorActions (VLEditorWindow& editorToUse) : editor (editorToUse) {}

    void showLibraryBrowser() override  { editor.showScreen (libraryBrowserScreen, false); }
    void openFileWithDialog() override  { editor.openFileWithDialog(); }
    void savePresetAs() override        { editor.savePresetAs(); }
    void saveAsSfz() override           { editor.saveAsSfz(); }
    void showPresetXml() override       { editor.showPresetXml(); }
    void togglePresetEditor() override  { editor.togglePresetEditor(); }
    void showPresetEditor() override    { editor.showScreen (presetEditorScreen, false); }
    void saveAsBundle() override        { editor.saveAsBundle(); }
    void openBundleFolder() override    { editor.openBundleFolder(); }

private:
    // Not owned: the window must outlive this object.
    VLEditorWindow& editor;
};
} // namespace

std::unique_ptr<VLMainViewEditorActions> VLMainViewEditorActions::forEditor (VLEditorWindow& editor)
{
    return std::make_unique<EditorActions> (editor);
}
