#pragma once

#include "engine/voices/VLContinuousSoundsMPESamplerVoice.h"
#include "engine/voices/VLMPESamplerVoice.h"

#include <array>
#include <memory>

/** The engine's voices that JUCE does not allocate: four for zones triggered by MIDI
    controllers and the one that keeps continuous zones playing.

    Audio-thread calls, and the others that start, stop or render these voices, come
    with the engine's voices lock held, as the engine's own voices' do: that lock keeps
    them to one thread at a time, so they take no lock of their own (the audio thread
    would take it twice more in every block). Set-up calls run where the engine's own do. */
class VLExtraVoices
{
public:
    static constexpr int numControllerVoices = 4;

    VLExtraVoices (VLEngineHost& processor, VLMPESampler& sampler, VLEngineInstrument& instrument, int numPlayers);

    //==============================================================================
    // Set-up

    void setSampleRate (double sampleRate);
    void prepare();
    void updateModulationDataShape();
    void reservePlayers (int numPlayers);

    //==============================================================================
    // Audio thread, under the engine's voices lock

    /** A changed controller value: the first idle controller voice (else the first)
        triggers the zones that answer it. */
    void triggerController (int channel, int controller, int value);

    /** Starts continuous zones that became playable; once per block. */
    void attachContinuousSounds();

    /** Whether attachContinuousSounds has anything to do; see the continuous voice's.
        Any thread, without the voices lock. */
    bool mayHaveContinuousWork (const VLZoneIndex* currentIndex) const noexcept
    {
        return continuousVoice->mayHaveContinuousWork (currentIndex);
    }

    /** Lets every busy controller voice and then the continuous voice render. */
    void render (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                 const VLMPESamplerVoice::SharedModulationData& data);

    /** Stops controller voices and continuous zones at once, whatever a tail-off would allow. */
    void turnOff();

    int getNumActiveControllerVoices() const;
    bool isContinuousVoiceActive() const;

    VLMPESamplerVoice& getControllerVoice (int index) const noexcept    { return *controllerVoices[(size_t) index]; }
    VLContinuousSoundsMPESamplerVoice& getContinuousVoice() const noexcept { return *continuousVoice; }

private:
    template <typename Function>
    void forEachVoice (Function&& function)
    {
        for (auto& voice : controllerVoices)
            function (*voice);

        function (static_cast<VLMPESamplerVoice&> (*continuousVoice));
    }

    std::array<std::unique_ptr<VLMPESamplerVoice>, numControllerVoices> controllerVoices;
    std::unique_ptr<VLContinuousSoundsMPESamplerVoice> continuousVoice;

    JUCE_DECLARE_NON_COPYABLE (VLExtraVoices)
};
