#pragma once

#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;
class VLEditorWindow;
class VLModalManager;

/** The "PRESET EDITOR" screen: the loaded preset's groups and samples, edited in place.
    The editor window owns it for its whole life and shows it as its third screen; it
    calls refresh when it shows the screen and after every preset load. Message thread only. */
class VLSampleEditor : public juce::Component
{
public:
    VLSampleEditor (VLAudioProcessor& processor, VLEditorWindow& editor, VLModalManager& modalManager);
    ~VLSampleEditor() override;

    /** Brings the screen in line with the loaded preset. */
    void refresh();

    /** How often refresh ran; the screen shows nothing of its own yet that a test could read. */
    int getNumRefreshes() const noexcept            { return numRefreshes; }

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel titleLabel { "screenTitle", "PRESET EDITOR" };

private:
    VLAudioProcessor& processor;
    VLEditorWindow& editor;
    VLModalManager& modalManager;
    int numRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditor)
};
