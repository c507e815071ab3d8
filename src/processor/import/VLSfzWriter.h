#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** Writes a preset's groups and sample zones as SFZ text, in the opcodes the SFZ import
    reads back: the groups section's attributes under <global>, each group under
    <group> and each of its zones under <region>. Attributes SFZ cannot say, and
    groups' oscillators, effects and panel, are left out. */
namespace VLSfzWriter
{
/** The text for the preset tree; pathFor turns a zone's path into the one the file
    is to name. */
juce::String write (const juce::ValueTree& preset, const std::function<juce::String (const juce::String&)>& pathFor);
} // namespace VLSfzWriter
