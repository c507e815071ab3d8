/*
 * Ties an XY pad to a tree node in both directions. setState applies the node to the pad at once;
 * later property changes are first read into atomic pending fields and then put on the pad by
 * applyPendingProperties. A change of the pad's values comes back through xyPadValueChanged, which
 * refreshes the pending fields and writes to the node whatever it does not already hold.
 */
#include "ui/performance/controls/VLXYPadUIElement.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "ui/performance/view/VLPanelGeometry.h"

#include <cmath>

namespace
{
/** A pad value of the node; missing or not finite reads as 0. */
float readPadValue (const juce::ValueTree& node, const juce::Identifier& property)
{
    return (float) VLPanelGeometry::readReal (node[property], 0.0);
}
} // namespace

VLXYPadUIElement::VLXYPadUIElement (const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag)
{
    kind = elementKind;
    pad.addListener (this);
    addAndMakeVisible (pad);
}

VLXYPadUIElement::~VLXYPadUIElement()
{
    pad.removeListener (this);
}

void VLXYPadUIElement::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));

    // Without the attribute the pad keeps the colour it has, as with the diameter and the other
    // colours below.
    if (node.hasProperty (VLIds::bgColor))
        pad.setBackgroundColour (parseHexColour (node[VLIds::bgColor].toString()));

    pad.setPadEnabled (node.getProperty (VLIds::enabled, true));

    if (node.hasProperty (VLIds::markerDiameter))
        pad.setMarkerDiameter (VLPanelGeometry::readExtent (node[VLIds::markerDiameter], VLXYPad::defaultMarkerDiameter));

    const std::pair<const juce::Identifier*, void (VLXYPad::*) (juce::Colour)> colours[] = {
        { &VLIds::markerOutlineColor, &VLXYPad::setMarkerOutlineColour },
        { &VLIds::markerFillColor, &VLXYPad::setMarkerFillColour },
        { &VLIds::outlineColor, &VLXYPad::setOutlineColour },
    };

    for (const auto& [attribute, setter] : colours)
        if (node.hasProperty (*attribute))
            (pad.*setter) (parseHexColour (node[*attribute].toString()));

    pad.setTooltip (node[VLIds::tooltip].toString());
    pad.setVisible (node.getProperty (VLIds::visible, true));
    // Comes after the enabled and visible states because xyPadValueChanged copies those two from
    // the pad into the pending fields. A new pad stands at 0.5, so a missing "xValue", read as 0,
    // moves it and is written to the node as 0.
    pad.setValues (readPadValue (node, VLIds::xValue), readPadValue (node, VLIds::yValue));
}

void VLXYPadUIElement::readPendingValues()
{
    // All four are read whichever one changed, so applyPendingProperties can apply the whole set
    // without a flag for each.
    pendingX = readPadValue (node, VLIds::xValue);
    pendingY = readPadValue (node, VLIds::yValue);
    pendingEnabled = (bool) node.getProperty (VLIds::enabled, true);
    pendingVisible = (bool) node.getProperty (VLIds::visible, true);
}

bool VLXYPadUIElement::takePendingProperty (const juce::Identifier& property)
{
    // The axes' binding nodes are children: only the pad's own node reaches here.
    if (! node.hasType (VLIds::xyPad))
        return false;

    if (property != VLIds::xValue && property != VLIds::yValue && property != VLIds::enabled && property != VLIds::visible)
        return false;

    readPendingValues();
    return true;
}

void VLXYPadUIElement::applyPendingProperties()
{
    pad.setVisible (pendingVisible);
    pad.setPadEnabled (pendingEnabled);
    // Must stay last: a changed value calls xyPadValueChanged, which overwrites pendingEnabled and
    // pendingVisible with the pad's state, and new states not yet applied would be lost.
    pad.setValues (pendingX, pendingY);
}

void VLXYPadUIElement::xyPadValueChanged (VLXYPad*, float x, float y)
{
    // A deferred update still to come must not move the marker back.
    pendingX = x;
    pendingY = y;
    pendingEnabled = pad.isEnabled();
    pendingVisible = pad.isVisible();

    writeValue (VLIds::xValue, x);
    writeValue (VLIds::yValue, y);
}

void VLXYPadUIElement::writeValue (const juce::Identifier& property, float value)
{
    // The pad can be moved before setState has supplied a node.
    if (! node.isValid())
        return;

    // Compared as the pad holds it: a value the node brought in (a double) is not
    // written back just because it is not exactly a float.
    const auto stored = node[property];

    // A stored 0.1 narrows to the same float the pad holds and is kept, while a stored 1.5 differs
    // from the clamped 1 and is replaced. The finite check is needed because NaN reads as 0 and
    // would otherwise pass as equal on a pad standing at 0.
    if (! stored.isVoid() && std::isfinite (parseNumber (stored)) && readPadValue (node, property) == value)
        return;

    // Leaving out the element's own listener keeps this write from returning as a pending change;
    // other listeners of the tree still hear it.
    node.setPropertyExcludingListener (asNodeListener(), property, (double) value, nullptr);
}

void VLXYPadUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
}

void VLXYPadUIElement::resized()
{
    pad.setBounds (getLocalBounds());
}
