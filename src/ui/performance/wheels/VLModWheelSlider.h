#pragma once

#include "processor/realtime/VLPitchBendModWheelState.h"
#include "ui/performance/wheels/VLMillisecondClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The modulation-wheel strip beside the pitch-bend strip: a vertical bar from 0 at the
    bottom to 1 at the top that stays where it is left. A move queues controller 1 in the
    shared state; controller 1 arriving from MIDI moves the bar at the next tick of its
    33 ms timer. As with the pitch strip, the listener callback only raises a flag. */
class VLModWheelSlider : public juce::Slider,
                         public juce::Timer,
                         public VLPitchBendModWheelState::Listener
{
public:
    explicit VLModWheelSlider (VLPitchBendModWheelState& state, VLMillisecondClock clock = systemMillisecondClock());
    ~VLModWheelSlider() override;

    void paint (juce::Graphics&) override;

    /** Queues the new position unless the state already holds it. */
    void valueChanged() override;

    /** Picks up a position the state heard from MIDI. */
    void timerCallback() override;

    void modWheelChanged (VLPitchBendModWheelState&, int channel, float value) override;
    void pitchBendChanged (VLPitchBendModWheelState&, int, float) override {}

    static constexpr int timerIntervalMs = 33;

private:
    VLPitchBendModWheelState& state;
    const VLMillisecondClock clock;
    std::atomic<bool> changedFlag { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLModWheelSlider)
};
