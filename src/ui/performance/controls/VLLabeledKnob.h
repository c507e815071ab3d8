#pragma once

#include "ui/performance/elements/VLUIElement.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/shell/widgets/VLSlider.h"

#include <optional>

/** A preset panel's knob or slider with a caption. It shows its node's "value" as a plain
    number, a whole number, a musical note length or one of the node's named states, writes
    every change the player makes back into the node without an undo step (the instrument
    applies the knob's bindings from there), and follows later changes of the node's value,
    range, value type, enabled and visible attributes, from any thread.

    A range that would be empty or inverted is never given to the slider: the knob keeps
    its last usable one (0..1 at first), ignores drags and writes nothing until the node
    gives a usable range again. */
class VLLabeledKnob : public VLUIElement,
                      public VLSlider::Listener
{
public:
    enum ValueType
    {
        floatValue = 0,
        integerValue = 1,
        musicalTime = 2,
        multiState = 3
    };

    explicit VLLabeledKnob (const bool* showBoundingBoxes);
    ~VLLabeledKnob() override;

    /** Sets the slider's range, step, snapping, Shift rule and texts for the value type. */
    void configure (int valueType, double minValue, double maxValue, int snapMode, const juce::Array<double>& stopPoints);
    /** For a multi_state knob: one whole step per state. */
    void setupMultiState();
    void setStateNames (const juce::StringArray& names);

    void setStopPoints (const juce::Array<double>& points);
    void setSnapMode (int mode);
    void setStyle (int styleIndex);
    /** 0..1000 frames; other counts are ignored. */
    void setCustomSkinNumFrames (int frames);
    void setCustomSkinOrientation (bool horizontal);
    /** An existing regular file read as a PNG or JPEG strip; anything else gives no strip. */
    void loadCustomSkinImage (const juce::File& file);
    /** Pixels of drag for the whole range; 0 or less keeps the current distance. */
    void setMouseDragSensitivity (int pixels);
    /** A double-click, or a click with exactly Ctrl and Alt held, returns to this value. */
    void setDefaultValue (double value);
    /** The slider's value with an asynchronous notification, so it is written into the node
        once the message loop runs. */
    void setValue (double newValue);
    /** Where the value bubble shows while the knob is dragged. */
    void setPopupParent (juce::Component* parent);
    void setTextSize (float size);
    void setTextColour (juce::Colour colour);
    void setTrackForegroundColour (juce::Colour colour);
    void setTrackBackgroundColour (juce::Colour colour);
    void setParameterName (const juce::String& name);
    void setLabelText (const juce::String& text);
    void setTooltip (const juce::String& text);
    void setShowLabel (bool shouldShow);
    void setKnobEnabled (bool shouldBeEnabled);
    void setVisible (bool shouldBeVisible) override;

    /** Follows the node (the builder reads its attributes). */
    void setState (juce::ValueTree newNode) override;
    /** Sets the slider to the stored value with a notification, which writes it back. */
    void refreshValue() override;

    VLSlider& getSlider() noexcept                          { return slider; }
    VLLabel& getCaption() noexcept                          { return caption; }
    int getValueType() const noexcept                       { return valueType; }
    int getSnapMode() const noexcept                        { return snapMode; }
    int getStyle() const noexcept                           { return style; }
    double getMinValue() const noexcept                     { return minValue; }
    double getMaxValue() const noexcept                     { return maxValue; }
    float getTextSize() const noexcept                      { return textSize; }
    int getMouseDragSensitivity() const noexcept            { return mouseDragSensitivity; }
    const juce::String& getParameterName() const noexcept  { return parameterName; }
    const juce::StringArray& getStateNames() const noexcept { return stateNames; }
    bool isShowingLabel() const noexcept                    { return showLabel; }
    /** Whether the slider holds the range the node asks for (see the class note). */
    bool hasUsableRange() const noexcept                    { return rangeUsable; }

    /** The slider's value; two-value sliders keep it beside their two thumbs. */
    double getSliderValue() const;

    static constexpr int elementKind = 1;
    static constexpr juce::uint32 defaultCaptionColour = 0xff555555;
    static constexpr juce::uint32 defaultTrackForeground = 0xff808080;
    static constexpr juce::uint32 defaultTrackBackground = 0xffcccccc;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void sliderRightClicked (VLSlider*, const juce::MouseEvent&) override {}

    void applyRange (double start, double end, double step);
    /** The value of the slider's range nearest to v: whole steps from the start, or a stop point. */
    double legalValue (double start, double end, double v) const;
    void setTextFunctions (int type);
    void setSliderValue (double newValue, juce::NotificationType notification);
    bool isTwoValueStyle() const;
    void keepThumbsAtRangeEnds();

    VLSlider slider;
    VLLabel caption;
    int snapMode = VLSlider::snapNone;
    juce::Array<double> stopPoints;
    juce::StringArray stateNames;
    juce::String parameterName;
    float textSize = 12.0f;
    double value = 0.0;
    bool enabled = true, visible = true;
    int style = 6;
    bool showLabel = true;
    int mouseDragSensitivity = 250;
    int valueType = floatValue;
    double minValue = 0.0, maxValue = 1.0;
    double rangeStep = 0.01;
    bool rangeUsable = true, rangeProblemLogged = false;

    // Written by the tree callbacks under the base's lock, applied on the message thread.
    struct Pending
    {
        std::optional<double> value, minValue, maxValue;
        std::optional<int> valueType;
        std::optional<bool> enabled, visible;
    } pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLabeledKnob)
};
