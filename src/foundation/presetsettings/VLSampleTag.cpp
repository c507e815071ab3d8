/*
 * Copies the properties of a tree node into fields that other code can read without touching the
 * tree. The constructor and the listener callback both go through readProperty, so first reads and
 * later changes share the same defaults.
 */
#include "foundation/presetsettings/VLSampleTag.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

VLSampleTag::VLSampleTag (juce::ValueTree nodeToUse)
    : node (std::move (nodeToUse))
{
    readProperty (VLIds::name);
    readProperty (VLIds::enabled);
    readProperty (VLIds::volume);
    readProperty (VLIds::polyphony);
    node.addListener (this);
}

VLSampleTag::~VLSampleTag()
{
    node.removeListener (this);
}

void VLSampleTag::readProperty (const juce::Identifier& property)
{
    if (property == VLIds::name)
        name = node.getProperty (VLIds::name, juce::String()).toString();
    else if (property == VLIds::enabled)
        enabled = (bool) node.getProperty (VLIds::enabled, true);
    else if (property == VLIds::volume)
        volume = (float) parseNumber (node.getProperty (VLIds::volume, 1.0));
    else if (property == VLIds::polyphony)
        polyphony = (int) node.getProperty (VLIds::polyphony, -1);
}

void VLSampleTag::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // The tree also reports changes in descendants of the node; without this test a child's "name"
    // or "volume" would trigger a pointless re-read.
    if (changedTree == node)
        readProperty (property);
}
