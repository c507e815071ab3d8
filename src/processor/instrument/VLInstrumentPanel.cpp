/*
 * Links the elements of the ui section's tabs with bindings in both directions.
 * rebuildControlBindings walks the first tab, stores each element's position as its "_index" and
 * files a binding list under that number, which getControlIndex and getControlBindings later look
 * up. In the other direction applyUiBinding finds the node a binding aims at, by index, tag or
 * section, and writes the value into the tree. Positions count every child of a tab, so after
 * elements are added, removed or reordered the numbers are only right again once
 * rebuildControlBindings has run.
 */
#include "processor/instrument/VLInstrument.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "processor/bindings/VLBindingTargets.h"

// The panel (ui section): control numbering, the bindings of knob-kind controls, the
// writer for bindings of the "ui" level and the lookups MIDI learn uses.

namespace
{
// A wider set than isKnobKind. An invalid tree has no type and so yields false, which
// getLearnableControl relies on for positions out of range.
bool isLearnableKind (const juce::ValueTree& element)
{
    for (const auto& kind : { VLIds::button, VLIds::control, VLIds::image, VLIds::label, VLIds::labeled_knob,
                              VLIds::labeledKnob, VLIds::multiFrameImage, VLIds::menu, VLIds::xyPad })
        if (element.hasType (kind))
            return true;

    return false;
}

/** Whether one of the element's "tags" is exactly one of the names. Pieces are split at
    commas outside double quotes and compared as they stand, blanks included. */
bool hasControlTag (const juce::ValueTree& element, const juce::StringArray& names)
{
    // An element without "tags" gives an empty text and no pieces, so it matches nothing. Case
    // counts too. For the text "cutoff, drive" the pieces are "cutoff" and " drive", so the name
    // "drive" is not found.
    juce::StringArray pieces;
    pieces.addTokens (element[VLIds::tags].toString(), ",", "\"");

    for (const auto& piece : pieces)
        if (names.contains (piece))
            return true;

    return false;
}
} // namespace

// Decides whose bindings rebuildControlBindings collects. Types are compared exactly, so both
// spellings of the labeled knob have to be listed.
bool VLInstrument::isKnobKind (const juce::ValueTree& element)
{
    return element.hasType (VLIds::labeled_knob) || element.hasType (VLIds::labeledKnob) || element.hasType (VLIds::control);
}

void VLInstrument::rebuildControlBindings()
{
    // Cleared before the tab is looked up, so a ui without a tab ends with no lists instead of
    // those of the previous panel. A holder of an old list keeps it alive through its shared
    // pointer.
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

        // Elements of other kinds get an empty list, so the keys run from 0 to the last position
        // without gaps.
        auto list = std::make_shared<BindingList>();

        if (isKnobKind (element))
        {
            // A knob that states no range is taken to run from 0 to 1.
            const auto minValue = parseNumber (element.getProperty (VLIds::minValue, 0.0));
            const auto maxValue = parseNumber (element.getProperty (VLIds::maxValue, 1.0));
            addBindingsOf (element, *list, minValue, maxValue);
        }

        controlBindings[position] = std::move (list);
    }
}

// A stored number is returned as it stands, without comparing it with the element's present
// position; rebuildControlBindings is what corrects it. An element without a number yields -1
// unless it sits directly in a tab of this ui tree.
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

        // Equality of value trees means the same node, not equal content, so two identical
        // controls are told apart. The loop goes on after the match to number the rest.
        if (element == control)
            controlPosition = position;
    }

    return controlPosition;
}

VLInstrument::SharedBindingList VLInstrument::getControlBindings (int controlIndex) const
{
    if (const auto found = controlBindings.find (controlIndex); found != controlBindings.end())
        return found->second;

    // An unknown index, -1 included, gives a fresh empty list, so callers need no null check. It
    // is not stored in controlBindings.
    return std::make_shared<BindingList>();
}

//==============================================================================
void VLInstrument::applyUiBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    const auto firstTab = uiTree.getChildWithName (VLIds::tab);

    switch (binding.type)
    {
        case VLBindingType::control:
        {
            if (! firstTab.isValid())
                return;

            // An index of 0 or more decides alone, even if no element is there; the tags are
            // consulted only when the index is negative.
            if (binding.controlIndex >= 0)
            {
                if (const auto element = firstTab.getChild (binding.controlIndex); element.isValid())
                    applyElementBinding (element, binding, value, event);

                return;
            }

            juce::StringArray tagNames;

            // getTag gives null for an index outside the tag list, and such indices drop out: with
            // three tags, the indices 1 and 7 leave only the name of tag 1.
            for (const auto tagIndex : binding.controlTags)
                if (const auto* tag = getTag (tagIndex))
                    tagNames.add (tag->name);

            if (tagNames.isEmpty())
                return;

            for (const auto& element : firstTab)
                if (hasControlTag (element, tagNames))
                    applyElementBinding (element, binding, value, event);

            return;
        }

        case VLBindingType::general:
            if (binding.parameter == VLBindingParameter::BG_IMAGE)
                uiTree.setProperty (VLIds::bgImage, value, undoManagerFor (event));
            return;

        case VLBindingType::buttonStateBinding:
        {
            // getChild gives an invalid tree for a bad index or an invalid parent, and hasType is
            // false on that, so a missing tab, button or state ends here without checks of its
            // own.
            const auto button = firstTab.getChild (binding.controlIndex);
            const auto state = button.hasType (VLIds::button) ? button.getChild (binding.stateIndex) : juce::ValueTree();

            if (state.hasType (VLIds::state))
                applyToBindingNode (binding, value, state.getChild (binding.bindingIndex), event);

            return;
        }

        case VLBindingType::keyboardColor:
        {
            auto color = uiTree.getChildWithName (VLIds::keyboard).getChild (binding.colorIndex);

            if (! color.hasType (VLIds::color))
                return;

            if (const auto* target = VLBindingTargets::forKeyboardColor (binding.parameter))
                color.setProperty (target->attribute, target->convert (value), undoManagerFor (event));

            return;
        }

        default:
            return;
    }
}

// The element is a handle taken by value: writing through the copy changes the same node. A kind
// that has no target for the parameter is skipped, which lets one tag cover controls of different
// kinds.
void VLInstrument::applyElementBinding (juce::ValueTree element, const VLBindingSettings& binding,
                                        const juce::var& value, BindingEvent event)
{
    // Writing a control's value comes back through valueTreePropertyChanged and fires
    // that control's own bindings.
    if (const auto* target = VLBindingTargets::forPanelElement (element.getType(), binding.parameter))
        element.setProperty (target->attribute, target->convert (value), undoManagerFor (event));
}

juce::ValueTree VLInstrument::getLearnableControl (int position) const
{
    const auto element = uiTree.getChildWithName (VLIds::tab).getChild (position);
    return isLearnableKind (element) ? element : juce::ValueTree();
}

int VLInstrument::getLearnPosition (const juce::ValueTree& element) const
{
    const auto firstTab = uiTree.getChildWithName (VLIds::tab);

    if (! firstTab.isValid() || ! isLearnableKind (element))
        return -1;

    // Looked up in the tree and not through "_index", so it also works before the tab is numbered.
    // Elements that cannot be learned still count, and one from another tab gives -1.
    return firstTab.indexOf (element);
}
