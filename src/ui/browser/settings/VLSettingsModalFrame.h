#pragma once

#include "ui/shell/modals/VLModal.h"

class VLAudioProcessor;

/** The shell of the preferences and per-instrument settings dialogs: a rounded dark grey
    background and a close button in the top right corner, above whatever the dialog
    holds. A click outside closes it too. */
class VLSettingsModalFrame : public VLModal,
                             private juce::Button::Listener
{
public:
    ~VLSettingsModalFrame() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    VLAudioProcessor& getProcessor() noexcept       { return processor; }

    juce::ImageButton closeButton;

protected:
    explicit VLSettingsModalFrame (VLAudioProcessor& processor);

    /** Puts the dialog's content below the close button, filling the dialog. */
    void setContent (juce::Component& content);

private:
    void buttonClicked (juce::Button*) override;

    VLAudioProcessor& processor;
    juce::Component* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSettingsModalFrame)
};
