#pragma once

#include "ui/sampleeditor/lists/VLSampleEditorGroupListBox.h"
#include "ui/sampleeditor/lists/VLSampleEditorSampleListBox.h"
#include "ui/shell/lookandfeel/VLOutlineButton.h"
#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;
class VLEditorWindow;
class VLModalManager;

/** The "PRESET EDITOR" screen: the group table beside the sample pane, split by a bar that
    keeps the groups between a fifth and two fifths of the width, under a close button, the
    FILE menu, undo and redo. Every edit goes into the live preset tree through the
    processor's undo manager; this screen begins a new transaction every 500 ms, so the
    edits between two ticks undo together, and reloads the samples after every undo and redo
    so the engine matches the restored tree. While shown it remembers the window's size.

    The editor window owns it for its whole life and shows it as its third screen; it calls
    refresh when it shows the screen and after every preset load. Message thread only. */
class VLSampleEditor : public juce::Component,
                       public juce::Button::Listener,
                       public VLSampleEditorGroupListBox::Listener,
                       public VLSampleEditorSampleListBox::Listener,
                       public juce::Timer
{
public:
    VLSampleEditor (VLAudioProcessor& processor, VLEditorWindow& editor, VLModalManager& modalManager);
    ~VLSampleEditor() override;

    /** Empties the sample selection, rebuilds the group table and selects its first group. */
    void refresh();

    /** How often refresh ran. */
    int getNumRefreshes() const noexcept            { return numRefreshes; }

    enum FileMenuItemIds
    {
        newItemId = 1,
        loadItemId = 2,
        saveItemId = 3,
        resetWindowSizeItemId = 4,
        showPresetXmlItemId = 5,
        sequenceManagerItemId = 6
    };

    juce::PopupMenu createFileMenu();
    /** What a FILE menu choice does; 0 (dismissed) nothing. */
    void fileMenuItemChosen (int itemId);

    static constexpr int resetWidth = 1024, resetHeight = 668;
    static constexpr int topBarHeight = 46;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void groupSelectionCleared() override;
    void groupSelectionChanged (int lastRowSelected) override;
    void timerCallback() override;

    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar resizerBar { &layout, 1, true };
    juce::ImageButton closeButton;
    VLOutlineButton fileButton { "FILE..." };
    juce::ImageButton undoButton, redoButton;
    VLLabel titleLabel { "screenTitle", "PRESET EDITOR" };
    VLSampleEditorGroupListBox groupList;
    VLSampleEditorSampleListBox sampleList;

private:
    /** Writes the size to the settings when it changed, and only while the screen is shown. */
    void storeSizeWhileShown();

    VLAudioProcessor& processor;
    VLEditorWindow& editor;
    VLModalManager& modalManager;
    // The size last written to the settings.
    int lastStoredWidth = 0, lastStoredHeight = 0;
    int numRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditor)
};
