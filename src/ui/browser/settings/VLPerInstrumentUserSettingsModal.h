#pragma once

#include "ui/browser/settings/VLPerInstrumentUserSettingsPanel.h"
#include "ui/browser/settings/VLSettingsModalFrame.h"

/** The per-instrument settings dialog (MIDI set-up, velocity curve, MPE curves), shown at
    570 x 278 over the dialogs already open. Its pages act as their controls move, so
    closing it loses nothing. */
class VLPerInstrumentUserSettingsModal : public VLSettingsModalFrame
{
public:
    explicit VLPerInstrumentUserSettingsModal (VLAudioProcessor& processor);

    VLPerInstrumentUserSettingsPanel panel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPerInstrumentUserSettingsModal)
};
