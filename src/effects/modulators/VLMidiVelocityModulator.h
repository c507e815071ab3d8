#pragma once

#include "effects/modulators/VLModulator.h"

/** A "midiVelocity" node of the "modulators" section: the voice's note velocity, 0..1,
    after the user's velocity curve, scaled by "modAmount". The global engine has no
    note, so there it stays 0. */
class VLMidiVelocityModulator final : public VLModulator
{
public:
    VLMidiVelocityModulator (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& nodeToUse);

    float getCurrentValue() override;
    void noteStarted() override     { retrigger(); }
    void setValueTree (const juce::ValueTree& newNode) override;
    void readInputs (const VLModulationInputs& inputs) override     { value = inputs.velocity; }

    /** Audio side. */
    void setValue (float newValue) noexcept     { value = newValue; }
    float getValue() const noexcept             { return value; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void readAttribute (const juce::Identifier& property);

    float value = 0.0f;
    std::atomic<float> amount { 1.0f };
};
