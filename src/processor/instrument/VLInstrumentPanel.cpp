#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"

// The panel (ui section): control numbering and the bindings of knob-kind controls.

namespace
{
bool isKnobKind (const juce::ValueTree& element)
{
    return element.hasType (VLIds::labeled_knob) || element.hasType (VLIds::labeledKnob) || element.hasType (VLIds::control);
}
} // namespace

void VLInstrument::rebuildControlBindings()
{
    controlBindings.clear();

    auto firstTab = uiTree.getChildWithName (VLIds::tab);

    if (! firstTab.isValid())
        return;

    for (int position = 0; position < firstTab.getNumChildren(); ++position)
    {
        auto element = firstTab.getChild (position);

        // Elements keep their panel number in "_index"; the instrument itself
        // need not hear about that bookkeeping.
        if (! element.hasProperty (VLIds::_index) || (int) element[VLIds::_index] != position)
            element.setPropertyExcludingListener (this, VLIds::_index, position, nullptr);

        auto list = std::make_shared<BindingList>();

        if (isKnobKind (element))
        {
            const auto minValue = (double) element.getProperty (VLIds::minValue, 0.0);
            const auto maxValue = (double) element.getProperty (VLIds::maxValue, 1.0);
            addBindingsOf (element, *list, minValue, maxValue);
        }

        controlBindings[position] = std::move (list);
    }
}

int VLInstrument::getControlIndex (const juce::ValueTree& control)
{
    if (control.hasProperty (VLIds::_index))
        return (int) control[VLIds::_index];

    auto tab = control.getParent();

    if (! tab.hasType (VLIds::tab) || tab.getParent() != uiTree)
        return -1;

    // Numbers are positions within the tab, counting every element; the first
    // lookup numbers the whole tab so later ones find their "_index".
    int controlPosition = -1;

    for (int position = 0; position < tab.getNumChildren(); ++position)
    {
        auto element = tab.getChild (position);

        if (! element.hasProperty (VLIds::_index))
            element.setPropertyExcludingListener (this, VLIds::_index, position, nullptr);

        if (element == control)
            controlPosition = position;
    }

    return controlPosition;
}

VLInstrument::SharedBindingList VLInstrument::getControlBindings (int controlIndex) const
{
    if (const auto found = controlBindings.find (controlIndex); found != controlBindings.end())
        return found->second;

    return std::make_shared<BindingList>();
}
