/*
 * Draws a bend strip that follows the mouse, springs back to the centre on release and shows bends
 * arriving in the shared state. Mouse moves go through setBendValue into the state's queue;
 * incoming changes raise a flag, and the timer copies the value without queueing it again. The
 * state must outlive the strip.
 */
#include "ui/performance/wheels/VLPitchBendSlider.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>

VLPitchBendSlider::VLPitchBendSlider (VLPitchBendModWheelState& stateToUse, VLMillisecondClock clockToUse)
    : state (stateToUse), clock (std::move (clockToUse))
{
    state.addListener (this);
    startTimer (timerIntervalMs);
}

VLPitchBendSlider::~VLPitchBendSlider()
{
    state.removeListener (this);
    stopTimer();
}

float VLPitchBendSlider::bendForPosition (int y, int h)
{
    // Too short a strip has no travel to bend over.
    if (h <= 6)
        return 0.0f;

    // Inverts the bar position used in paint. With h = 106 the half travel is 50: y = 2 gives 1, y
    // = 52 gives 0 and y = 102 gives -1; positions beyond are clamped.
    const auto halfTravel = (h - 6) / 2;
    return juce::jlimit (-1.0f, 1.0f, (float) (halfTravel - y + 2) / ((float) (h - 6) * 0.5f));
}

void VLPitchBendSlider::setBendValue (float newValue, bool sendToState)
{
    // NaN differs even from itself, so it would pass the equality check below and be stored.
    if (! std::isfinite (newValue))
        return;

    newValue = juce::jlimit (-1.0f, 1.0f, newValue);

    if (newValue == bendValue)
        return;

    bendValue = newValue;
    repaint();

    if (! sendToState)
        return;

    const juce::ScopedLock sl (state.lock);

    if (bendValue != state.getPitchBend())
        state.queuePitchBend (bendValue, clock());
}

void VLPitchBendSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (getHeight() > 6)
        setBendValue (bendForPosition (e.getPosition().getY(), getHeight()), true);
}

void VLPitchBendSlider::mouseUp (const juce::MouseEvent&)
{
    setBendValue (0.0f, true);
}

void VLPitchBendSlider::pitchBendChanged (VLPitchBendModWheelState& changed, int, float)
{
    if (&changed == &state)
        changedFlag.store (true, std::memory_order_relaxed);
}

void VLPitchBendSlider::timerCallback()
{
    if (! changedFlag.exchange (false, std::memory_order_relaxed))
        return;

    const auto heard = state.getPitchBend();

    if (heard == bendValue || ! std::isfinite (heard))
        return;

    // Comparing the clamped value avoids needless repaints: a heard 1.5 becomes 1, which changes
    // nothing if the bar is already at the top.
    if (const auto clamped = juce::jlimit (-1.0f, 1.0f, heard); clamped != bendValue)
    {
        bendValue = clamped;
        repaint();
    }
}

void VLPitchBendSlider::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId));

    g.setColour (findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId));
    g.drawRect (0, 0, w, h, 1);

    g.setColour (findColour (juce::KeyboardComponentBase::upDownButtonArrowColourId).withAlpha ((juce::uint8) 0x66));
    // With h = 106 the bar's top lies at 52 for no bend, 2 for 1 and 102 for -1.
    g.fillRect (2, (int) ((float) ((h - 4) / 2) - (float) (h - 6) * 0.5f * bendValue) + 1, w - 4, 2);
}
