/*
 * Carries settings between the user's file, the processor and the sampler. applyStoredSettings()
 * is the way in: it fills the processor's flags, then sets up the engine, the MIDI input, the
 * curves and the tuning client. setEngineSettings() is the way back for the engine, giving values
 * to the sampler and storing them. MIDI changes go through applyMidiSettings(), which gathers the
 * numbers, to configureMidiInput(), which limits them and alters the sampler only where it
 * differs. store() changes the settings in memory; saveSettingsNow() writes them to disk.
 */
#include "processor/core/VLAudioProcessor.h"

#include "foundation/logging/VLLogger.h"
#include "processor/settings/VLEngineSettingsReader.h"
#include "processor/settings/VLProcessorSettingsKeys.h"
#include "processor/curves/VLCurveSettingsStorage.h"

namespace keys = VLProcessorSettingsKeys;

void VLAudioProcessor::applyStoredSettings()
{
    if (settings == nullptr)
        return;

    // The flags come first because applyMidiSettings() below reads mpeEnabled from the member.
    mpeEnabled = settings->getBoolValue (keys::mpeEnabled.key, keys::mpeEnabled.fallback);
    midiOutputEnabled = settings->getBoolValue (keys::midiOutputEnabled.key, keys::midiOutputEnabled.fallback);
    selectSamplesBasedOnAdjustedTuning = settings->getBoolValue (keys::selectSamplesBasedOnAdjustedTuning.key,
                                                                 keys::selectSamplesBasedOnAdjustedTuning.fallback);

    applyEngineSettings();

    VLLogger::getInstance()->setLogLevel (getDetailedLoggingEnabled() ? keys::detailedLogLevel : keys::normalLogLevel);

    // Comes after applyEngineSettings(), so that one refresh covers the new mode and both buffer
    // sizes.
    refreshSampleBuffers();
    applyMidiSettings();
    loadVelocityPreprocessorSettings();
    loadMpeCurveSettings();

    tuningManager.setMtsClientEnabled (settings->getBoolValue (keys::mtsClientEnabled.key, keys::mtsClientEnabled.fallback));
}

void VLAudioProcessor::loadVelocityPreprocessorSettings()
{
    if (settings != nullptr)
        VLCurveSettingsStorage::loadVelocitySettings (velocityPreprocessor, *settings);
}

void VLAudioProcessor::loadMpeCurveSettings()
{
    if (settings != nullptr)
        VLCurveSettingsStorage::loadMpeSettings (mpeCurveSettings, *settings);
}

bool VLAudioProcessor::saveVelocityPreprocessorSettings()
{
    if (settings == nullptr)
        return false;

    VLCurveSettingsStorage::saveVelocitySettings (velocityPreprocessor, *settings);
    return saveSettingsNow();
}

bool VLAudioProcessor::saveMpeSettings()
{
    if (settings == nullptr)
        return false;

    VLCurveSettingsStorage::saveMpeSettings (mpeCurveSettings, *settings);
    return saveSettingsNow();
}

bool VLAudioProcessor::saveSettingsNow()
{
    // The merging save: other instances' changes to the same file are kept.
    auto* file = pluginSettings.getUserSettings();
    // The file is asked for afresh rather than taken from the settings member, so this does not
    // depend on that being set. Without a file the result is false.
    return file != nullptr && file->saveChanges();
}

// Needs settings to be non-null; applyStoredSettings() returns before this call otherwise.
void VLAudioProcessor::applyEngineSettings()
{
    using namespace VLEngineSettingsReader;

    // Only the memory mode's own number selects it; anything else, such as 7 or text that reads as
    // 0, gives streaming.
    sampler.setEngineMode (settings->getIntValue (keys::sampleEngineMode.key, keys::sampleEngineMode.fallback) == VLMPESampler::memoryMode
                               ? VLMPESampler::memoryMode
                               : VLMPESampler::streamingMode);

    // An absent or non-numeric entry leaves the sampler's size alone, while 500 is raised to 1024.
    if (const auto size = readInt (*settings, keys::diskStreamingPreloadBufferSize, streamingBufferRange))
        sampler.setPreloadBufferSize (*size);

    if (const auto size = readInt (*settings, keys::diskStreamingReadBufferSize, streamingBufferRange))
        sampler.setReadBufferSize (*size);

    // Comes after the mode and sizes, so the stored values cannot overwrite what the sampler picks
    // for itself in automatic mode.
    sampler.setAutoEngineMode (settings->getBoolValue (keys::sampleEngineAutoMode.key, keys::sampleEngineAutoMode.fallback));

    if (const auto count = readInt (*settings, keys::maxVoices.key, maxVoicesRange))
        sampler.setMaxVoices (*count);

    if (const auto count = readInt (*settings, keys::maxOscillatorVoices.key, maxOscillatorVoicesRange))
        sampler.setMaxOscillatorVoices (*count);

    sampler.setDisableEffectsWhenNotInUse (getDisableEffectsWhenNotInUse());
}

void VLAudioProcessor::refreshSampleBuffers()
{
    // A preset being loaded builds its buffers when its zones arrive.
    if (! fileManager.getProgress().loading)
        sampler.refreshBuffersIfDirty();
}

