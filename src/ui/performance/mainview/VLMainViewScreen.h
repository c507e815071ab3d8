#pragma once

#include "database/access/VLDatabase.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/loading/VLFileManager.h"
#include "processor/recent/VLRecentFiles.h"
#include "store/client/VLOnlineManager.h"
#include "ui/performance/keyboard/VLKeyboardColourRange.h"
#include "ui/shell/keyboard/VLMidiKeyboardComponent.h"
#include "ui/performance/mainview/VLMainMenuAction.h"
#include "ui/performance/mainview/VLMainViewEditorActions.h"
#include "ui/performance/presetname/VLFilenameBox.h"
#include "ui/performance/status/VLLogoBox.h"
#include "ui/performance/status/VLVoiceCountOverlay.h"
#include "ui/performance/status/VLVolumeMeter.h"
#include "ui/performance/background/VLMainViewBackground.h"
#include "ui/performance/view/VLPerformanceView.h"
#include "ui/performance/view/VLPerformanceViewHost.h"
#include "ui/performance/wheels/VLModWheelSlider.h"
#include "ui/performance/wheels/VLPitchBendSlider.h"
#include "ui/shell/widgets/VLNumericInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class VLEditorWindow;
class VLInstrument;
class VLLookAndFeel;
class VLModal;
class VLModalManager;
class VLSampleLoadingModal;

/** The screen the editor shows by default: the top bar (logo, BROWSE, the preset name,
    VOLUME with its meter, TUNE and FILE...), the preset's own control panel, and the row
    of the pitch-bend and mod-wheel strips and the on-screen keyboard. It keeps all of
    them in step with the processor, the file manager and the preset's trees. One exists
    per editor and lives as long as it. Message thread only; tree changes arriving on
    other threads are handed over to it. */
