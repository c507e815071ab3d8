/*
 * Ties a slider and its caption to a knob's node in both directions. Node changes are first parsed
 * into pending, then applied to the slider together and without notification; slider changes
 * arrive in sliderValueChanged, which writes the node's value. configure picks range, snapping and
 * texts by value type and sets the range through applyRange, whose snapping function calls
 * legalValue. The field value holds the wanted number, which the slider may show clamped or
 * snapped, so it is set again after each range change that comes from the node.
 */
#include "ui/performance/controls/VLLabeledKnob.h"

#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/tables/VLTempoDivisions.h"
#include "ui/performance/controls/VLKnobSettings.h"
#include "ui/performance/elements/VLPresetImages.h"

#include <cmath>

namespace
{
constexpr int popupHoverTimeoutMs = 2000;

bool isRotaryStyle (int style)          { return style >= 4 && style <= 7; }
// Only the plain vertical slider and the vertical bar. The vertical two-value, three-value and
// skin styles take the last layout branch in resized.
bool isLinearVerticalStyle (int style)  { return style == 1 || style == 3; }

// The casts drop the fraction, and a size below zero becomes 0: a width of 15 less margins of 20
// gives 0 instead of -5.
juce::Rectangle<int> truncated (double x, double y, double w, double h)
{
    return { (int) x, (int) y, juce::jmax (0, (int) w), juce::jmax (0, (int) h) };
}

/** Whole steps counted from the range start. Each step is an exact decimal (0.01, not the
    nearest float to it), so a drag reaches the maximum and lands on the decimals exactly. */
double snapToSteps (double start, double end, double step, double v)
{
    // Works for steps that divide 1 evenly, such as the 1, 0.01 and 0.001 used here; 0.03 would
    // round to 33 steps per unit. With start 0, step 0.01 and v 0.374 there are 100 steps per
    // unit, floor (37.4 + 0.5) is 37, and 37 / 100 gives 0.37.
    const auto stepsPerUnit = std::round (1.0 / step);
    const auto steps = std::floor ((v - start) * stepsPerUnit + 0.5);
    const auto startSteps = std::round (start * stepsPerUnit);
    // A start between grid lines keeps its offset: from 0.005 in steps of 0.01, a v of 0.204 is 20
    // steps away and becomes 0.205. The tolerance absorbs rounding errors in the multiplication.
    const auto startOnGrid = std::abs (start * stepsPerUnit - startSteps) < 1.0e-6;
    const auto snapped = startOnGrid ? (startSteps + steps) / stepsPerUnit : start + steps / stepsPerUnit;

    // The end is legal even when it is no whole number of steps away: on 0..0.997 the top value
    // rounds to 1.0 and is cut back to 0.997.
    return snapped <= start ? start : (snapped >= end ? end : snapped);
}
} // namespace

VLLabeledKnob::VLLabeledKnob (const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag)
{
    kind = elementKind;
    scaleFactor = 1.0f;

    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setPopupDisplayEnabled (true, false, this, popupHoverTimeoutMs);
    // JUCE's slider starts at 0..10; a knob's first usable range is 0..1.
    applyRange (0.0, 1.0, VLKnobSettings::floatStep);
    slider.setNumDecimalPlacesToDisplay (2);
    addAndMakeVisible (slider);

    caption.setColour (juce::Label::textColourId, juce::Colour (defaultCaptionColour));
    caption.setFixedFontHeight (textSize);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);

    // Registered last, so the set-up above reports nothing to this object.
    slider.addListener (this);
}

VLLabeledKnob::~VLLabeledKnob()
{
    slider.removeListener (this);
}

