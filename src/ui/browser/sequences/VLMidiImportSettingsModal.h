#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <functional>

/** Asks for the quantize step before a MIDI file is imported. "OK" answers (true, the
    chosen steps per quarter note, -1 for no quantizing), "Cancel" answers (false, 0); either
    closes the dialog. A click outside it closes it without an answer, so nothing is imported. */
class VLMidiImportSettingsModal : public VLModal,
                                  private juce::Button::Listener
{
public:
    using Callback = std::function<void (bool confirmed, int stepsPerQuarterNote)>;

    /** The choices' item ids are their steps per quarter note; "No quantize" is -1. */
    static constexpr int defaultStepsPerQuarterNote = 4;
    static constexpr int noQuantize = -1;

    explicit VLMidiImportSettingsModal (Callback callback);
    ~VLMidiImportSettingsModal() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel explanationLabel;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    juce::ComboBox quantizeChooser;

private:
    void buttonClicked (juce::Button*) override;

    Callback callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMidiImportSettingsModal)
};
