#pragma once

#include "ui/browser/preferences/VLPreferencesPanel.h"
#include "ui/browser/settings/VLSettingsModalFrame.h"

/** The program-wide preferences dialog, shown at 650 x 260 over the dialogs already open:
    the "General" page, whose controls act at once, and the "Engine" page, which applies
    its values when the user leaves it or closes the dialog. */
class VLPreferencesModal : public VLSettingsModalFrame
{
public:
    explicit VLPreferencesModal (VLAudioProcessor& processor);

    VLPreferencesPanel panel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPreferencesModal)
};
