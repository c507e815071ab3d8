#include "ui/sampleeditor/editor/VLSampleEditor.h"

VLSampleEditor::VLSampleEditor (VLAudioProcessor& processorToUse, VLEditorWindow& editorToUse,
                                VLModalManager& modalManagerToUse)
    : processor (processorToUse),
      editor (editorToUse),
      modalManager (modalManagerToUse)
{
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.setFixedFontHeight (20.0f);
    titleLabel.applyFont();
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);
}

VLSampleEditor::~VLSampleEditor() = default;

void VLSampleEditor::refresh()
{
    ++numRefreshes;
}

void VLSampleEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e2229));
}

void VLSampleEditor::resized()
{
    titleLabel.setBounds (getLocalBounds().removeFromTop (40).withSizeKeepingCentre (300, 40));
}
