#include "ui/performance/mainview/VLMainViewScreen.h"

#include "processor/core/VLAudioProcessor.h"

VLMainViewScreen::VLMainViewScreen (VLAudioProcessor& processorToUse, VLInstrument& instrumentToUse, VLAudioProcessorEditor& editorToUse,
                                    VLModalManager& modalManagerToUse, VLLookAndFeel& lookAndFeelToUse)
    : processor (processorToUse),
      instrument (instrumentToUse),
      editor (editorToUse),
      modalManager (modalManagerToUse),
      lookAndFeel (lookAndFeelToUse),
      keyboard (processorToUse.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    addAndMakeVisible (keyboard);
    processor.fileManager.addListener (this);

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

VLMainViewScreen::~VLMainViewScreen()
{
    processor.fileManager.removeListener (this);
}

void VLMainViewScreen::refreshForPreset()
{
    barebonesLayout = processor.getForceBarebonesLayout();
    repaint();
}

void VLMainViewScreen::showSampleLoadingModal (bool /*resetText*/)
{
}

void VLMainViewScreen::setBackgroundScrollOffset (juce::Point<int> offset)
{
    if (offset == backgroundScrollOffset)
        return;

    backgroundScrollOffset = offset;
    repaint();
}
