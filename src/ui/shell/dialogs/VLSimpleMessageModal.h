#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <functional>

/** A message with one button. The button runs the action and nothing else: whoever builds
    the dialog decides there whether it closes. */
class VLSimpleMessageModal : public VLModal,
                             private juce::Button::Listener
{
public:
    /** The action must not be empty; an empty one is refused (the button then does nothing). */
    VLSimpleMessageModal (const juce::String& message, const juce::String& buttonText, std::function<void()> onButton);
    ~VLSimpleMessageModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel messageLabel;
    juce::TextButton button;

private:
    void buttonClicked (juce::Button*) override;

    std::function<void()> onButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSimpleMessageModal)
};
