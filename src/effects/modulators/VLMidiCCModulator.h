#pragma once

#include "effects/modulators/VLModulator.h"

/** A "midiCC" node of the "modulators" section: the value of one MIDI controller, 0..1,
    scaled by "modAmount".

    The engine hands it the controller table once per block; "channel" picks a fixed
    MIDI channel, or "voice" (the default) the channel of the engine's note. */
class VLMidiCCModulator final : public VLModulator
{
public:
    VLMidiCCModulator (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& nodeToUse);

    float getCurrentValue() override;
    void noteStarted() override     { retrigger(); }
    void setValueTree (const juce::ValueTree& newNode) override;
    void readInputs (const VLModulationInputs& inputs) override;

    /** Audio side. */
    void setValue (float newValue) noexcept     { value = newValue; }
    float getValue() const noexcept             { return value; }

    int getControllerNumber() const noexcept    { return controllerNumber.load (std::memory_order_relaxed); }

    /** The fixed channel 1..16, or 0 when the engine's channel is used. */
    int getOwnChannel() const noexcept;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void readAttribute (const juce::Identifier& property);

    VLModulatorHost* const sampler;
    float value = 0.0f;

    // Written by the message thread, read by the audio thread.
    std::atomic<int> controllerNumber { 0 };
    std::atomic<float> amount { 1.0f };
    std::atomic<int> ownChannelFlag { 0 };
    std::atomic<int> ownChannel { 1 };
};
