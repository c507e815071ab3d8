#pragma once

#include "ui/shell/widgets/VLLabel.h"
#include "ui/shell/widgets/VLSlider.h"

#include <functional>

/** A compact value box: a vertical bar slider whose value is shown and typed as text, with
    a bold caption either above it (stacked) or beside it (row). Double-clicking the caption
    or the bar can reset the value. Message thread only. */
class VLNumericInput : public juce::Component,
                       private VLSlider::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void numericInputValueChanged (VLNumericInput*, double value) = 0;
        virtual void numericInputRightClicked (VLNumericInput*, const juce::MouseEvent&) {}
    };

    enum Layout { stacked = 0, row = 1 };

    VLNumericInput();
    ~VLNumericInput() override;

    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    /** The caption row's height and the caption's bold font height; no new layout is made.
        The caption refits its font at its next height change. */
    void setFontHeight (int height);
    /** A caption font height that survives every layout. */
    void setCaptionFontHeight (float height);
    void setCaptionText (const juce::String& text);
    void setCaptionColour (juce::Colour colour);
    void setBackgroundColour (juce::Colour colour);
    void setRowLayout();

    /** Double-clicking the caption, or Alt-clicking / double-clicking the bar, sets this value. */
    void setDoubleClickReturnValue (double value);

    void setValue (double value, juce::NotificationType notification);
    void setNormalisableRange (juce::NormalisableRange<double> range);
    void setValueFromTextFunction (std::function<double (const juce::String&)> function);
    void setTextFromValueFunction (std::function<juce::String (double)> function);
    void setTextValueSuffix (const juce::String& suffix);
    /** Dragging gives whole numbers; the value shows two decimals. */
    void setWholeNumberSnapping();

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VLSlider slider;
    VLLabel caption;

    int getCaptionHeight() const noexcept           { return captionHeight; }
    int getLayout() const noexcept                  { return layout; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderRightClicked (VLSlider*, const juce::MouseEvent&) override;

    static constexpr int barHeight = 17;

    juce::ListenerList<Listener> listeners;
    int captionHeight = 17;
    bool resetOnDoubleClick = false;
    double resetValue = 0.0;
    juce::Colour backgroundColour { 0x8c000000 };
    int layout = stacked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLNumericInput)
};
