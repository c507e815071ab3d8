/*
 * Owns four controller voices and one continuous voice and passes the engine's calls on to them.
 * Set-up and rendering reach all five through forEachVoice, a controller change goes to a single
 * controller voice, and the continuous voice looks after its own zones once per block.
 */
#include "engine/voices/VLExtraVoices.h"

VLExtraVoices::VLExtraVoices (VLEngineHost& processor, VLMPESampler& sampler, VLEngineInstrument& instrument, int numPlayers)
{
    for (size_t i = 0; i < controllerVoices.size(); ++i)
        controllerVoices[i] = std::make_unique<VLMPESamplerVoice> (processor, sampler, instrument, (int) i + 1);

    continuousVoice = std::make_unique<VLContinuousSoundsMPESamplerVoice> (processor, sampler, instrument);
    reservePlayers (numPlayers);
}

void VLExtraVoices::setSampleRate (double sampleRate)
{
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
    // Each voice reserves the whole number, not a share of it: 64 means 64 for each of the five.
    forEachVoice ([numPlayers] (VLMPESamplerVoice& voice) { voice.reservePlayers (numPlayers); });
}

//==============================================================================
void VLExtraVoices::triggerController (int channel, int controller, int value)
{
    // Stays chosen when all four voices are busy, so the controller change still triggers, on a
    // voice that is already sounding.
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
    continuousVoice->attachContinuousSounds();
}

void VLExtraVoices::render (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                            const VLMPESamplerVoice::SharedModulationData& data)
{
    forEachVoice ([&] (VLMPESamplerVoice& voice)
    {
        if (voice.isActive())
            voice.renderPlayers (output, buses, startSample, numSamples, data);
    });
}

void VLExtraVoices::turnOff()
{
    for (auto& voice : controllerVoices)
        voice->turnOff (false);

    // This empties the list of attached zones, so the next attachContinuousSounds treats zones
    // that are still continuous and enabled as new and starts them again.
    continuousVoice->noteStopped (false);
}

int VLExtraVoices::getNumActiveControllerVoices() const
{
    // Leaves out the continuous voice, which isContinuousVoiceActive reports separately.
    int count = 0;

    for (const auto& voice : controllerVoices)
        if (voice->isActive())
            ++count;

    return count;
}

bool VLExtraVoices::isContinuousVoiceActive() const
{
    return continuousVoice->isActive();
}
