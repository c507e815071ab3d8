#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The slider of every control: a juce::Slider that snaps the values the user drags to
    whole numbers, tenths, hundredths, thousandths or a list of stop points (Shift
    suspends snapping), tells its listeners about right-button clicks (the hook for
    MIDI-learn menus), can draw itself as a frame of an image strip, and carries the scale
    the look and feel draws rotary knobs at. Message thread only. */
class VLSlider : public juce::Slider
{
public:
    enum SnapMode
    {
        snapNone = 0,
        snapWholeNumbers = 1,
        snapTenths = 2,
        snapHundredths = 3,
        snapThousandths = 4,
        snapStopPoints = 5
    };

    /** Hears the JUCE slider callbacks and right-button clicks. */
    class Listener : public juce::Slider::Listener
    {
    public:
        /** A right-button press and release on the slider, with the release event. */
        virtual void sliderRightClicked (VLSlider*, const juce::MouseEvent&) {}
    };

    VLSlider() = default;

    /** Adds the listener to juce::Slider's list and to this slider's own. */
    void addListener (Listener*);
    void removeListener (Listener*);
    using juce::Slider::addListener;
    using juce::Slider::removeListener;

    void setStopPoints (const juce::Array<float>& points)   { stopPoints = points; }
    const juce::Array<float>& getStopPoints() const noexcept { return stopPoints; }

    /** The value snapping gives v in the slider's snap mode, ignoring Shift. */
    double applySnapMode (double v) const;

    double snapValue (double attemptedValue, DragMode) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The part of the image strip paint draws for the current value; empty when the strip
        is not used (the slider then draws normally) or its frames are less than a pixel. */
    juce::Rectangle<int> getStripSourceArea();

    /** Whether paint draws from the image strip. */
    bool drawsImageStrip() const;

    int snapMode = snapNone;
    bool defeatSnapWithShift = true;
    float drawScale = 1.0f;
    bool useImageStrip = false;
    juce::Image stripImage;
    int stripFrames = 0;
    bool stripHorizontal = false;

private:
    juce::ListenerList<Listener> listeners;
    juce::Array<float> stopPoints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSlider)
};
