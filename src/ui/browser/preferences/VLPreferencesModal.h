#pragma once

#include "ui/browser/settings/VLSettingsModalFrame.h"

/** The program-wide preferences dialog, shown at 650 x 260 over the dialogs already open.
    So far it is the dialog's frame and close button: its "General" and "Engine" pages
    follow with the preferences themselves. */
class VLPreferencesModal : public VLSettingsModalFrame
{
public:
    explicit VLPreferencesModal (VLAudioProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPreferencesModal)
};
