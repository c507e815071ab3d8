#include "engine/voices/VLExtraVoices.h"

VLExtraVoices::VLExtraVoices (VLEngineHost& processor, VLMPESampler& sampler, VLEngineInstrument& instrument,
                              juce::CriticalSection& lockToUse, int numPlayers)
    : ccVoiceLock (lockToUse)
{
    for (size_t i = 0; i < controllerVoices.size(); ++i)
        controllerVoices[i] = std::make_unique<VLMPESamplerVoice> (processor, sampler, instrument, (int) i + 1);

    continuousVoice = std::make_unique<VLContinuousSoundsMPESamplerVoice> (processor, sampler, instrument);
    reservePlayers (numPlayers);
}

void VLExtraVoices::setSampleRate (double sampleRate)
{
    const juce::ScopedLock sl (ccVoiceLock);
    forEachVoice ([sampleRate] (VLMPESamplerVoice& voice) { voice.setCurrentSampleRate (sampleRate); });
}

void VLExtraVoices::prepare()
{
    forEachVoice ([] (VLMPESamplerVoice& voice) { voice.prepare(); });
}

void VLExtraVoices::updateModulationDataShape()
{
    forEachVoice ([] (VLMPESamplerVoice& voice) { voice.updateModulationDataShape(); });
}

void VLExtraVoices::reservePlayers (int numPlayers)
{
    const juce::ScopedLock sl (ccVoiceLock);
    forEachVoice ([numPlayers] (VLMPESamplerVoice& voice) { voice.reservePlayers (numPlayers); });
}

//==============================================================================
void VLExtraVoices::triggerController (int channel, int controller, int value)
{
    const juce::ScopedLock sl (ccVoiceLock);
    auto* chosen = controllerVoices.front().get();

    for (auto& voice : controllerVoices)
    {
        if (! voice->isActive())
        {
            chosen = voice.get();
            break;
        }
    }

    chosen->triggerSounds (VLMPESamplerVoice::ccTrigger, channel, -1, -1.0f, controller, value, 0.0, 0.0f);
}

void VLExtraVoices::attachContinuousSounds()
{
    const juce::ScopedLock sl (ccVoiceLock);
    continuousVoice->attachContinuousSounds();
}

void VLExtraVoices::render (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                            const VLMPESamplerVoice::SharedModulationData& data)
{
    const juce::ScopedLock sl (ccVoiceLock);

    forEachVoice ([&] (VLMPESamplerVoice& voice)
    {
        if (voice.isActive())
            voice.renderPlayers (output, buses, startSample, numSamples, data);
    });
}

void VLExtraVoices::turnOff()
{
    const juce::ScopedLock sl (ccVoiceLock);

    for (auto& voice : controllerVoices)
        voice->turnOff (false);

    continuousVoice->noteStopped (false);
}

int VLExtraVoices::getNumActiveControllerVoices() const
{
    const juce::ScopedLock sl (ccVoiceLock);
    int count = 0;

    for (const auto& voice : controllerVoices)
        if (voice->isActive())
            ++count;

    return count;
}

bool VLExtraVoices::isContinuousVoiceActive() const
{
    const juce::ScopedLock sl (ccVoiceLock);
    return continuousVoice->isActive();
}
