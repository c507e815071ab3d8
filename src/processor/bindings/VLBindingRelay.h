#pragma once

#include <juce_events/juce_events.h>

class VLInstrument;

/** Applies the tree writes that notes fired on the audio thread, on the message thread
    a few milliseconds later. (Controller messages reach their bindings through the
    processor, which also runs MIDI learn on them.) */
class VLBindingRelay final : private juce::Timer
{
public:
    explicit VLBindingRelay (VLInstrument& instrument);
    ~VLBindingRelay() override;

    /** Applies the queued note writes; the timer calls it. */
    void applyPendingWrites();

    static constexpr int writeIntervalMs = 20;

private:
    void timerCallback() override     { applyPendingWrites(); }

    VLInstrument& instrument;

    JUCE_DECLARE_NON_COPYABLE (VLBindingRelay)
};
