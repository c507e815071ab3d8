// The tab's builder of knobs: "labeled-knob", "labeledKnob" and "control" nodes.

#include "ui/performance/view/VLPerformanceViewTab.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/controls/VLKnobSettings.h"
#include "ui/performance/controls/VLLabeledKnob.h"

namespace
{
// A missing property gives an empty text, so callers cannot tell it from one that is present but
// empty.
juce::String textOf (const juce::ValueTree& node, const juce::Identifier& property)
{
    return node.getProperty (property).toString();
}

// Keeps child order and adds an empty entry for a state without a name, so the count and the
// indices still match the state children.
juce::StringArray stateNamesOf (const juce::ValueTree& node)
{
    juce::StringArray names;

    for (const auto& child : node)
        if (child.hasType (VLIds::state))
            names.add (textOf (child, VLIds::name));

    return names;
}
} // namespace

// Configures a knob from its node in a fixed order: names and stop points first, then the range,
// then the value, and the node itself once its missing "_uid" and starting value have been dealt
// with. The tab starts listening to the slider only at the end.
void VLPerformanceViewTab::buildLabeledKnob (const juce::ValueTree& constNode)
{
    using namespace VLKnobSettings;
    // A ValueTree copy refers to the same shared data, so the writes below reach the preset's own
    // node although the parameter is const.
    auto node = constNode;

    // sliderRightClicked finds the node again by this id, so a knob cannot go without one. The
    // null undo manager keeps the write out of the undo history.
    if (textOf (node, VLIds::_uid).isEmpty())
        node.setProperty (VLIds::_uid, createRandomId(), nullptr);

    const auto uid = textOf (node, VLIds::_uid);
    const auto parameterName = textOf (node, VLIds::parameterName);
    const auto labelText = node.getProperty (VLIds::label, parameterName).toString();
    // "valueType" wins over "type", and a node with neither counts as "float".
    const auto valueType = parseValueType (node.getProperty (VLIds::valueType, node.getProperty (VLIds::type, "float")).toString());
    const auto minValue = readNumber (node, VLIds::minValue, 0.0);
    auto maxValue = readNumber (node, VLIds::maxValue, 1.0);
    const auto hasValue = hasNumber (node, VLIds::value);
    const auto value = hasValue ? readNumber (node, VLIds::value, minValue) : minValue;

    auto knob = std::make_shared<VLLabeledKnob> (showBoundingBoxes);
    knob->getSlider().setName (uid);
    knob->setKnobEnabled (node.getProperty (VLIds::enabled, true));
    knob->setVisible (node.getProperty (VLIds::visible, true));
    knob->setLabelText (labelText);
    knob->setParameterName (parameterName);
    knob->setTooltip (textOf (node, VLIds::tooltip));

    if (node.hasProperty (VLIds::snapMode))
        knob->setSnapMode (parseSnapMode (textOf (node, VLIds::snapMode)));

    juce::Array<double> stopPoints;

    if (node.hasProperty (VLIds::snapStopPoints))
    {
        stopPoints = parseStopPoints (textOf (node, VLIds::snapStopPoints));
        knob->setStopPoints (stopPoints);
    }

    if (valueType == VLLabeledKnob::multiState)
    {
        const auto names = stateNamesOf (node);
        // Replaces the node's own maximum with the last state index: three states give 2, for the
        // values 0, 1 and 2. No states give -1.
        maxValue = (double) (names.size() - 1);
        knob->setStateNames (names);
    }

    // The snap mode is read back from the knob, so a node without "snapMode" keeps the mode the
    // knob already had.
    knob->configure (valueType, minValue, maxValue, knob->getSnapMode(), stopPoints);

    // A node without a value starts at the minimum; one the knob cannot show stays as it is.
    if (! hasValue && knob->hasUsableRange())
        node.setProperty (VLIds::value, minValue, nullptr);

    knob->setPopupParent (this);
    knob->setValue (value);

    if (hasNumber (node, VLIds::defaultValue))
        knob->setDefaultValue (readNumber (node, VLIds::defaultValue, 0.0));

    knob->setState (node);
    knob->setScaleFactor (1.0f);
    // Without "showLabel", a "control" node hides its label and the other two knob types show it.
    knob->setShowLabel (node.getProperty (VLIds::showLabel, ! node.hasType (VLIds::control)));

    if (const auto colour = textOf (node, VLIds::textColor); colour.isNotEmpty())
        knob->setTextColour (parseColour (colour));

    knob->setTrackForegroundColour (parseColour (node.getProperty (VLIds::trackForegroundColor, "FF808080").toString()));
    knob->setTrackBackgroundColour (parseColour (node.getProperty (VLIds::trackBackgroundColor, "FFCCCCCC").toString()));

    if (textOf (node, VLIds::textSize).isNotEmpty() && hasNumber (node, VLIds::textSize))
        knob->setTextSize ((float) readNumber (node, VLIds::textSize, 12.0));

    if (const auto skin = textOf (node, VLIds::customSkinImage); skin.isNotEmpty())
        knob->loadCustomSkinImage (processor.fileManager.resolveResourcePath (skin));

    if (hasNumber (node, VLIds::customSkinNumFrames))
        knob->setCustomSkinNumFrames ((int) readNumber (node, VLIds::customSkinNumFrames, 0.0));

    // Any text other than "horizontal", in whatever letter case, passes false.
    if (node.hasProperty (VLIds::customSkinImageOrientation))
        knob->setCustomSkinOrientation (textOf (node, VLIds::customSkinImageOrientation).equalsIgnoreCase ("horizontal"));

    if (hasNumber (node, VLIds::mouseDragSensitivity))
        knob->setMouseDragSensitivity ((int) readNumber (node, VLIds::mouseDragSensitivity, defaultDragSensitivity));

    knob->setStyle (parseStyle (node.getProperty (VLIds::style, "rotary_vertical_drag").toString()));

    knob->getSlider().addListener (static_cast<VLSlider::Listener*> (this));
    // The copy must be stored before the move below empties the pointer; the destructor uses this
    // list to stop listening.
    knobs.push_back (knob);
    adoptElement (std::move (knob));
}
