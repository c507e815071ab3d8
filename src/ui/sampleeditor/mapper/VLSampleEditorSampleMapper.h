#pragma once

#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapperStage.h"
#include "ui/shell/keyboard/VLMidiKeyboardComponent.h"

/** The mapper: the stage above a keyboard that shares the processor's on-screen keyboard
    state, so it shows and plays the notes the main view's keyboard does. The stage's key
    columns follow the keyboard's key positions. Message thread only. */
class VLSampleEditorSampleMapper : public juce::Component,
                                   private juce::ChangeListener
{
public:
    explicit VLSampleEditorSampleMapper (juce::MidiKeyboardState& keyboardState);
    ~VLSampleEditorSampleMapper() override;

    void resized() override;

    static constexpr int keyboardHeight = 100;
    static constexpr float keyWidth = 24.0f;

    VLMidiKeyboardComponent keyboard;
    VLSampleEditorSampleMapperStage stage { keyboard };

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorSampleMapper)
};
