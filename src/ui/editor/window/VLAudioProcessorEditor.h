#pragma once

#include "foundation/threads/TaskRunner.h"
#include "processor/loading/VLFileManager.h"
#include "ui/editor/window/VLEditorFileActions.h"
#include "ui/performance/mainview/VLMainViewScreen.h"
#include "ui/sampleeditor/editor/VLSampleEditor.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"
#include "ui/shell/window/VLEditorScreen.h"
#include "ui/shell/window/VLEditorWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VLAudioProcessor;
class VLInstrument;
class VLLibraryBrowser;
class VLVersionChecker;
struct VLSampleLibraryRecord;

/** The processor's editor: one of three screens (the main view, the library browser, made
    while shown, and the preset editor), the dialog overlay on top and a tooltip window.
    It keeps its size in step with the preset's panel (a fixed ratio on the main view, a
    free size in the browser, a remembered size in the preset editor), runs the update
    check and the first-run dialogs once it is the active editor and nothing loads, and
    offers the operations the main view, the menus and the file manager's delegate use.
    The screen and the sizes live in the processor, so a reopened editor looks the same.
    Message thread only; the update check runs on the editor's own task thread. */
class VLAudioProcessorEditor : public juce::AudioProcessorEditor,
                               private juce::ValueTree::Listener,
                               private juce::Timer,
                               public juce::FileDragAndDropTarget,
                               private VLFileManager::Listener,
                               public VLEditorWindow
{
public:
    /** The look and feel every open editor of the process shares: it is JUCE's default
        while it lives and dies with the last editor holding it. */
    class DefaultLookAndFeel : public VLLookAndFeel
    {
    public:
        DefaultLookAndFeel();
        ~DefaultLookAndFeel() override;

        /** The live instance, or a new one when none lives. */
        static std::shared_ptr<DefaultLookAndFeel> acquire();
    };

    VLAudioProcessorEditor (VLAudioProcessor& processor, VLInstrument& instrument);
    ~VLAudioProcessorEditor() override;

    //==============================================================================
    /** Switches to a screen (VLEditorScreen); with force, even to the one shown. */
    void showScreen (int screen, bool force) override;

    /** The preset editor on or off. */
    void togglePresetEditor() override;

    /** Brings the editor in line with a newly loaded preset. */
    void refresh();

    void updateSizeForScreen();
    void updateSizeConstraints();
    void applyUiAspectRatio();

    /** The panel size the preset asks for: its ui section's width and height, 812 x 375
        when either is missing, not positive or not a number, or in the barebones layout. */
    juce::Point<int> getUiSize() const;

    //==============================================================================
    void showPresetXml() override;
    void showChooseLibraryPresetDialog (const juce::Array<juce::URL>& presets, const juce::URL& library);
    void showChooseProductLibraryDialog (const juce::Array<VLSampleLibraryRecord>& records);
    void setSampleLoadingModalVisible (bool visible);
    void showSequenceManager() override;
    void createNewPreset();
    void setKeyboardRespondsToComputerKeys (bool shouldRespond);

    //==============================================================================
    // File actions.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void savePresetAs() override         { fileActions.savePresetAs(); }
    void saveAsBundle() override         { fileActions.saveAsBundle(); }
    void saveAsSfz() override            { fileActions.saveAsSfz(); }
    void openBundleFolder() override     { fileActions.openBundleFolder(); }
    void openFileWithDialog() override   { fileActions.openFileWithDialog(); }

    //==============================================================================
    VLModalManager& getModalManager() noexcept              { return modalManager; }
    VLMainViewScreen& getMainView() noexcept                { return mainView; }
    VLSampleEditor& getPresetEditor() noexcept              { return presetEditor; }
    VLLibraryBrowser* getLibraryBrowser() const noexcept    { return libraryBrowser.get(); }
    VLVersionChecker* getVersionChecker() const noexcept    { return versionChecker.get(); }
    const std::shared_ptr<DefaultLookAndFeel>& getSharedLookAndFeel() const noexcept { return lookAndFeel; }
    bool isAspectLocked() const noexcept                    { return aspectLocked; }
    int getCurrentScreen() const noexcept;

    /** The first effective tick: the update check, a due check of the loaded preset and
        the first-run dialogs. Public so tests can tick it by hand. */
    void timerCallback() override;
    using juce::Timer::isTimerRunning;

    /** Stops the update check: asks it to end and waits for it. */
    void stopUpdateCheck();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void presetLoaded() override;
    void valueTreeRedirected (juce::ValueTree&) override;

    void showVersionCheckerIfStillOpen();
    void showFirstRunDialogs();

    VLModalManager modalManager;
    std::shared_ptr<DefaultLookAndFeel> lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    VLAudioProcessor* processor;
    VLMainViewScreen mainView;
    std::unique_ptr<VLLibraryBrowser> libraryBrowser;
    VLSampleEditor presetEditor;
    TaskRunner taskRunner { {} };
    std::shared_ptr<VLVersionChecker> versionChecker;
    juce::ValueTree uiTree;
    bool aspectLocked = true;
    VLEditorFileActions fileActions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLAudioProcessorEditor)
};
