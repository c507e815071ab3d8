#include "ui/browser/preferences/VLPreferencesModal.h"

VLPreferencesModal::VLPreferencesModal (VLAudioProcessor& processorToUse)
    : VLSettingsModalFrame (processorToUse)
{
}
