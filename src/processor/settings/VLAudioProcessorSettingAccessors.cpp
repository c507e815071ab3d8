/*
 * Gives access to the processor's user settings. Apart from the MPE curve accessors at the end,
 * which work on mpeCurveSettings alone, getters read the settings afresh on each call, or take the
 * fallback when there is no settings object. A setter puts its value into the settings with
 * store() and, where something in the running plug-in depends on it, passes it on there. For the
 * MIDI input setters the order matters, because applyMidiSettings() reads the numbers back through
 * the getters. saveSettingsNow() then writes the file at once; the setters without it leave the
 * value for a later save.
 */
#include "processor/core/VLAudioProcessor.h"

#include "foundation/logging/VLLogger.h"
#include "processor/settings/VLProcessorSettingsKeys.h"

namespace keys = VLProcessorSettingsKeys;

// Getters give the stored value (text that is no number reads as 0) or the key's
// fallback; the ranges are applied where the value is used or stored.
namespace
{
bool read (const juce::PropertiesFile* settings, const keys::BoolSetting& setting)
{
    return settings != nullptr ? settings->getBoolValue (setting.key, setting.fallback) : setting.fallback;
}

// The caller names the fallback here, for the one setting whose default is not fixed: the master
// pitch-bend range, which falls back to the instrument's.
int read (const juce::PropertiesFile* settings, const keys::IntSetting& setting, int fallback)
{
    return settings != nullptr ? settings->getIntValue (setting.key, fallback) : fallback;
}

int read (const juce::PropertiesFile* settings, const keys::IntSetting& setting)
{
    return read (settings, setting, setting.fallback);
}

// Values outside are pulled to the nearest end, so 130 becomes 100 and -250 becomes -100.
float clampSensitivity (float value)    { return juce::jlimit (-100.0f, 100.0f, value); }
float clampProportion (float value)     { return juce::jlimit (0.0f, 1.0f, value); }
} // namespace

//==============================================================================
void VLAudioProcessor::setMpeEnabled (bool shouldBeEnabled)
{
    // Set before applyMidiSettings(), which takes the MPE switch from this member and not from the
    // settings.
    mpeEnabled = shouldBeEnabled;
    store (keys::mpeEnabled.key, shouldBeEnabled);
    applyMidiSettings();
    saveSettingsNow();
}

int VLAudioProcessor::getNumMpeChannels() const             { return read (settings, keys::numMpeChannels); }
int VLAudioProcessor::getNotePitchBendRange() const         { return read (settings, keys::notePitchBendRange); }
int VLAudioProcessor::getMidiInputChannel() const           { return read (settings, keys::midiInputChannel); }

int VLAudioProcessor::getMasterPitchBendRange() const
{
    // While the key is absent the instrument's own range applies and can change with the
    // instrument; once setMasterPitchBendRange() has stored a value, that value wins.
    return read (settings, keys::masterPitchBendRange, instrument.pitchBendRange.load());
}

void VLAudioProcessor::setNumMpeChannels (int numChannels)
{
    // Must be stored before applyMidiSettings(), which reads the count back through
    // getNumMpeChannels(). A request for 20 channels is stored as 15.
    store (keys::numMpeChannels.key, keys::numMpeChannels.clamp (numChannels));
    applyMidiSettings();
    saveSettingsNow();
}

void VLAudioProcessor::setNotePitchBendRange (int semitones)
{
    store (keys::notePitchBendRange.key, keys::notePitchBendRange.clamp (semitones));
    applyMidiSettings();
    saveSettingsNow();
}

void VLAudioProcessor::setMasterPitchBendRange (int semitones)
{
    store (keys::masterPitchBendRange.key, keys::masterPitchBendRange.clamp (semitones));
    applyMidiSettings();
    saveSettingsNow();
}

void VLAudioProcessor::setMidiInputChannel (int channel)
{
    // 0 means all channels and passes the clamp unchanged; 20 is stored as 16.
    store (keys::midiInputChannel.key, keys::midiInputChannel.clamp (channel));
    applyMidiSettings();
    saveSettingsNow();
}

void VLAudioProcessor::setMidiOutputEnabled (bool shouldBeEnabled)
{
    // The member changes even when there are no settings to store into, so the choice still holds
    // for this instance.
    midiOutputEnabled = shouldBeEnabled;
    store (keys::midiOutputEnabled.key, shouldBeEnabled);
    saveSettingsNow();
}

void VLAudioProcessor::setSelectSamplesBasedOnAdjustedTuning (bool shouldSelect)
{
    selectSamplesBasedOnAdjustedTuning = shouldSelect;
    store (keys::selectSamplesBasedOnAdjustedTuning.key, shouldSelect);
    saveSettingsNow();
}

//==============================================================================
bool VLAudioProcessor::getDisableEffectsWhenNotInUse() const { return read (settings, keys::disableEffectsWhenNotInUse); }

