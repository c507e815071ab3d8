#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A two-dimensional control: a round marker the user presses or drags inside a
    rectangle. Its values run from 0 to 1, x from left to right and y from bottom to top;
    the marker never leaves the pad. Listeners hear every change of the values. */
class VLXYPad : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** After the pad's values have changed. */
        virtual void xyPadValueChanged (VLXYPad* pad, float x, float y) = 0;
    };

    VLXYPad();

    /** Clamps both to 0..1 (a value that is not finite keeps that axis as it is); when
        either differs, stores them, repaints and tells the listeners. */
    void setValues (float newX, float newY);

    float getX() const noexcept     { return x; }
    float getY() const noexcept     { return y; }

    /** Enables or disables the pad when that changes its state; disabled, it ignores the
        mouse and draws its marker at half alpha. */
    void setPadEnabled (bool shouldBeEnabled);

    /** Moves the marker to a point of the pad, pinned to the nearest edge outside it. An
        axis on which the pad is no larger than the marker ignores the point. */
    void setValuesFromMouse (juce::Point<float> position);

    /** Each of these repaints only when the value changes. A diameter that is not finite
        or is negative is ignored. */
    void setMarkerDiameter (float diameter);
    void setBackgroundColour (juce::Colour colour);
    void setOutlineColour (juce::Colour colour);
    void setMarkerFillColour (juce::Colour colour);
    void setMarkerOutlineColour (juce::Colour colour);

    float getMarkerDiameter() const noexcept            { return markerDiameter; }
    juce::Colour getBackgroundColour() const noexcept   { return backgroundColour; }
    juce::Colour getOutlineColour() const noexcept      { return outlineColour; }
    juce::Colour getMarkerFillColour() const noexcept   { return markerFillColour; }
    juce::Colour getMarkerOutlineColour() const noexcept { return markerOutlineColour; }

    /** The marker's box in the pad for the current values. */
    juce::Rectangle<float> getMarkerBounds() const noexcept;

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    static constexpr float defaultMarkerDiameter = 10.0f;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void changeColour (juce::Colour& field, juce::Colour colour);

    juce::ListenerList<Listener> listeners;
    float x = 0.5f, y = 0.5f;
    float markerDiameter = defaultMarkerDiameter;
    juce::Colour outlineColour { 0xffffffff };
    juce::Colour backgroundColour { 0xff808080 };
    juce::Colour markerFillColour { 0x00ffffff };
    juce::Colour markerOutlineColour { 0xffffffff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLXYPad)
};
