/*
 * Keeps a vertical slider and the shared wheel state in step in both directions. A move by the
 * user goes through valueChanged into the state's queue, while a change in the state raises a flag
 * that the timer turns into a new slider value. That value triggers valueChanged again, which
 * finds it equal to the state's and queues nothing, so the two do not echo each other. The state
 * must outlive the slider.
 */
#include "ui/performance/wheels/VLModWheelSlider.h"

#include <juce_audio_utils/juce_audio_utils.h>

VLModWheelSlider::VLModWheelSlider (VLPitchBendModWheelState& stateToUse, VLMillisecondClock clockToUse)
    : state (stateToUse), clock (std::move (clockToUse))
{
    setValue (0.0, juce::sendNotificationAsync);
    setRange (0.0, 1.0, 0.0);
    setSliderStyle (juce::Slider::LinearBarVertical);
    setPopupDisplayEnabled (false, false, this, 2000);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 10, 10);
    setColour (juce::Slider::trackColourId,
               findColour (juce::KeyboardComponentBase::upDownButtonArrowColourId).withAlpha ((juce::uint8) 0x66));
    setColour (juce::Slider::textBoxOutlineColourId, findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId));

    state.addListener (this);
    startTimer (timerIntervalMs);
}

VLModWheelSlider::~VLModWheelSlider()
{
    state.removeListener (this);
    stopTimer();
}

void VLModWheelSlider::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId));
    juce::Slider::paint (g);
}

void VLModWheelSlider::valueChanged()
{
    // The lock is held over both the comparison and the queueing, so they act as one step.
    const juce::ScopedLock sl (state.lock);
    const auto position = (float) getValue();

    if (position >= 0.0f && position <= 1.0f && position != state.getModWheel())
        state.queueModWheel (position, clock());
}

void VLModWheelSlider::modWheelChanged (VLPitchBendModWheelState& changed, int, float)
{
    if (&changed == &state)
        changedFlag.store (true, std::memory_order_relaxed);
}

void VLModWheelSlider::timerCallback()
{
    // The flag is cleared before the value is read, so a change arriving in between raises it
    // again for the next tick.
    if (! changedFlag.exchange (false, std::memory_order_relaxed))
        return;

    if (const auto heard = state.getModWheel(); (double) heard != getValue())
        setValue ((double) heard, juce::sendNotificationAsync);
}
