/*
 * Keeps a modulator's bindings in step with its preset node by parsing the "binding" children into
 * a fresh list and publishing that list whole. A new node and an edit of the children both end in
 * rebuildBindings(), so a reader holds either the old list or the new one.
 */
#include "effects/modulators/VLModulator.h"

#include "foundation/ids/VLIds.h"

VLModulator::VLModulator (juce::String kindName, VLTagResolver* instrumentToUse, double inputMin, double inputMax)
    : instrument (instrumentToUse),
      typeName (std::move (kindName)),
      bindingInputMin (inputMin),
      bindingInputMax (inputMax),
      bindingList (std::make_shared<const VLModulatorBindingList>())
{
}

VLModulator::~VLModulator()
{
    node.removeListener (this);
}

bool VLModulator::watchNode (const juce::ValueTree& newNode)
{
    // ValueTree equality means the same underlying node, so a copy with identical content still
    // counts as new.
    if (newNode == node)
        return false;

    node.removeListener (this);
    node = newNode;
    node.addListener (this);
    rebuildBindings();
    return true;
}

void VLModulator::rebuildBindings()
{
    auto list = std::make_shared<VLModulatorBindingList>();

    for (const auto& child : node)
    {
        if (! child.hasType (VLIds::binding))
            continue;

        auto* binding = list->bindings.add (std::make_unique<VLBinding> (instrument));
        binding->setTree (child);
        binding->setInputRange (bindingInputMin, bindingInputMax);
    }

    bindingList.publish (std::move (list));

    // Called after publishing, so a getNumBindings() made from the callback counts the new list.
    if (onBindingsChanged != nullptr)
        onBindingsChanged();
}

void VLModulator::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Changes deeper in the tree arrive here too, hence the parent check.
    if (parent == node && child.hasType (VLIds::binding))
        rebuildBindings();
}

void VLModulator::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == node && child.hasType (VLIds::binding))
        rebuildBindings();
}

void VLModulator::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == node)
        rebuildBindings();
}
