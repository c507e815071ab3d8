/*
 * Builds the panel with this dialog as its host and installs it as the frame's content.
 */
#include "ui/browser/preferences/VLPreferencesModal.h"

VLPreferencesModal::VLPreferencesModal (VLAudioProcessor& processorToUse)
    : VLSettingsModalFrame (processorToUse),
      panel (processorToUse, this)
{
    setContent (panel);
}