//==============================================================================
void VLLabeledKnob::configure (int newValueType, double newMinValue, double newMaxValue, int newSnapMode,
                               const juce::Array<double>& points)
{
    // Stored even when applyRange refuses the range, so that bounds arriving one at a time still
    // combine: a minimum of 5 with a maximum of 1 is refused, and a later maximum of 10 gives
    // 5..10.
    valueType = newValueType;
    minValue = newMinValue;
    maxValue = newMaxValue;
    snapMode = newSnapMode;

    switch (valueType)
    {
        case integerValue:
            applyRange (minValue, maxValue, 1.0);
            slider.snapMode = VLSlider::snapWholeNumbers;
            slider.setNumDecimalPlacesToDisplay (0);
            slider.defeatSnapWithShift = false;
            setTextFunctions (integerValue);
            break;

        case musicalTime:
            // The value is an index into the division names, so minValue and maxValue are stored
            // but do not shape this range.
            applyRange (0.0, (double) (getTempoDivisionNames().size() - 1), 1.0);
            slider.snapMode = VLSlider::snapWholeNumbers;
            slider.defeatSnapWithShift = true;
            setTextFunctions (musicalTime);
            break;

        case multiState:
            setupMultiState();
            break;

        default:
        {
            const auto fine = snapMode == VLSlider::snapThousandths;
            // Every snap mode but thousandths gets the 0.01 grid, tenths and whole numbers
            // included; the mode itself is handed to the slider below.
            applyRange (minValue, maxValue, fine ? VLKnobSettings::fineFloatStep : VLKnobSettings::floatStep);
            slider.snapMode = snapMode;
            // After the range, which recomputes them.
            slider.setNumDecimalPlacesToDisplay (fine ? 3 : 2);
            setStopPoints (points);
            slider.defeatSnapWithShift = true;
            setTextFunctions (floatValue);
            break;
        }
    }
}

void VLLabeledKnob::setupMultiState()
{
    // Names may be set before the type is known. They are then only stored, and configure comes
    // back here once the type is multi_state.
    if (valueType != multiState)
        return;

    // No names (0..-1) or a single name (0..0) make no usable range, so applyRange refuses them
    // and the knob ignores drags.
    applyRange (0.0, (double) (stateNames.size() - 1), 1.0);
    slider.snapMode = VLSlider::snapWholeNumbers;
    slider.defeatSnapWithShift = false;
    setTextFunctions (multiState);
}

void VLLabeledKnob::setStateNames (const juce::StringArray& names)
{
    stateNames = names;
    // Needed on every change of names, because the slider's text functions hold their own copy of
    // the list.
    setupMultiState();
}

void VLLabeledKnob::applyRange (double start, double end, double step)
{
    if (! (std::isfinite (start) && std::isfinite (end) && end > start))
    {
        rangeUsable = false;

        // The flag is never reset, so a knob logs only the first range it refuses.
        if (! rangeProblemLogged)
        {
            rangeProblemLogged = true;
            VLLogger::getInstance()->logInfo ("Knob \"" + slider.getName() + "\": the range " + juce::String (start) + " .. "
                                              + juce::String (end) + " is empty or inverted; the knob keeps its last range");
        }

        return;
    }

    rangeUsable = true;
    // Position maps linearly to value, and legalValue decides where a value lands. Capturing this
    // is sound because the slider that keeps the function is a member and does not outlive the
    // knob.
    juce::NormalisableRange<double> range (
        start, end,
        [] (double rangeStart, double rangeEnd, double proportion) { return rangeStart + proportion * (rangeEnd - rangeStart); },
        [] (double rangeStart, double rangeEnd, double v) { return (v - rangeStart) / (rangeEnd - rangeStart); },
        [this] (double rangeStart, double rangeEnd, double v) { return legalValue (rangeStart, rangeEnd, v); });
    // This constructor takes no interval, so it is set separately. Snapping goes through the
    // function above; the slider still reads the interval, for instance to work out its decimal
    // places.
    range.interval = step;
    // Set before the slider takes the range: the slider snaps its current value at that moment,
    // and legalValue reads this step.
    rangeStep = step;
    slider.setNormalisableRange (range);
    keepThumbsAtRangeEnds();
}

double VLLabeledKnob::legalValue (double start, double end, double v) const
{
    // A dragged stop point is legal as given, whatever the step.
    if (valueType == floatValue && slider.snapMode == VLSlider::snapStopPoints)
        for (const auto point : stopPoints)
            if ((float) point == (float) v)
                return juce::jlimit (start, end, point);

    return snapToSteps (start, end, rangeStep, v);
}

