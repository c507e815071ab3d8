/*
 * Turns presses and drags into two values from 0 to 1 and draws a round marker at the place they
 * give. Mouse positions go through setValuesFromMouse into setValues, the one place that stores
 * the pair, repaints and calls the listeners. getMarkerBounds is the inverse of the mouse mapping,
 * so both must keep the same margins and the same upward y.
 */
#include "ui/performance/controls/VLXYPad.h"

#include <cmath>

namespace
{
float clampedOr (float value, float whenNotFinite)
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : whenNotFinite;
}
} // namespace

VLXYPad::VLXYPad() = default;

void VLXYPad::setValues (float newX, float newY)
{
    // The current value is the fallback, so a NaN on one axis leaves that axis alone while the
    // other can still move.
    newX = clampedOr (newX, x);
    newY = clampedOr (newY, y);

    // An unchanged pair ends here, which also stops the recursion when a listener sets the values
    // it was just given.
    if (newX == x && newY == y)
        return;

    x = newX;
    y = newY;
    repaint();
    // The pair is stored before the call, so a listener that uses getX or getY sees the new
    // values.
    listeners.call ([this] (Listener& l) { l.xyPadValueChanged (this, x, y); });
}

void VLXYPad::setPadEnabled (bool shouldBeEnabled)
{
    if (isEnabled() == shouldBeEnabled)
        return;

    setEnabled (shouldBeEnabled);
    repaint();
}

void VLXYPad::setValuesFromMouse (juce::Point<float> position)
{
    // Only the mouse is shut out: setValues still moves a disabled pad.
    if (! isEnabled())
        return;

    // The marker's centre travels between c and the far edge less c; a pad no larger than
    // the marker leaves no room on that axis.
    const auto c = markerDiameter * 0.5f;
    const auto width = (float) getWidth(), height = (float) getHeight();
    auto newX = x, newY = y;

    // With a width of 110 and c of 5 the centre has 100 pixels to travel, so a press at 30 gives
    // (30 - 5) / 100 = 0.25.
    if (width - 2.0f * c > 0.0f)
        newX = (juce::jlimit (c, width - c, position.x) - c) / (width - 2.0f * c);

    // Measured up from the lower end of the travel: with a height of 110, a press at 30 gives (105
    // - 30) / 100 = 0.75.
    if (height - 2.0f * c > 0.0f)
        newY = (height - c - juce::jlimit (c, height - c, position.y)) / (height - 2.0f * c);

    setValues (newX, newY);
}

void VLXYPad::setMarkerDiameter (float diameter)
{
    if (! std::isfinite (diameter) || diameter < 0.0f || diameter == markerDiameter)
        return;

    markerDiameter = diameter;
    repaint();
}

void VLXYPad::changeColour (juce::Colour& field, juce::Colour colour)
{
    if (field == colour)
        return;

    field = colour;
    repaint();
}

void VLXYPad::setBackgroundColour (juce::Colour colour)      { changeColour (backgroundColour, colour); }
void VLXYPad::setOutlineColour (juce::Colour colour)         { changeColour (outlineColour, colour); }
void VLXYPad::setMarkerFillColour (juce::Colour colour)      { changeColour (markerFillColour, colour); }
void VLXYPad::setMarkerOutlineColour (juce::Colour colour)   { changeColour (markerOutlineColour, colour); }

juce::Rectangle<float> VLXYPad::getMarkerBounds() const noexcept
{
    const auto d = markerDiameter, c = d * 0.5f;
    // At width 110, diameter 10 and x 0.25 the centre is 100 * 0.25 + 5 = 30, the press that gave
    // that value.
    const auto centreX = ((float) getWidth() - d) * x + c;
    const auto centreY = ((float) getHeight() - c) - ((float) getHeight() - d) * y;
    return { centreX - c, centreY - c, d, d };
}

void VLXYPad::mouseDown (const juce::MouseEvent& event)
{
    setValuesFromMouse (event.position);
}

void VLXYPad::mouseDrag (const juce::MouseEvent& event)
{
    setValuesFromMouse (event.position);
}

void VLXYPad::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (backgroundColour);
    g.fillRect (bounds);
    g.setColour (outlineColour);
    g.drawRect (bounds, 1.0f);

    const auto alpha = isEnabled() ? 1.0f : 0.5f;
    const auto marker = getMarkerBounds();
    // withAlpha replaces the alpha the colour carries instead of multiplying it.
    g.setColour (markerOutlineColour.withAlpha (alpha));
    g.drawEllipse (marker, 1.0f);
    // The fill covers the outline's inner half.
    g.setColour (markerFillColour.withAlpha (alpha));
    g.fillEllipse (marker);
}

void VLXYPad::resized()
{
}
