/*
 * Registers three tabs by name and builds the page for a requested name. The strings in the
 * constructor and in createPage must match exactly, because an unknown name yields a null page.
 */
#include "ui/browser/settings/VLPerInstrumentUserSettingsPanel.h"

#include "ui/browser/settings/VLAdvancedMPESettingsScreen.h"
#include "ui/browser/settings/VLMainMIDISettingsScreen.h"
#include "ui/browser/settings/VLVelocitySettingsScreen.h"

VLPerInstrumentUserSettingsPanel::VLPerInstrumentUserSettingsPanel (VLAudioProcessor& processorToUse, VLModal* dialog)
    : VLSettingsTabPanel (dialog, { 10, 15, 0 }),
      processor (processorToUse)
{
    for (const auto* name : { "Main", "Velocity", "MPE" })
        addTab (name);
}

std::unique_ptr<juce::Component> VLPerInstrumentUserSettingsPanel::createPage (const juce::String& name)
{
    if (name == "Main")
        return std::make_unique<VLMainMIDISettingsScreen> (processor);

    if (name == "Velocity")
        return std::make_unique<VLVelocitySettingsScreen> (processor);

    // The only page given the hosting dialog, which it needs for its questions and messages.
    if (name == "MPE")
        return std::make_unique<VLAdvancedMPESettingsScreen> (processor, getHostingDialog());

    return nullptr;
}