void VLLabeledKnob::setTextFunctions (int type)
{
    if (type == musicalTime)
    {
        // An index outside the list gives an empty text, and a typed text that is not in the list
        // selects the first entry, since indexOf returns -1 and jmax lifts it to 0.
        slider.textFromValueFunction = [] (double v) { return getTempoDivisionNames()[juce::roundToInt (v)]; };
        slider.valueFromTextFunction = [] (const juce::String& text) { return (double) juce::jmax (0, getTempoDivisionNames().indexOf (text)); };
    }
    else if (type == multiState)
    {
        slider.textFromValueFunction = [names = stateNames] (double v) { return names[juce::roundToInt (v)]; };
        slider.valueFromTextFunction = [names = stateNames] (const juce::String& text) { return (double) juce::jmax (0, names.indexOf (text)); };
    }
    else
    {
        // Without functions the slider formats and parses plain numbers itself, using the decimal
        // places set in configure.
        slider.textFromValueFunction = nullptr;
        slider.valueFromTextFunction = nullptr;
    }
}

//==============================================================================
void VLLabeledKnob::setStopPoints (const juce::Array<double>& points)
{
    // applyPendingProperties passes this same member back in through configure; assigning the
    // array to itself leaves it unchanged.
    stopPoints = points;
    juce::Array<float> asFloats;

    for (const auto point : points)
        asFloats.add ((float) point);

    slider.setStopPoints (asFloats);
}

// Changes the snapping alone. The step of the range depends on the snap mode too, but is chosen
// only in configure, so a switch to thousandths needs a configure call to get the 0.001 grid.
void VLLabeledKnob::setSnapMode (int mode)
{
    snapMode = mode;
    slider.snapMode = mode;
}

void VLLabeledKnob::setStyle (int styleIndex)
{
    style = juce::isPositiveAndBelow (styleIndex, VLKnobSettings::numStyles) ? styleIndex : VLKnobSettings::defaultStyle;
    const auto skin = style >= VLKnobSettings::firstSkinStyle;

    // Styles 0..12 equal JUCE's own enum values, hence the cast. The skin styles have no JUCE
    // counterpart and borrow a linear style for the direction of the drag: 13 horizontal, 14
    // vertical.
    if (skin)
        slider.setSliderStyle (style == VLKnobSettings::firstSkinStyle ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    else
        slider.setSliderStyle ((juce::Slider::SliderStyle) style);

    // A skin is dragged from where it is; a click does not jump to the pointer.
    slider.setSliderSnapsToMousePosition (! skin);

    if (slider.useImageStrip != skin)
    {
        slider.useImageStrip = skin;
        slider.repaint();
    }

    // The range may have been set while the slider had a single thumb, so the outer thumbs are
    // placed when the style changes as well. The layout depends on the style too.
    keepThumbsAtRangeEnds();
    resized();
}

bool VLLabeledKnob::isTwoValueStyle() const
{
    const auto sliderStyle = slider.getSliderStyle();
    return sliderStyle == juce::Slider::TwoValueHorizontal || sliderStyle == juce::Slider::TwoValueVertical;
}

void VLLabeledKnob::keepThumbsAtRangeEnds()
{
    // The value thumb of a three-value slider stays between the other two, which JUCE
    // starts at 0: spread over the range, they leave the whole range to the value.
    const auto sliderStyle = slider.getSliderStyle();

    if (isTwoValueStyle() || sliderStyle == juce::Slider::ThreeValueHorizontal || sliderStyle == juce::Slider::ThreeValueVertical)
        slider.setMinAndMaxValues (slider.getMinimum(), slider.getMaximum(), juce::dontSendNotification);
}

void VLLabeledKnob::setCustomSkinNumFrames (int frames)
{
    if (frames < 0 || frames > VLKnobSettings::maxSkinFrames || frames == slider.stripFrames)
        return;

    slider.stripFrames = frames;
    slider.repaint();
}

void VLLabeledKnob::setCustomSkinOrientation (bool horizontal)
{
    slider.stripHorizontal = horizontal;
    slider.repaint();
}

void VLLabeledKnob::loadCustomSkinImage (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    slider.stripImage = VLPresetImages::load (file);
    slider.repaint();
}

void VLLabeledKnob::setMouseDragSensitivity (int pixels)
{
    // JUCE asserts on a drag distance of 0 or less.
    if (pixels <= 0)
        return;

    mouseDragSensitivity = pixels;
    slider.setMouseDragSensitivity (pixels);
}

void VLLabeledKnob::setDefaultValue (double defaultValue)
{
    slider.setDoubleClickReturnValue (true, defaultValue,
                                      juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
}

void VLLabeledKnob::setValue (double newValue)
{
    value = newValue;
    setSliderValue (newValue, juce::sendNotificationAsync);
}

void VLLabeledKnob::setPopupParent (juce::Component* parent)
{
    slider.setPopupDisplayEnabled (true, false, parent, popupHoverTimeoutMs);
}

void VLLabeledKnob::setTextSize (float size)
{
    if (size == textSize)
        return;

    textSize = size;
    // Rotary styles replace this height with a scaled one in resized.
    caption.setFixedFontHeight (size);
    resized();
}

void VLLabeledKnob::setTextColour (juce::Colour colour)
{
    caption.setColour (juce::Label::textColourId, colour);
}

void VLLabeledKnob::setTrackForegroundColour (juce::Colour colour)
{
    // Rotary and linear styles draw with different colour ids; setting both keeps the colour when
    // the style changes.
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setColour (juce::Slider::trackColourId, colour);
}

void VLLabeledKnob::setTrackBackgroundColour (juce::Colour colour)
{
    slider.setColour (juce::Slider::backgroundColourId, colour);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, colour);
}

void VLLabeledKnob::setParameterName (const juce::String& name)   { parameterName = name; }
void VLLabeledKnob::setLabelText (const juce::String& text)       { caption.setText (text, juce::dontSendNotification); }
void VLLabeledKnob::setTooltip (const juce::String& text)         { slider.setTooltip (text); }

void VLLabeledKnob::setShowLabel (bool shouldShow)
{
    showLabel = shouldShow;
    resized();
}

void VLLabeledKnob::setKnobEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    setEnabled (shouldBeEnabled);
}

