#pragma once

#include "effects/modulators/VLModulator.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The common body of the "mpeTimbre" and "mpePressure" modulators: the note's MPE value,
    0..1, followed through a rising and a falling linear smoother ("risingSmoothingTime"
    and "fallingSmoothingTime", milliseconds) and scaled by "modAmount".

    The engine feeds it only while MPE is enabled. Times, amount and sample rate arrive
    on the message thread; the audio side takes them over before its next step. */
class VLMPEExpressionModulator : public VLModulator
{
public:
    void setSampleRate (double newSampleRate) override;
    float getNextValue() override;
    float getCurrentValue() override;
    void skipSamples (int numSamples) override;
    void noteStarted() override     { retrigger(); }
    void setValueTree (const juce::ValueTree& newNode) override;

    /** Audio side: the new input, 0..1. The first input after construction (or after a
        retrigger that asks for it) is taken at once; later ones are smoothed towards. */
    void setInput (float newInput) noexcept;

    float getInput() const noexcept     { return input; }
    float getOutput() const noexcept    { return output; }

    /** Steps of each smoother at the current rate and times (audio side, after a step). */
    int getRisingSteps() const noexcept     { return risingSteps; }
    int getFallingSteps() const noexcept    { return fallingSteps; }

protected:
    VLMPEExpressionModulator (const juce::Identifier& kind, VLTagResolver* instrument, const juce::ValueTree& nodeToUse);

    /** The next input is taken at once instead of smoothed towards. */
    void jumpToNextInput() noexcept     { initialised = false; }

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    enum PendingChange
    {
        risingChanged = 1,
        fallingChanged = 2
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void readAttribute (const juce::Identifier& property);
    void takeOverSettings() noexcept;
    int stepsFor (float seconds) const noexcept;

    bool initialised = false;
    float input = 0.0f, output = 0.0f;
    Smoother rising, falling;
    int risingSteps = 0, fallingSteps = 0;
    float sampleRate = 44100.0f;

    // Written by the message thread, taken over by the audio thread.
    std::atomic<float> risingTime { 0.0f }, fallingTime { 0.0f }, amount { 1.0f };
    std::atomic<float> pendingSampleRate { 44100.0f };
    std::atomic<int> pendingChanges { risingChanged | fallingChanged };
};

/** "mpeTimbre": a new note starts at its own timbre, without gliding from the last one. */
class VLMPETimbreModulator final : public VLMPEExpressionModulator
{
public:
    VLMPETimbreModulator (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& nodeToUse);

    void retrigger() override   { jumpToNextInput(); }
    void readInputs (const VLModulationInputs& inputs) override;
};

/** "mpePressure": a new note glides from the last pressure. */
class VLMPEPressureModulator final : public VLMPEExpressionModulator
{
public:
    VLMPEPressureModulator (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& nodeToUse);

    void readInputs (const VLModulationInputs& inputs) override;
};
