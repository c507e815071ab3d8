#pragma once

#include "effects/modulators/VLCurveEnvelope.h"
#include "effects/modulators/VLModulator.h"

/** An "envelope" node of the "modulators" section: a curve envelope that follows the
    voice's note, scaled by "modAmount". Its bindings take values 0..1.

    The node's attributes arrive on the message thread and are kept in atomics; the
    audio side takes them over into its envelope before its next step, so the running
    stage and level are never touched from outside. */
class VLEnvelopeModulator final : public VLModulator
{
public:
    VLEnvelopeModulator (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& nodeToUse);

    void setSampleRate (double newSampleRate) override;
    void noteStarted() override;
    void noteReleased() override;
    void retrigger() override;
    float getNextValue() override;
    float getCurrentValue() override;
    void setValueTree (const juce::ValueTree& newNode) override;
    void skipSamples (int numSamples) override;

    /** Audio side. */
    const VLCurveEnvelope& getEnvelope() const noexcept { return envelope; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void readAttribute (const juce::Identifier& property);
    void takeOverSettings() noexcept;

    VLCurveEnvelope envelope;
    float value = 0.0f;

    // Written by the message thread, taken over by the audio thread.
    std::atomic<float> attack { 0.0f }, attackCurve { -100.0f }, decay { 0.0f }, decayCurve { 100.0f },
                       sustain { 1.0f }, release { 0.5f }, releaseCurve { 100.0f }, amount { 1.0f };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> settingsChanged { true };
};
