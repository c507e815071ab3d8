#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <functional>

/** A question with two buttons; the callback hears true for the first, false for the
    second, once, and the dialog closes. Usually built by VLModalManager::showYesNo. */
class VLYesNoModal : public VLModal,
                     private juce::Button::Listener
{
public:
    VLYesNoModal (const juce::String& question, const juce::String& firstButtonText,
                  const juce::String& secondButtonText, std::function<void (bool)> callback);
    ~VLYesNoModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel questionLabel;
    juce::TextButton firstButton, secondButton;

private:
    void buttonClicked (juce::Button*) override;

    std::function<void (bool)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLYesNoModal)
};
