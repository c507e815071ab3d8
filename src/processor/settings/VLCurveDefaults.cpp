/*
 * Puts the velocity and MPE curves into the settings and saves with saveIfNeeded(); the result is
 * false without settings or when the save fails.
 */
#include "processor/core/VLAudioProcessor.h"

#include "ui/browser/curves/VLCurveSettingsStorage.h"

bool VLAudioProcessor::saveVelocityPreprocessorSettings()
{
    if (settings == nullptr)
        return false;

    VLCurveSettingsStorage::saveVelocitySettings (velocityPreprocessor, *settings);
    return settings->saveIfNeeded();
}

bool VLAudioProcessor::saveMpeSettings()
{
    if (settings == nullptr)
        return false;

    VLCurveSettingsStorage::saveMpeSettings (mpeCurveSettings, *settings);
    return settings->saveIfNeeded();
}
