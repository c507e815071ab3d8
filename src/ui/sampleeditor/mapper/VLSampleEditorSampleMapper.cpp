/*
 * Keeps a stage of sample regions lined up with the keyboard beneath it. The keyboard broadcasts
 * its changes, and a new lowest visible key is passed to the stage, which redraws its grid and
 * places its regions again.
 */
#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapper.h"

VLSampleEditorSampleMapper::VLSampleEditorSampleMapper (juce::MidiKeyboardState& keyboardState)
    : keyboard (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    // Wider keys than the main view's: a one-key region keeps a body between its two
    // resize edges to grab it by.
    keyboard.setKeyWidth (keyWidth);
    keyboard.addChangeListener (this);
    // The key width must be set by now, because the stage derives its columns from the keyboard's
    // key positions.
    stage.updateKeyPositions();
    stage.updateVelocityPositions();
    addAndMakeVisible (stage);
    addAndMakeVisible (keyboard);
}

VLSampleEditorSampleMapper::~VLSampleEditorSampleMapper()
{
    keyboard.removeChangeListener (this);
}

void VLSampleEditorSampleMapper::resized()
{
    // At a height of 400 the stage gets 300; under 100 it gets no height.
    stage.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - keyboardHeight));
    keyboard.setBounds (0, getHeight() - keyboardHeight, getWidth(), keyboardHeight);
}

void VLSampleEditorSampleMapper::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &keyboard)
        return;

    if (const auto lowest = (int) keyboard.getLowestVisibleKey(); lowest != stage.firstKey)
    {
        stage.firstKey = lowest;
        stage.repaint();
        stage.resized();
    }
}