void VLAudioProcessor::setDisableEffectsWhenNotInUse (bool shouldDisable)
{
    store (keys::disableEffectsWhenNotInUse.key, shouldDisable);
    saveSettingsNow();
    // The sampler is told directly, since applyEngineSettings(), which also passes this on, is not
    // run here.
    sampler.setDisableEffectsWhenNotInUse (shouldDisable);
}

bool VLAudioProcessor::getDetailedLoggingEnabled() const    { return read (settings, keys::detailedLoggingEnabled); }

void VLAudioProcessor::setDetailedLoggingEnabled (bool shouldBeEnabled)
{
    store (keys::detailedLoggingEnabled.key, shouldBeEnabled);
    saveSettingsNow();
    // The lower threshold lets more lines through: 200 when detailed, 300 otherwise.
    // applyStoredSettings() makes the same choice from the stored value.
    VLLogger::getInstance()->setLogLevel (shouldBeEnabled ? keys::detailedLogLevel : keys::normalLogLevel);
}

bool VLAudioProcessor::getForceBarebonesLayout() const      { return read (settings, keys::forceBarebonesLayout); }

void VLAudioProcessor::setForceBarebonesLayout (bool shouldForce)
{
    store (keys::forceBarebonesLayout.key, shouldForce);
    saveSettingsNow();
}

bool VLAudioProcessor::getOnscreenKeyboardShouldRespondToComputerKeyboard() const
{
    return read (settings, keys::onscreenKeyboardRespondsToComputerKeyboard);
}

void VLAudioProcessor::setOnscreenKeyboardShouldRespondToComputerKeyboard (bool shouldRespond)
{
    // Stored whether or not an editor is open; an open one is also told straight away.
    store (keys::onscreenKeyboardRespondsToComputerKeyboard.key, shouldRespond);

    // The editor lock is held only while the editor is read; editors come and go on this
    // thread, so the one read stays open while it is told.
    if (editorFactory != nullptr)
        if (auto* editor = getActiveEditor())
            editorFactory->setKeyboardRespondsToComputerKeys (*editor, shouldRespond);

    saveSettingsNow();
}

// The key holds the opposite of what is returned: its fallback of false means that, with nothing
// stored, the answer is true.
bool VLAudioProcessor::getShouldQueryForUpdate() const      { return ! read (settings, keys::dontQueryForUpdate); }

void VLAudioProcessor::setShouldQueryForUpdate (bool shouldQuery)
{
    // Stored inverted; the settings file's own save timer writes it.
    store (keys::dontQueryForUpdate.key, ! shouldQuery);
}

void VLAudioProcessor::setMtsClientEnabled (bool shouldBeEnabled)
{
    tuningManager.setMtsClientEnabled (shouldBeEnabled);

    // Unlike the other setters, this one fetches the user settings when the processor has none
    // yet; otherwise store() would drop the value.
    if (settings == nullptr)
        settings = pluginSettings.getUserSettings();

    store (keys::mtsClientEnabled.key, shouldBeEnabled);
}

// The number is returned as stored: a hand-edited 5000 comes back as 5000 here, while
// applyEngineSettings() gives the sampler 1000.
int VLAudioProcessor::getMaxVoices() const                  { return read (settings, keys::maxVoices); }
int VLAudioProcessor::getMaxOscillatorVoices() const        { return read (settings, keys::maxOscillatorVoices); }

//==============================================================================
float VLAudioProcessor::getMpeTimbreSensitivity() const noexcept    { return mpeCurveSettings.timbreSensitivity.load(); }
float VLAudioProcessor::getMpePressureSensitivity() const noexcept  { return mpeCurveSettings.pressureSensitivity.load(); }
float VLAudioProcessor::getMpeTimbreMin() const noexcept            { return mpeCurveSettings.timbreMin.load(); }
float VLAudioProcessor::getMpeTimbreMax() const noexcept            { return mpeCurveSettings.timbreMax.load(); }
float VLAudioProcessor::getMpePressureMin() const noexcept          { return mpeCurveSettings.pressureMin.load(); }
float VLAudioProcessor::getMpePressureMax() const noexcept          { return mpeCurveSettings.pressureMax.load(); }

// Changes only the value in memory; it reaches the settings file through saveMpeSettings().
void VLAudioProcessor::setMpeTimbreSensitivity (float value)    { mpeCurveSettings.timbreSensitivity = clampSensitivity (value); }
void VLAudioProcessor::setMpePressureSensitivity (float value)  { mpeCurveSettings.pressureSensitivity = clampSensitivity (value); }
// Minimum and maximum are limited to 0..1 separately; neither setter looks at the other bound.
void VLAudioProcessor::setMpeTimbreMin (float value)            { mpeCurveSettings.timbreMin = clampProportion (value); }
void VLAudioProcessor::setMpeTimbreMax (float value)            { mpeCurveSettings.timbreMax = clampProportion (value); }
void VLAudioProcessor::setMpePressureMin (float value)          { mpeCurveSettings.pressureMin = clampProportion (value); }
void VLAudioProcessor::setMpePressureMax (float value)          { mpeCurveSettings.pressureMax = clampProportion (value); }
