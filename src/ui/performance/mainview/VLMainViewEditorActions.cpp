#include "ui/performance/mainview/VLMainViewEditorActions.h"

#include "foundation/logging/VLLogger.h"

namespace
{
// Stands in until the editor window offers these operations.
class EditorActions : public VLMainViewEditorActions
{
public:
    explicit EditorActions (VLAudioProcessorEditor& editorToUse) : editor (editorToUse) {}

    void showLibraryBrowser() override  { unavailable ("the library browser"); }
    void openFileWithDialog() override  { unavailable ("opening a file"); }
    void savePresetAs() override        { unavailable ("saving the preset"); }
    void saveAsSfz() override           { unavailable ("saving as SFZ"); }
    void showPresetXml() override       { unavailable ("the preset's XML"); }
    void togglePresetEditor() override  { unavailable ("the preset editor"); }

private:
    void unavailable (const juce::String& what)
    {
        VLLogger::getInstance()->logInfo ("The main view asked the editor for " + what + ", which it does not offer yet.");
    }

    [[maybe_unused]] VLAudioProcessorEditor& editor;
};
} // namespace

std::unique_ptr<VLMainViewEditorActions> VLMainViewEditorActions::forEditor (VLAudioProcessorEditor& editor)
{
    return std::make_unique<EditorActions> (editor);
}
