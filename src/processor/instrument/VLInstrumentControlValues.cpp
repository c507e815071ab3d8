#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"

// Panel controls reaching their bindings: the player (or a binding) writes a control's
// value into the tree, and the instrument applies what that control is bound to.

namespace
{
bool isControlValue (const juce::ValueTree& element, const juce::Identifier& property)
{
    if (property == VLIds::value)
        return VLInstrument::isKnobKind (element) || element.hasType (VLIds::button) || element.hasType (VLIds::menu);

    return element.hasType (VLIds::xyPad) && (property == VLIds::xValue || property == VLIds::yValue);
}
} // namespace

bool VLInstrument::applyControlValueChange (const juce::ValueTree& element, const juce::Identifier& property)
{
    if (! isControlValue (element, property))
        return false;

    // A binding that writes a control's value re-enters here; two controls that keep
    // setting each other to new values would otherwise recurse without end.
    if (controlValueDepth >= maxControlValueDepth)
    {
        if (! controlValueChainCut)
            VLLogger::getInstance()->logError ("valueTreePropertyChanged(): bindings between controls kept changing each other's values; stopped after "
                                               + juce::String (maxControlValueDepth) + " steps.");

        controlValueChainCut = true;
        return true;
    }

    ++controlValueDepth;

    if (isKnobKind (element))
        applyKnobValue (element);
    else if (element.hasType (VLIds::button))
        applyButtonStateBindings (element);
    else if (element.hasType (VLIds::menu))
        applyMenuValue (element);
    else
        applyNodeBindings (element.getChildWithName (property == VLIds::xValue ? VLIds::x : VLIds::y),
                           (float) parseNumber (element[property]), 0.0f, 1.0f);

    if (--controlValueDepth == 0)
        controlValueChainCut = false;

    return true;
}

void VLInstrument::applyKnobValue (const juce::ValueTree& knob)
{
    if (knob[VLIds::valueType].toString() == "multi_state")
        applyButtonStateBindings (knob);

    // The list is shared: a rebuild while its bindings run leaves this walk intact.
    const auto bindings = getControlBindings (getControlIndex (knob));
    const auto value = parseNumber (knob[VLIds::value]);
    const auto minValue = parseNumber (knob.getProperty (VLIds::minValue, 0.0));
    const auto maxValue = parseNumber (knob.getProperty (VLIds::maxValue, 1.0));

    for (auto* binding : *bindings)
        applyBinding (*binding, value, minValue, maxValue, BindingSource::uiControl, 0, 0);
}

void VLInstrument::applyMenuValue (const juce::ValueTree& menu)
{
    // Values count options from 1; 0 also picks the first.
    const auto value = (int) menu[VLIds::value];
    const auto optionIndex = value > 0 ? value - 1 : value;
    const auto option = menu.getChild (optionIndex);

    if (! option.hasType (VLIds::option))
        return;

    const auto minValue = parseNumber (menu.getProperty (VLIds::minValue, 0.0));
    const auto maxValue = parseNumber (menu.getProperty (VLIds::maxValue, 1.0));

    for (const auto& child : option)
    {
        if (! child.hasType (VLIds::binding))
            continue;

        VLBinding binding (this);
        binding.setTree (child);
        applyBinding (binding, 1.0, minValue, maxValue, BindingSource::uiControl, 0, 0);
    }
}
