/*
 * Ties a component to one ValueTree node and brings property changes over to the message thread.
 * valueTreePropertyChanged collects a change under pendingLock, and handleAsyncUpdate applies it
 * under the same lock, whether called directly or by the message loop.
 */
#include "ui/performance/elements/VLUIElement.h"

VLUIElement::VLUIElement (const bool* showBoundingBoxesFlag)
    : showBoundingBoxes (showBoundingBoxesFlag)
{
}

VLUIElement::~VLUIElement()
{
    // The listener goes first, so that no node change can queue another update after the cancel.
    stopFollowingNode();
    cancelPendingUpdate();
}

void VLUIElement::setScaleFactor (float newScaleFactor)
{
    scaleFactor = newScaleFactor;
}

void VLUIElement::setState (juce::ValueTree newNode)
{
    node = std::move (newNode);
}

juce::ValueTree VLUIElement::getState() const
{
    return node;
}

void VLUIElement::refreshValue()
{
}

void VLUIElement::paintBoundingBox (juce::Graphics& g) const
{
    if (isShowingBoundingBoxes())
        g.fillAll (juce::Colour (boundingBoxColour));
}

void VLUIElement::followNode (juce::ValueTree newNode)
{
    // Has to precede the assignment, because the listener is removed through node while it still
    // refers to the old tree.
    stopFollowingNode();
    node = std::move (newNode);
    node.addListener (this);
    following = true;
}

void VLUIElement::stopFollowingNode()
{
    if (following)
        node.removeListener (this);

    following = false;
}

bool VLUIElement::takePendingProperty (const juce::Identifier&)
{
    return false;
}

void VLUIElement::applyPendingProperties()
{
}

void VLUIElement::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes of child nodes (a button's states, a menu's entries) are not the element's own.
    if (tree != node)
        return;

    {
        const juce::ScopedLock lock (pendingLock);

        if (! takePendingProperty (property))
            return;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // An update queued by another thread becomes redundant, as the direct call applies its
        // pending fields too.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        // Triggers that arrive before the update runs merge into one.
        triggerAsyncUpdate();
    }
}

void VLUIElement::handleAsyncUpdate()
{
    const juce::ScopedLock lock (pendingLock);
    applyPendingProperties();
}