class VLMainViewScreen : public juce::Component,
                         public juce::Button::Listener,
                         public VLAudioProcessor::Listener,
                         public VLFileManager::Listener,
                         public VLNumericInput::Listener,
                         public VLOnlineManager::Listener,
                         public VLRecentFiles::Listener,
                         public juce::ValueTree::Listener,
                         public VLDatabase::Listener,
                         public VLPerformanceViewHost,
                         private juce::Value::Listener
{
public:
    VLMainViewScreen (VLAudioProcessor& processor, VLInstrument& instrument, VLEditorWindow& editor,
                      VLModalManager& modalManager, VLLookAndFeel& lookAndFeel);
    ~VLMainViewScreen() override;

    /** Brings the whole screen in line with the instrument that is loaded now. */
    void refreshForPreset();

    /** Shows the loading dialog over the other dialogs; with resetText it starts a fresh
        log and takes the messages waiting in the file manager. */
    void showSampleLoadingModal (bool resetText);

    /** Paints the keyboard's keys from the preset's colour ranges, or marks the keys the
        instrument plays when it has none. */
    void refreshKeyboardColours();

    /** The control panel's scroll position, which the background follows. */
    void setBackgroundScrollOffset (juce::Point<int> offset) override;
    juce::Point<int> getBackgroundScrollOffset() const noexcept     { return background.getScrollOffset(); }

    /** The copy of the "forceBarebonesLayout" setting taken at the last preset load. */
    bool isBarebonesLayout() const noexcept override                { return barebonesLayout; }
    bool isShownScreen() const override;

    /** The menu of the library's presets the name button opens; empty without a list. */
    juce::PopupMenu createLibraryPresetMenu() const;

    /** The name a preset goes by in that menu: its file name without the extension. */
    static juce::String presetMenuName (const juce::URL& presetUrl);

    /** Replaces the route to the editor's operations (tests record them). */
    void setEditorActions (std::unique_ptr<VLMainViewEditorActions> actions);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

    void buttonClicked (juce::Button*) override;

    void lowMemoryWarning() override;
    void midiLearnChanged() override;

    void sampleLibraryDirectoryChanged (const juce::File&) override;
    void sampleLibraryLoadingBegins (const juce::String& text) override;
    void presetLoaded() override;

    void numericInputValueChanged (VLNumericInput*, double value) override;
    void numericInputRightClicked (VLNumericInput*, const juce::MouseEvent&) override;

    void userLoggedIn() override;
    void userLoggedOut() override;

    void recentFilesChanged() override;
    void favoritesChanged() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    /** A tree change on the message thread. */
    void handleTreeChange (const juce::ValueTree& tree, const juce::Identifier& property);

    //==============================================================================
    // The main menu behind FILE... and the MIDI-learn menus.

    /** Builds the main menu anew, numbering its items across the submenus in building
        order and recording what each does; earlier item IDs mean nothing afterwards. */
    void rebuildMainMenu();

    /** Performs the action recorded for the item ID of the last build; 0 (the menu was
        dismissed) and IDs without a record do nothing. */
    void handleMainMenuResult (int itemId);

    /** Performs one recorded action; a kind or code the menu never records does nothing. */
    void performMenuAction (const VLMainMenuAction& action);

    /** The A4 dialog's answer: a frequency in the tuning manager's A4 range retunes note
        69; other text is refused with a message. */
    void applyA4Frequency (bool ok, const juce::String& text);

    /** The frequency the A4 dialog's text asks for; none for text that is no number or
        lies outside the tuning manager's A4 range. */
    static std::optional<float> parseA4Frequency (const juce::String& text);

    /** The context menu of a MIDI-learn target (target -2 the global volume, -1 the global
        tuning, 0 the panel control that is the node), shown at the mouse. */
    void showMidiLearnMenu (int target, const juce::ValueTree& node) override;

    /** That menu's items: 1 starts a learn (or shows the one running on this node, with 2
        cancelling it), 10 + k removes the k-th of the bindings. */
    juce::PopupMenu createMidiLearnMenu (const juce::ValueTree& node,
                                         const juce::Array<VLAudioProcessor::MidiBindingEntry>& bindings) const;

    /** What a pick in that menu does; a result that matches no item does nothing. */
    void handleMidiLearnMenuResult (int result, int target, const juce::ValueTree& node,
                                    const juce::Array<VLAudioProcessor::MidiBindingEntry>& bindings);

    /** Renders the whole screen at twice its size and writes it, as a JPEG or, without the
        background, a PNG, replacing the file whole; false when it could not be written. */
    bool writeScreenshot (const juce::File& target, bool withBackground);

    const juce::PopupMenu& getMainMenu() const noexcept                     { return mainMenu; }
    std::optional<VLMainMenuAction> findMenuAction (int itemId) const;
    const juce::Array<VLAudioProcessor::MidiBindingEntry>& getMidiBindingRefs() const noexcept { return midiBindingRefs; }

    //==============================================================================
    VLMidiKeyboardComponent& getKeyboard() noexcept                 { return keyboard; }
    VLNumericInput& getVolumeInput() noexcept                       { return volumeInput; }
    VLNumericInput& getTuneInput() noexcept                         { return tuneInput; }
    juce::TextButton& getBrowseButton() noexcept                    { return browseButton; }
    juce::TextButton& getFileButton() noexcept                      { return fileButton; }
    VLFilenameBox& getFilenameBox() noexcept                        { return filenameBox; }
    VLLogoBox& getLogo() noexcept                                   { return logo; }
    VLVolumeMeter& getVolumeMeter() noexcept                        { return volumeMeter; }
    VLPitchBendSlider& getPitchBendSlider() noexcept                { return pitchBendSlider; }
    VLModWheelSlider& getModWheelSlider() noexcept                  { return modWheelSlider; }
    VLVoiceCountOverlay& getVoiceCountOverlay() noexcept            { return voiceCountOverlay; }
    VLPerformanceView& getPerformanceView() noexcept                { return performanceView; }
    VLMainViewBackground& getBackground() noexcept                  { return background; }
    const std::shared_ptr<VLSampleLoadingModal>& getSampleLoadingModal() const noexcept { return sampleLoadingModal; }

    static constexpr int loadingModalWidth = 400, loadingModalHeight = 290;
    static constexpr int fullLayoutWidth = 812;     // narrower parents lose TUNE and the strips
    static constexpr double volumeMaximumDecibels = 12.0, silenceDecibels = -100.0;

private:
    void valueChanged (juce::Value&) override;

    /** Whether the change concerns this screen; everything else is dropped at once. */
    static bool isWatchedChange (const juce::ValueTree& tree, const juce::Identifier& property);

    /** Runs the change now on the message thread, or later there when it came from elsewhere. */
    void forwardTreeChange (const juce::ValueTree& tree, const juce::Identifier& property);
    void mappedKeysChanged();

    void openNeighbourPreset (bool next);
    void showLibraryPresetMenu();
    void placeKeyboardOverMappedKeys();
    void listenToTrees();

    void loadBackgroundImage();

    void addMenuItem (juce::PopupMenu& menu, const juce::String& text, int kind, int code = 0, const juce::URL& url = {},
                      const juce::MemoryBlock& bookmark = {}, const juce::String& shortcut = {}, bool ticked = false);
    juce::PopupMenu buildRecentFilesMenu();
    juce::PopupMenu buildFavoritesMenu();
    juce::PopupMenu buildMidiLearnMenu();
    juce::PopupMenu buildDeveloperMenu();
    juce::PopupMenu buildTuningMenu();
    void addMidiLearnEntry (juce::PopupMenu& menu, const juce::ValueTree& node, int target, const juce::String& text);

    void performCommand (int code);
    void performMidiLearnAction (const VLMainMenuAction& action);
    void showDialog (std::shared_ptr<VLModal> dialog, int width, int height);
    juce::Component* chooserParent();
    void importInstrument();
    void loadTuningFile (bool scale);
    void saveScreenshot (bool withBackground);

    bool barebonesLayout = false;
    VLAudioProcessor& processor;
    VLInstrument& instrument;
    VLEditorWindow& editor;
    VLModalManager& modalManager;
    VLLookAndFeel& lookAndFeel;
    std::unique_ptr<VLMainViewEditorActions> editorActions;

    std::shared_ptr<VLSampleLoadingModal> sampleLoadingModal;

    VLLogoBox logo;
    VLFilenameBox filenameBox;
    juce::TextButton browseButton { "BROWSE" };
    VLPerformanceView performanceView;
    VLMidiKeyboardComponent keyboard;
    VLPitchBendSlider pitchBendSlider;
    VLModWheelSlider modWheelSlider;
    juce::TextButton fileButton { "FILE..." };
    juce::PopupMenu mainMenu;
    juce::HashMap<int, VLMainMenuAction> menuActions { 101 };
    juce::Array<VLAudioProcessor::MidiBindingEntry> midiBindingRefs;
    int nextMenuItemId = 1;
    VLNumericInput volumeInput;
    VLVolumeMeter volumeMeter;
    VLNumericInput tuneInput;
    VLVoiceCountOverlay voiceCountOverlay;

    std::vector<VLKeyboardColourRange> keyColourRanges;
    juce::ValueTree uiTree, groupsTree;
    VLMainViewBackground background;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VLMainViewScreen)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMainViewScreen)
};