void VLLabeledKnob::setVisible (bool shouldBeVisible)
{
    visible = shouldBeVisible;
    VLUIElement::setVisible (shouldBeVisible);
}

//==============================================================================
double VLLabeledKnob::getSliderValue() const
{
    // juce::Slider::getValue asserts on two-value styles; the value object holds the same.
    return (double) const_cast<VLSlider&> (slider).getValueObject().getValue();
}

void VLLabeledKnob::setSliderValue (double newValue, juce::NotificationType notification)
{
    // JUCE asserts on setValue for two-value styles, so the value object is written directly. That
    // route skips the slider's own snapping, which is why legalValue is called here.
    if (isTwoValueStyle())
        slider.getValueObject() = legalValue (slider.getMinimum(), slider.getMaximum(), newValue);
    else
        slider.setValue (newValue, notification);
}

void VLLabeledKnob::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));
}

void VLLabeledKnob::refreshValue()
{
    setSliderValue (value, juce::sendNotificationSync);
}

void VLLabeledKnob::sliderValueChanged (juce::Slider*)
{
    if (! node.isValid())
        return;

    // Without a usable range the knob stays where it is and the node as it is.
    if (! rangeUsable)
    {
        // Silent, since a notification would lead straight back into this method.
        if (getSliderValue() != value)
            setSliderValue (value, juce::dontSendNotification);

        return;
    }

    // An equal value is not written, so the node's listeners hear only real changes. The field
    // value is not set here; setValue and applyPendingProperties do that.
    const juce::var newValue (getSliderValue());

    if (node.getProperty (VLIds::value) != newValue)
        node.setProperty (VLIds::value, newValue, nullptr);
}

// Only parses into pending and touches no component, because component calls belong on the message
// thread. True means that something was recorded to apply; false means the property is not
// followed or its text was refused.
bool VLLabeledKnob::takePendingProperty (const juce::Identifier& property)
{
    if (! VLKnobSettings::isKnobType (node.getType()))
        return false;

    // A removed enabled or visible attribute reads as true, and a removed value as 0.
    if (property == VLIds::enabled)     { pending.enabled = (bool) node.getProperty (property, true); return true; }
    if (property == VLIds::visible)     { pending.visible = (bool) node.getProperty (property, true); return true; }
    if (property == VLIds::value)       { pending.value = VLKnobSettings::readNumber (node, property, 0.0); return true; }
    // A removed bound reads as 1.
    if (property == VLIds::minValue)    { pending.minValue = VLKnobSettings::readNumber (node, property, 1.0); return true; }
    if (property == VLIds::maxValue)    { pending.maxValue = VLKnobSettings::readNumber (node, property, 1.0); return true; }

    if (property == VLIds::valueType)
    {
        const auto keyword = node.getProperty (property).toString();

        // Checked first because parseValueType turns an unknown word into 0, which would switch
        // the knob to float.
        if (! VLKnobSettings::namesValueType (keyword))
            return false;

        pending.valueType = VLKnobSettings::parseValueType (keyword);
        return true;
    }

    return false;
}

