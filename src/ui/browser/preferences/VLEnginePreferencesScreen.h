#pragma once

#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;

/** The "Engine" page of the preferences: the numbers of sample and oscillator players, the
    sampling engine mode (automatic, all in memory or streamed from disk), the two streaming
    buffer sizes and whether idle effects are switched off. Applying them resizes the player
    pools and rebuilds every preload buffer, so the controls only mark the page changed and
    the page applies everything once, when it goes (a tab switch or the dialog closing),
    and only after a control was used. Message thread only. */
class VLEnginePreferencesScreen : public juce::Component,
                                  private juce::Button::Listener,
                                  private juce::Slider::Listener
{
public:
    explicit VLEnginePreferencesScreen (VLAudioProcessor& processor);

    /** Applies the values when a control was used. */
    ~VLEnginePreferencesScreen() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The mode choice is open only without "Auto"; the buffer sizes only for disk streaming. */
    void updateEnablement();

    bool hasChanges() const noexcept                { return changed; }

    /** The RAM estimate as the page words it: two decimals and " MB". */
    static juce::String memoryUsageText (float megabytes);

private:
    VLAudioProcessor& processor;
    bool changed = false;

public:
    VLLabel titleLabel;
    VLLabel effectsLabel { "disableEffectsWhenNotInUseLabel", "Effects:" };
    juce::ToggleButton disableEffectsToggle { "Disable when not in use" };
    VLLabel maxVoicesLabel { "maxVoicesLabel", "Maximum Voices:" };
    juce::Slider maxVoicesSlider;
    VLLabel maxOscillatorVoicesLabel { "maxOscillatorVoicesLabel", "Max Oscillator Voices:" };
    juce::Slider maxOscillatorVoicesSlider;
    VLLabel engineModeLabel { {}, "Sampling Engine Mode:" };
    juce::ToggleButton autoToggle { "Auto" };
    juce::ToggleButton ramToggle { "RAM" };
    juce::ToggleButton diskStreamingToggle { "Disk Streaming" };
    VLLabel preloadLabel { {}, "Preload Buffer Size:" };
    juce::Slider preloadSlider;
    VLLabel readBufferLabel { {}, "Read Buffer Size:" };
    juce::Slider readBufferSlider;

    // Built but given no place in the layout: the rows fill the dialog already.
    VLLabel ramUsageLabel { {}, "Current RAM Usage:" };
    juce::TextEditor ramUsageField;

private:
    void commit();
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLEnginePreferencesScreen)
};
