#pragma once

#include "ui/browser/settings/VLSettingsScreen.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/shell/widgets/VLSlider.h"

class VLAudioProcessor;
class VLInstrument;

/** The "MIDI Settings" page of the per-instrument settings: the loaded instrument's global
    tuning, and the plug-in-wide MIDI set-up (MPE on or off, the MPE member channels or the
    input channel, the two pitch-bend ranges). Every MIDI control is stored in the settings,
    applied to the engine and saved to the settings file at once, so it holds for every
    instance and survives restarts; the tuning goes into the instrument only and is saved
    with it. The rows shown depend on whether MPE is on. Message thread only. */
class VLMainMIDISettingsScreen : public VLSettingsScreen,
                                 private juce::Button::Listener,
                                 private VLSlider::Listener
{
public:
    explicit VLMainMIDISettingsScreen (VLAudioProcessor& processor);
    ~VLMainMIDISettingsScreen() override = default;

    void resized() override;

    /** Shows the MPE channel and note-level rows, or the input channel row, as the toggle
        says, and words the pitch-bend caption to match. */
    void updateMpeDependentControls();

    /** The channel sliders' texts. */
    static juce::String mpeChannelsText (double value);
    static juce::String inputChannelText (double value);

private:
    VLAudioProcessor& processor;
    VLInstrument& instrument;

public:
    VLLabel titleLabel { "MIDI Settings", "MIDI Settings" };
    VLLabel tuningCaption { "Global Tuning", "Global Tuning:" };
    VLSlider tuningSlider;
    VLLabel mpeCaption { "MPE", "MPE:" };
    juce::ToggleButton mpeToggle { "Enabled" };
    VLLabel mpeChannelsCaption { "MPE Channels", "MPE Channels:" };
    VLSlider mpeChannelsSlider;
    VLLabel inputChannelCaption { "MIDI Input Channel", "MIDI Input Channel:" };
    VLSlider inputChannelSlider;
    VLLabel pitchBendCaption { "Global Pitch Bend Range", "Global Pitch Bend Range:" };
    juce::Slider pitchBendSlider;
    VLLabel notePitchBendCaption { "Note-level Pitch Bend Range", "Note-level Pitch Bend Range:" };
    juce::Slider notePitchBendSlider;

private:
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMainMIDISettingsScreen)
};
