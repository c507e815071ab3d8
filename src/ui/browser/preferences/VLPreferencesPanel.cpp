/*
 * Adds the tabs by name and builds the matching page when one is asked for.
 */
#include "ui/browser/preferences/VLPreferencesPanel.h"

#include "ui/browser/preferences/VLEnginePreferencesScreen.h"
#include "ui/browser/preferences/VLGeneralPreferencesScreen.h"

VLPreferencesPanel::VLPreferencesPanel (VLAudioProcessor& processorToUse, VLModal* dialog)
    : VLSettingsTabPanel (dialog, { 0, 0, 2 }),
      processor (processorToUse)
{
    for (const auto* name : { "General", "Engine" })
        addTab (name);
}

// Names are compared exactly, so a tab added in the constructor needs a branch here with the same
// spelling. An unknown name gives null.
std::unique_ptr<juce::Component> VLPreferencesPanel::createPage (const juce::String& name)
{
    if (name == "General")
        return std::make_unique<VLGeneralPreferencesScreen> (processor, *this);

    if (name == "Engine")
        return std::make_unique<VLEnginePreferencesScreen> (processor);

    return nullptr;
}
