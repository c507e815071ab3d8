/*
 * Draws one image inside the element and keeps its path, visibility and opacity in step with a
 * tree node. setState reads the node directly, whereas later changes pass through
 * takePendingProperty, which copies the new value and raises its flag, and applyPendingProperties,
 * which applies the flagged values and lowers the flags.
 */
#include "ui/performance/elements/VLImageUIElement.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

VLImageUIElement::VLImageUIElement (const VLFileManager& fileManagerToUse, const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag),
      fileManager (fileManagerToUse)
{
    kind = elementKind;
    ignoreMouseClicks();
}

juce::RectanglePlacement VLImageUIElement::placementForMode (const juce::String& mode)
{
    // When not stretched, a 200 by 100 image in a 100 by 100 element is drawn at 100 by 50, and a
    // 50 by 50 one keeps its size.
    return mode.trim().toLowerCase() == "stretch" ? juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                                  : juce::RectanglePlacement (juce::RectanglePlacement::onlyReduceInSize);
}

void VLImageUIElement::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));

    if (node.hasProperty (VLIds::path))
        loadImage (node[VLIds::path].toString());

    setTooltip (node[VLIds::tooltip].toString());
    placement = placementForMode (node.getProperty (VLIds::aspectRatioMode, "preserve").toString());
}

void VLImageUIElement::loadImage (const juce::String& presetRelativePath)
{
    image.follow (fileManager, presetRelativePath);
}

void VLImageUIElement::setOpacity (float newOpacity)
{
    // Clamped before the comparison, so asking for 1.5 on an opaque image repaints nothing.
    newOpacity = juce::jlimit (0.0f, 1.0f, newOpacity);

    if (newOpacity != opacity)
    {
        opacity = newOpacity;
        repaint();
    }
}

void VLImageUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);

    if (image.image.isNull())
        return;

    // The context's opacity applies to images drawn after it is set, so this has to precede the
    // drawing call.
    g.setOpacity (opacity);
    g.drawImageWithin (image.image, 0, 0, getWidth(), getHeight(), placement);
}

void VLImageUIElement::resized()
{
}

bool VLImageUIElement::takePendingProperty (const juce::Identifier& property)
{
    if (property == VLIds::path)
    {
        pendingPath = node[VLIds::path].toString();
        pathPending = true;
    }
    else if (property == VLIds::visible)
    {
        pendingVisible = (bool) node[VLIds::visible];
        visiblePending = true;
    }
    else if (property == VLIds::opacity)
    {
        // If the property was removed, the image goes back to fully opaque.
        pendingOpacity = (float) parseNumber (node.getProperty (VLIds::opacity, 1.0));
        opacityPending = true;
    }
    else
    {
        return false;
    }

    return true;
}

void VLImageUIElement::applyPendingProperties()
{
    // Each value needs its flag: without them a change of opacity alone would also load
    // pendingPath, which may still be empty.
    if (pathPending)
        loadImage (pendingPath);

    if (visiblePending)
        setVisible (pendingVisible);

    if (opacityPending)
        setOpacity (pendingOpacity);

    pathPending = visiblePending = opacityPending = false;
    repaint();
}
