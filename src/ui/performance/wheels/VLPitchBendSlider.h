#pragma once

#include "processor/realtime/VLPitchBendModWheelState.h"
#include "ui/performance/wheels/VLMillisecondClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The pitch-bend strip left of the on-screen keyboard: a view of the processor's pitch
    wheel that bends up towards its top and down towards its bottom while dragged and
    springs back to the centre when released. A drag queues pitch-wheel messages in the
    shared state; a pitch wheel arriving from MIDI moves the strip at the next tick of
    its 50 ms timer. The state may tell it about changes on the audio thread, so the
    listener callback only raises a flag. */
class VLPitchBendSlider : public juce::Component,
                          public VLPitchBendModWheelState::Listener,
                          public juce::Timer
{
public:
    explicit VLPitchBendSlider (VLPitchBendModWheelState& state, VLMillisecondClock clock = systemMillisecondClock());
    ~VLPitchBendSlider() override;

    /** Shows a new bend (clamped to -1..1) and, when sending, queues it in the state
        unless the state already holds it. Non-finite values are ignored. */
    void setBendValue (float newValue, bool sendToState);
    float getBendValue() const noexcept         { return bendValue; }

    /** The bend a drag to y gives on a strip of height h: +1 at the top, -1 at the bottom. */
    static float bendForPosition (int y, int h);

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    void pitchBendChanged (VLPitchBendModWheelState&, int channel, float value) override;
    void modWheelChanged (VLPitchBendModWheelState&, int, float) override {}

    /** Picks up a bend the state heard from MIDI. */
    void timerCallback() override;

    static constexpr int timerIntervalMs = 50;

private:
    VLPitchBendModWheelState& state;
    const VLMillisecondClock clock;
    float bendValue = 0.0f;
    std::atomic<bool> changedFlag { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPitchBendSlider)
};
