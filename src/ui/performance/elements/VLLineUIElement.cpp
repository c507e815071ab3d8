/*
 * Draws a straight line between two points that a tree node gives in design pixels. readLook turns
 * the node into one complete look in pending; setState copies it to current straight away, while
 * after a later change applyPendingProperties does so. Painting uses current alone, so it does not
 * see a look that has been read but not applied.
 */
#include "ui/performance/elements/VLLineUIElement.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"
#include "ui/performance/view/VLPanelGeometry.h"

#include <cmath>

VLLineUIElement::VLLineUIElement (const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag)
{
    kind = elementKind;
    ignoreMouseClicks();
}

void VLLineUIElement::readLook()
{
    const auto read = [this] (const juce::Identifier& name)
    {
        // A missing coordinate counts as 0.
        return node.hasProperty (name) ? VLPanelGeometry::readInteger (node[name]) : 0;
    };

    pending.ends = { read (VLIds::x1), read (VLIds::y1), read (VLIds::x2), read (VLIds::y2) };
    pending.colour = parseColour (node.getProperty (VLIds::lineColor, "#000000").toString());
    pending.thickness = VLPanelGeometry::readExtent (node[VLIds::lineThickness], 1.0f);
    pending.visible = node.getProperty (VLIds::visible, true);
}

void VLLineUIElement::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));
    readLook();
    current = pending;
}

bool VLLineUIElement::takePendingProperty (const juce::Identifier& property)
{
    if (! node.hasType (VLIds::line))
        return false;

    for (const auto* name : { &VLIds::lineColor, &VLIds::lineThickness, &VLIds::x1, &VLIds::y1, &VLIds::x2, &VLIds::y2,
                              &VLIds::visible })
    {
        if (property == *name)
        {
            // The whole look is read again whichever property changed, so pending matches the node
            // as a set.
            readLook();
            return true;
        }
    }

    return false;
}

void VLLineUIElement::applyPendingProperties()
{
    current = pending;
    setVisible (current.visible);

    // The element's box depends on the end points and the thickness, so the parent has to lay out
    // its children again.
    if (auto* parent = getParentComponent())
        parent->resized();

    repaint();
}

void VLLineUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);

    // Written as a negated comparison so that a NaN thickness is turned away too.
    if (! (current.thickness > 0.0f) || getWidth() <= 0 || getHeight() <= 0)
        return;

    // The tab places the element at the end points' box grown by half the thickness; the
    // line runs through it that far from its edges. Above scale 1 the box is scaled, and
    // the line with it, so that it spans the box as at scale 1.
    const auto half = VLPanelGeometry::lineHalfThickness (current.thickness);
    const auto& ends = current.ends;
    // Moves the line into the element's own coordinates. If half is 2, a line from (10, 20) to
    // (50, 20) has left 8 and top 18 and is drawn from (2, 2) to (42, 2).
    const auto left = juce::jmin (ends.getStartX(), ends.getEndX()) - half;
    const auto top = juce::jmin (ends.getStartY(), ends.getEndY()) - half;

    // Added after the bounding box is painted, so only the line is scaled: at factor 2 the line
    // above runs from (4, 4) to (84, 4) at twice the thickness. A factor that is not finite or not
    // positive draws it unscaled.
    if (scaleFactor != 1.0f && std::isfinite (scaleFactor) && scaleFactor > 0.0f)
        g.addTransform (juce::AffineTransform::scale (scaleFactor));

    g.setColour (current.colour);
    g.drawLine ((float) (ends.getStartX() - left), (float) (ends.getStartY() - top),
                (float) (ends.getEndX() - left), (float) (ends.getEndY() - top), current.thickness);
}

void VLLineUIElement::resized()
{
}
