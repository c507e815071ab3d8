#pragma once

#include "processor/loading/VLFileManager.h"
#include "ui/performance/keyboard/VLMidiKeyboardComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VLAudioProcessor;
class VLAudioProcessorEditor;
class VLInstrument;
class VLLookAndFeel;
class VLModalManager;

/** The screen the editor shows by default: the top bar (logo, BROWSE, the preset name,
    VOLUME with its meter, TUNE and FILE...), the preset's own control panel, and the row
    of the pitch-bend and mod-wheel strips and the on-screen keyboard. It keeps all of
    them in step with the processor, the file manager and the preset's trees. One exists
    per editor and lives as long as it. Message thread only; tree changes arriving on
    other threads are handed over to it. */
class VLMainViewScreen : public juce::Component,
                         public VLFileManager::Listener
{
public:
    VLMainViewScreen (VLAudioProcessor& processor, VLInstrument& instrument, VLAudioProcessorEditor& editor,
                      VLModalManager& modalManager, VLLookAndFeel& lookAndFeel);
    ~VLMainViewScreen() override;

    /** Brings the whole screen in line with the instrument that is loaded now. */
    void refreshForPreset();

    /** Shows the loading dialog over the other dialogs; with resetText it starts a fresh
        log and takes the messages waiting in the file manager. */
    void showSampleLoadingModal (bool resetText);

    /** The control panel's scroll position, which the background follows. */
    void setBackgroundScrollOffset (juce::Point<int> offset);
    juce::Point<int> getBackgroundScrollOffset() const noexcept     { return backgroundScrollOffset; }

    /** The copy of the "forceBarebonesLayout" setting taken at the last preset load. */
    bool isBarebonesLayout() const noexcept                         { return barebonesLayout; }

    VLMidiKeyboardComponent& getKeyboard() noexcept                 { return keyboard; }

private:
    bool barebonesLayout = false;
    VLAudioProcessor& processor;
    VLInstrument& instrument;
    VLAudioProcessorEditor& editor;
    VLModalManager& modalManager;
    VLLookAndFeel& lookAndFeel;
    juce::Point<int> backgroundScrollOffset;

    VLMidiKeyboardComponent keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMainViewScreen)
};
