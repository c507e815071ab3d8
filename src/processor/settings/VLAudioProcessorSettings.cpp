#include "processor/core/VLAudioProcessor.h"

#include "processor/settings/VLEngineSettingsReader.h"
#include "ui/browser/curves/VLCurveSettingsStorage.h"

void VLAudioProcessor::applyStoredSettings()
{
    if (settings == nullptr)
        return;

    mpeEnabled = settings->getBoolValue ("mpeEnabled", false);
    selectSamplesBasedOnAdjustedTuning = settings->getBoolValue ("selectSamplesBasedOnAdjustedTuning", false);

    applyEngineSettings();

    refreshSampleBuffers();
    applyMidiSettings();

    VLCurveSettingsStorage::loadVelocitySettings (velocityPreprocessor, *settings);
    VLCurveSettingsStorage::loadMpeSettings (mpeCurveSettings, *settings);

    tuningManager.setMtsClientEnabled (settings->getBoolValue ("mtsClientEnabled", true));
}

void VLAudioProcessor::applyEngineSettings()
{
    using namespace VLEngineSettingsReader;

    sampler.setEngineMode (settings->getIntValue ("sampleEngineMode", VLMPESampler::streamingMode) == VLMPESampler::memoryMode
                               ? VLMPESampler::memoryMode
                               : VLMPESampler::streamingMode);

    if (const auto size = readInt (*settings, "diskStreamingPreloadBufferSize", streamingBufferRange))
        sampler.setPreloadBufferSize (*size);

    if (const auto size = readInt (*settings, "diskStreamingReadBufferSize", streamingBufferRange))
        sampler.setReadBufferSize (*size);

    sampler.setAutoEngineMode (settings->getBoolValue ("sampleEngineAutoMode", true));

    if (const auto count = readInt (*settings, "maxVoices", maxVoicesRange))
        sampler.setMaxVoices (*count);

    if (const auto count = readInt (*settings, "maxOscillatorVoices", maxOscillatorVoicesRange))
        sampler.setMaxOscillatorVoices (*count);

    sampler.setDisableEffectsWhenNotInUse (settings->getBoolValue ("disableEffectsWhenNotInUse", false));
}

void VLAudioProcessor::refreshSampleBuffers()
{
    // A preset being loaded builds its buffers when its zones arrive.
    if (! fileManager.getProgress().loading)
        sampler.refreshBuffersIfDirty();
}

void VLAudioProcessor::applyMidiSettings()
{
    const auto instrumentRange = instrument.pitchBendRange.load();

    if (settings == nullptr)
    {
        configureMidiInput ({ false, 15, 48, instrumentRange, 0 });
        return;
    }

    configureMidiInput ({ mpeEnabled.load(),
                          settings->getIntValue ("numMPEChannels", 15),
                          settings->getIntValue ("notePitchBendRange", 48),
                          settings->getIntValue ("masterPitchBendRange", instrumentRange),
                          settings->getIntValue ("midiInputChannel", 0) });
}

void VLAudioProcessor::configureMidiInput (const MidiInputSetup& setup)
{
    const auto masterRange = juce::jlimit (0, 96, setup.masterPitchBendRange);

    if (setup.mpe)
    {
        juce::MPEZoneLayout layout;
        layout.setLowerZone (juce::jlimit (0, 15, setup.mpeChannels), juce::jlimit (0, 96, setup.notePitchBendRange), masterRange);
        sampler.setZoneLayout (layout);
        sampler.setPitchbendTrackingMode (juce::MPEInstrument::lastNotePlayedOnChannel);
        return;
    }

    const auto channel = juce::jlimit (0, 16, setup.inputChannel);
    const auto channels = channel == 0 ? juce::Range<int> (1, 17) : juce::Range<int> (channel, channel + 1);

    if (sampler.isLegacyModeEnabled())
    {
        sampler.setLegacyModeChannelRange (channels);
        sampler.setLegacyModePitchbendRange (masterRange);
    }
    else
    {
        sampler.enableLegacyMode (masterRange, channels);
        sampler.setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
    }
}
