#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

/** The frame of the console and preset-validation dialogs: a close button and a centred
    title above a read-only, scrolling text box that fills the rest. */
class VLReportFrameModal : public VLModal,
                           private juce::Button::Listener
{
public:
    explicit VLReportFrameModal (const juce::String& title);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ImageButton closeButton;
    VLLabel titleLabel;
    juce::TextEditor textBox;

private:
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLReportFrameModal)
};
