#pragma once

#include "ui/shell/modals/VLModal.h"

class VLAudioProcessor;
class VLOnlineManager;

/** The account dialog: signing in, registering and resetting a password, one panel at a
    time, opened on its first panel. The welcome dialog opens it stacked as the first
    step of the first run. So far it is the dialog's frame: its panels follow with the
    store's account work. The close button dismisses it through the modal manager. */
class VLLoginModal : public VLModal,
                     private juce::Button::Listener
{
public:
    VLLoginModal (VLAudioProcessor& processor, VLOnlineManager& onlineManager, bool welcomeFlow);

    bool isLoginModal() override                { return true; }

    /** Whether the dialog is a step of the first-run welcome. */
    bool isWelcomeFlow() const noexcept         { return welcomeFlow; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ImageButton closeButton;

private:
    void buttonClicked (juce::Button*) override;

    VLAudioProcessor& processor;
    VLOnlineManager& onlineManager;
    const bool welcomeFlow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLoginModal)
};
