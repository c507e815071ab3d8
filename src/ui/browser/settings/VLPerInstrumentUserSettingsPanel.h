#pragma once

#include "ui/browser/settings/VLSettingsTabPanel.h"

class VLAudioProcessor;

/** The per-instrument settings: the tabs "Main", "Velocity" and "MPE" down the left edge
    and the page of the chosen one beside them. Message thread only. */
class VLPerInstrumentUserSettingsPanel : public VLSettingsTabPanel
{
public:
    /** The hosting dialog shows the MPE page's questions and messages; it may be null. */
    VLPerInstrumentUserSettingsPanel (VLAudioProcessor& processor, VLModal* hostingDialog);

private:
    std::unique_ptr<juce::Component> createPage (const juce::String& name) override;

    VLAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPerInstrumentUserSettingsPanel)
};
