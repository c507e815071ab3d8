#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small notice in the standalone window's title bar, shown while no audio device is
    open: nothing would sound, and the user should learn why without a dialog in the way of
    the on-screen keyboard. A click on it opens the audio settings. It follows the device
    manager, so it goes once a device opens and comes back if the device goes.

    The title bar holds only the options button and the title, so the notice covers none of
    the instrument. With the desktop's own title bar it sits at the top left of the content. */
class VLNoAudioDeviceNotice final : public juce::Component,
                                    private juce::ChangeListener,
                                    private juce::ComponentListener
{
public:
    /** Adds itself to the window, which must outlive it, as the device manager must. */
    VLNoAudioDeviceNotice (juce::DocumentWindow& window, juce::AudioDeviceManager& deviceManager,
                           std::function<void()> openAudioSettings);
    ~VLNoAudioDeviceNotice() override;

    static juce::String getNoticeText() { return "No audio device: click to choose one"; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void update();

    juce::DocumentWindow& window;
    juce::AudioDeviceManager& deviceManager;
    const std::function<void()> openAudioSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLNoAudioDeviceNotice)
};
