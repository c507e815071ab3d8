/*
 * Paints a solid box from its own copy of the node's colours and border. readLook gathers
 * everything into pending; setState copies the colours and border from there, while
 * applyPendingProperties also sets visibility and has the parent lay out again.
 */
#include "ui/performance/elements/VLRectangleUIElement.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"
#include "ui/performance/view/VLPanelGeometry.h"

VLRectangleUIElement::VLRectangleUIElement (const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag)
{
    kind = elementKind;
    ignoreMouseClicks();
}

void VLRectangleUIElement::readLook()
{
    // An empty "fillColor" counts as absent.
    const auto fillText = node[VLIds::fillColor].toString();
    // "fillColor" wins over "color", and grey is used when neither is given.
    pending.fill = parseColour (fillText.isNotEmpty() ? fillText : node.getProperty (VLIds::color, "#808080").toString());
    pending.border = parseColour (node.getProperty (VLIds::borderColor, "#00000000").toString());
    pending.borderThickness = VLPanelGeometry::readExtent (node[VLIds::borderThickness], 0.0f);
    pending.visible = node.getProperty (VLIds::visible, true);
}

void VLRectangleUIElement::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));
    readLook();
    fillColour = pending.fill;
    borderColour = pending.border;
    borderThickness = pending.borderThickness;
}

bool VLRectangleUIElement::takePendingProperty (const juce::Identifier& property)
{
    // Changes to a node of another type are ignored, although setState still reads its look.
    if (! node.hasType (VLIds::rectangle))
        return false;

    // The position and size are not part of the look. They are listed so that a change to them
    // also leads to applyPendingProperties, which reaches the parent's layout.
    for (const auto* name : { &VLIds::color, &VLIds::fillColor, &VLIds::borderColor, &VLIds::borderThickness,
                              &VLIds::x, &VLIds::y, &VLIds::width, &VLIds::height, &VLIds::visible })
    {
        if (property == *name)
        {
            readLook();
            return true;
        }
    }

    return false;
}

void VLRectangleUIElement::applyPendingProperties()
{
    fillColour = pending.fill;
    borderColour = pending.border;
    borderThickness = pending.borderThickness;
    setVisible (pending.visible);

    // The element does not set its own bounds here but leaves that to its parent, if it has one.
    if (auto* parent = getParentComponent())
        parent->resized();

    repaint();
}

void VLRectangleUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
    g.setColour (fillColour);
    // The fill covers the whole bounds first, so a translucent border blends with it.
    g.fillRect (getLocalBounds());

    // Whole pixels only: a border thinner than one pixel is not drawn.
    const auto border = (int) borderThickness;

    // The cast truncates: 1.9 draws one pixel and 0.9 draws none.
    if (border > 0)
    {
        g.setColour (borderColour);
        g.drawRect (getLocalBounds(), border);
    }
}

void VLRectangleUIElement::resized()
{
}
