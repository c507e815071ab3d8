/*
 * Fills the settings frame with the tab panel, passing itself as the panel's hosting dialog.
 */
#include "ui/browser/settings/VLPerInstrumentUserSettingsModal.h"

VLPerInstrumentUserSettingsModal::VLPerInstrumentUserSettingsModal (VLAudioProcessor& processorToUse)
    : VLSettingsModalFrame (processorToUse),
      panel (processorToUse, this)
{
    setContent (panel);
}
