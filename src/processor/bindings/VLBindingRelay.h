#pragma once

#include "engine/voices/VLMPESampler.h"

class VLInstrument;

/** Brings the engine's events to the instrument's bindings on the message thread:
    every controller message the sampler reports goes to the controller's bindings,
    and the tree writes that notes fired on the audio thread are applied a few
    milliseconds later. */
class VLBindingRelay final : public VLMPESampler::Listener,
                             private juce::Timer
{
public:
    VLBindingRelay (VLInstrument& instrument, VLMPESampler& sampler);
    ~VLBindingRelay() override;

    void samplerControllerChanged (int channel, int controller, int value) override;

    /** Applies the queued note writes; the timer calls it. */
    void applyPendingWrites();

    static constexpr int writeIntervalMs = 20;

private:
    void timerCallback() override     { applyPendingWrites(); }

    VLInstrument& instrument;
    VLMPESampler& sampler;

    JUCE_DECLARE_NON_COPYABLE (VLBindingRelay)
};
