/*
 * Reads coloured note ranges from a keyboard node and picks the colour for a note. readAll keeps
 * the order of the child nodes, and colourForNote depends on it, because the first match wins.
 */
#include "ui/performance/keyboard/VLKeyboardColourRange.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"

VLKeyboardColourRange::VLKeyboardColourRange (const juce::ValueTree& colourNode)
    : node (colourNode)
{
    for (const auto* name : { &VLIds::loNote, &VLIds::hiNote, &VLIds::color, &VLIds::enabled })
        readAttribute (*name);
}

void VLKeyboardColourRange::readAttribute (const juce::Identifier& name)
{
    // An absent attribute leaves the member at its initial value.
    if (! node.hasProperty (name))
        return;

    const auto text = node[name].toString();

    if (name == VLIds::loNote)
        loNote = parseNoteValue (text);
    else if (name == VLIds::hiNote)
        hiNote = parseNoteValue (text);
    else if (name == VLIds::color)
        colour = parseColour (text);
    else if (name == VLIds::enabled)
        enabled = static_cast<bool> (node[name]);
}

std::vector<VLKeyboardColourRange> VLKeyboardColourRange::readAll (const juce::ValueTree& keyboardNode)
{
    std::vector<VLKeyboardColourRange> ranges;

    // The same identifier serves as the child's type here and as its colour attribute in
    // readAttribute.
    for (const auto& child : keyboardNode)
        if (child.hasType (VLIds::color))
            ranges.emplace_back (child);

    return ranges;
}

juce::Colour VLKeyboardColourRange::colourForNote (const std::vector<VLKeyboardColourRange>& ranges, int note)
{
    // Where ranges overlap, the earlier enabled one decides; a disabled one is passed over and
    // lets a later one show.
    for (const auto& range : ranges)
        if (range.enabled && range.contains (note))
            return range.colour;

    // Alpha is 0, so a note outside the enabled ranges gets a fully transparent colour.
    return juce::Colour (0x00ffffff);
}