void VLLabeledKnob::applyPendingProperties()
{
    // Copied and cleared before anything is applied, so a change recorded along the way lands in a
    // fresh pending and is not wiped. Several changes of one property before this point leave only
    // the last.
    const auto changes = pending;
    pending = {};

    // The range comes before the value, which is clamped to it: going from 0..1 to 0..10 with a
    // value of 7, the other order would cut the 7 to 1.
    if (changes.minValue || changes.maxValue || changes.valueType)
    {
        // Changing the type to "float" drops the snapping the old type had.
        const auto becomesFloat = changes.valueType && *changes.valueType == floatValue;
        configure (changes.valueType.value_or (valueType), changes.minValue.value_or (minValue),
                   changes.maxValue.value_or (maxValue), becomesFloat ? (int) VLSlider::snapNone : snapMode, stopPoints);
        // Brings back what an earlier range cut off: a stored 5 shows as 1 on 0..1, and moves to 5
        // once the maximum becomes 10. Silent, so the node's own change is not written back to it.
        setSliderValue (value, juce::dontSendNotification);
    }

    if (changes.value)
    {
        value = *changes.value;

        if (getSliderValue() != value)
            setSliderValue (value, juce::dontSendNotification);
    }

    if (changes.enabled)
    {
        enabled = *changes.enabled;

        if (isEnabled() != enabled)
            setEnabled (enabled);
    }

    if (changes.visible)
    {
        visible = *changes.visible;

        if (isVisible() != visible)
            VLUIElement::setVisible (visible);
    }
}

//==============================================================================
void VLLabeledKnob::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
}

void VLLabeledKnob::resized()
{
    // setStyle, setTextSize and setShowLabel call this directly, possibly before the knob has any
    // bounds.
    if (getWidth() <= 0)
        return;

    caption.setVisible (showLabel);
    const auto w = (double) getWidth();
    const auto h = (double) getHeight();

    if (! showLabel)
    {
        slider.setBounds (getLocalBounds());
        return;
    }

    const auto e = (double) textSize * (double) scaleFactor;

    if (isRotaryStyle (style))
    {
        // Scaled from a 110 x 130 reference, the dial square.
        const auto u = juce::jmin (h / 130.0, w / 110.0);
        const auto captionHeight = (double) textSize * u;
        // At 110 x 130 with text size 12, u is 1 and the dial is the smaller of 108 and 90: a
        // square of 90 at x 10, y 17, below a caption at y 5. At 220 x 260 all of these double.
        const auto dial = juce::jmin (h - 10.0 * u - captionHeight, w - 20.0 * u);
        caption.setFixedFontHeight ((float) captionHeight);
        caption.setBounds (truncated (0.0, 5.0 * u, w, captionHeight));
        slider.setBounds (truncated ((w - dial) / 2.0, 5.0 * u + captionHeight, dial, dial));
        slider.drawScale = (float) u;
        return;
    }

    // Restores the plain height, which an earlier rotary layout may have replaced.
    caption.setFixedFontHeight (textSize);
    caption.setBounds (truncated (0.0, 0.0, w, e));

    // With a caption height of 12, a vertical slider in 40 x 200 gets x 10, y 22, 20 x 168,
    // leaving 10 pixels above and below. Other styles start right under the caption: 200 x 40
    // gives x 10, y 12, 180 x 18.
    if (isLinearVerticalStyle (style))
        slider.setBounds (truncated (10.0, e + 10.0, w - 20.0, h - 20.0 - e));
    else
        slider.setBounds (truncated (10.0, e, w - 20.0, h - 10.0 - e));
}