void VLAudioProcessor::applyMidiSettings()
{
    if (settings == nullptr)
    {
        // With no settings the input is plain MIDI on all channels with the instrument's own bend
        // range, whatever mpeEnabled says.
        configureMidiInput ({ false, keys::numMpeChannels.fallback, keys::notePitchBendRange.fallback,
                              instrument.pitchBendRange.load(), keys::midiInputChannel.fallback });
        return;
    }

    configureMidiInput ({ mpeEnabled.load(), getNumMpeChannels(), getNotePitchBendRange(), getMasterPitchBendRange(),
                          getMidiInputChannel() });
}

void VLAudioProcessor::configureMidiInput (const MidiInputSetup& setup)
{
    // The getters hand over unlimited numbers, so they are clamped in this method before JUCE sees
    // them: a stored master range of 200 becomes 96.
    const auto masterRange = keys::masterPitchBendRange.clamp (setup.masterPitchBendRange);

    if (setup.mpe)
    {
        juce::MPEZoneLayout layout;
        // Only the lower zone is set up. Its master is channel 1 and its members follow, so 15
        // member channels take up 2 to 16.
        layout.setLowerZone (keys::numMpeChannels.clamp (setup.mpeChannels), keys::notePitchBendRange.clamp (setup.notePitchBendRange),
                             masterRange);
        // JUCE releases every held note on each of these calls, even when nothing
        // changes: a set-up that is already in place (after every preset load, say)
        // leaves the notes sounding.
        if (sampler.isLegacyModeEnabled() || sampler.getZoneLayout() != layout)
        {
            sampler.setZoneLayout (layout);
            // With MPE a channel's bend moves just the note last played on it; in legacy mode it
            // moves all notes on the channel.
            sampler.setPitchbendTrackingMode (juce::MPEInstrument::lastNotePlayedOnChannel);
        }

        return;
    }

    const auto channel = keys::midiInputChannel.clamp (setup.inputChannel);
    // The end of a juce::Range is exclusive: 1 to 17 covers all sixteen channels, and channel 5
    // gives 5 to 6.
    const auto channels = channel == 0 ? juce::Range<int> (1, 17) : juce::Range<int> (channel, channel + 1);

    if (sampler.isLegacyModeEnabled())
    {
        // Channels and bend range are compared separately, so that an unchanged one is not set
        // again, which would cut held notes.
        if (sampler.getLegacyModeChannelRange() != channels)
            sampler.setLegacyModeChannelRange (channels);

        if (sampler.getLegacyModePitchbendRange() != masterRange)
            sampler.setLegacyModePitchbendRange (masterRange);
    }
    else
    {
        sampler.enableLegacyMode (masterRange, channels);
        sampler.setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
    }
}

void VLAudioProcessor::setEngineSettings (int maxVoicesToUse, int maxOscillatorVoicesToUse, bool autoMode, int engineMode,
                                          int readBufferSize, int preloadBufferSize)
{
    using namespace VLEngineSettingsReader;

    // A request for 1500 voices becomes 1000, and sampler and settings get the same number.
    const auto voices = keys::maxVoices.clamp (maxVoicesToUse);
    sampler.setMaxVoices (voices);
    store (keys::maxVoices.key, voices);

    const auto oscillatorVoices = keys::maxOscillatorVoices.clamp (maxOscillatorVoicesToUse);
    sampler.setMaxOscillatorVoices (oscillatorVoices);
    store (keys::maxOscillatorVoices.key, oscillatorVoices);

    // In automatic mode the sampler chooses streaming and its own buffer sizes.
    sampler.setAutoEngineMode (autoMode);
    store (keys::sampleEngineAutoMode.key, autoMode);

    if (autoMode)
    {
        // The caller's mode and sizes give way to what the sampler now reports, so the calls below
        // hand its own choice back to it and the settings record that choice.
        engineMode = sampler.getEngineMode();
        readBufferSize = sampler.getReadBufferSize();
        preloadBufferSize = sampler.getPreloadBufferSize();
    }

    const auto mode = engineMode == VLMPESampler::memoryMode ? VLMPESampler::memoryMode : VLMPESampler::streamingMode;
    sampler.setEngineMode (mode);
    store (keys::sampleEngineMode.key, mode);

    // The same range the settings file is read with, so what is stored reads back alike.
    const auto limitSize = [] (int frames) { return juce::jlimit (streamingBufferRange.minimum, streamingBufferRange.maximum, frames); };
    sampler.setReadBufferSize (limitSize (readBufferSize));
    sampler.setPreloadBufferSize (limitSize (preloadBufferSize));
    // Read back from the sampler, so the settings hold the size it reports even if that differs
    // from the request.
    store (keys::diskStreamingReadBufferSize, sampler.getReadBufferSize());
    store (keys::diskStreamingPreloadBufferSize, sampler.getPreloadBufferSize());

    refreshSampleBuffers();
    saveSettingsNow();
}

void VLAudioProcessor::store (const char* key, const juce::var& value)
{
    // Without settings the value is dropped. Nothing is forced to disk here; callers that need
    // that follow with saveSettingsNow().
    if (settings != nullptr)
        settings->setValue (key, value);
}
