#pragma once

#include "ui/browser/settings/VLSettingsTabPanel.h"

class VLAudioProcessor;

/** The program-wide preferences: the tabs "General" and "Engine" down the left edge and
    the page of the chosen one beside them. The Engine page applies its values when it goes,
    so they take effect on the switch to "General" or when the dialog closes. Message thread only. */
class VLPreferencesPanel : public VLSettingsTabPanel
{
public:
    /** The hosting dialog shows the General page's message; it may be null. */
    VLPreferencesPanel (VLAudioProcessor& processor, VLModal* hostingDialog);

private:
    std::unique_ptr<juce::Component> createPage (const juce::String& name) override;

    VLAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPreferencesPanel)
};
