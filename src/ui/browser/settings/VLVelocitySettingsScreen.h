#pragma once

#include "ui/browser/settings/VLGenericGraph.h"
#include "ui/browser/settings/VLSettingsScreen.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/shell/widgets/VLNumericInput.h"

class VLAudioProcessor;

/** The "Velocity" page of the per-instrument settings: five inputs edit the processor's
    velocity curve of this instance at once, a graph shows the curve over the input
    velocities 0..127, and two buttons make the values the user default or restore and
    store the factory values. The values live in the processor; the page keeps none, so
    a page made later shows the current ones. Message thread only. */
class VLVelocitySettingsScreen : public VLSettingsScreen,
                                 private VLNumericInput::Listener
{
public:
    explicit VLVelocitySettingsScreen (VLAudioProcessor& processor);
    ~VLVelocitySettingsScreen() override = default;

    void resized() override;

    /** Puts the factory values into the inputs and the processor, and stores them as the
        user default. */
    void restoreFactorySettings();

private:
    VLAudioProcessor& processor;

public:
    VLLabel titleLabel { "MIDI Velocity Settings", "MIDI Velocity Settings" };
    VLNumericInput outLowInput, outHighInput, compressionInput, driveInput, randomInput;
    VLGenericGraph graph;
    juce::TextButton saveAsDefaultButton { "Save as User Default" };
    juce::TextButton restoreFactoryButton { "Restore Factory Settings" };

private:
    void numericInputValueChanged (VLNumericInput*, double value) override;
    void showCurrentValues();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLVelocitySettingsScreen)
};
