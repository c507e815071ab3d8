/*
 * Turns a sequence node into a sorted, bounded record and finds the notes of a step in it. Values
 * are parsed and limited once in compile, which leaves the player simple lookups. The final sort
 * is what makes the binary search in getNotesAt valid.
 */
#include "engine/sequences/VLCompiledSequence.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"

#include <algorithm>
#include <cmath>

namespace
{
// Replaces NaN only. An infinity passes through, and the callers' jlimit brings it to a bound,
// which it could not do for NaN because every comparison with NaN is false.
double readFinite (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
{
    const auto value = parseNumber (tree.getProperty (name, fallback));
    return std::isnan (value) ? fallback : value;
}

/** The note a "note" attribute names, or -1 when it names none. */
int readNoteNumber (const juce::ValueTree& note)
{
    const auto text = note.getProperty (VLIds::note, "-1").toString();

    // Text without a note letter is read as a number; without any digit either it
    // would read as 0 and play the lowest note, so it names nothing.
    if (! text.containsAnyOf ("abcdefgABCDEFG") && ! text.containsAnyOf ("0123456789"))
        return -1;

    return parseNoteValue (text);
}
} // namespace

std::pair<const VLCompiledSequence::Note*, const VLCompiledSequence::Note*>
VLCompiledSequence::getNotesAt (int step) const noexcept
{
    const auto* begin = notes.data();
    const auto* end = begin + notes.size();
    // Two binary searches: positions 0, 4, 4, 8 and step 4 give the range from index 1 up to, not
    // including, index 3. A step without notes gives two equal pointers. They point into this
    // record, so the caller must keep it alive.
    const auto* first = std::partition_point (begin, end, [step] (const Note& n) { return n.position < step; });
    const auto* last = std::partition_point (first, end, [step] (const Note& n) { return n.position == step; });
    return { first, last };
}

std::shared_ptr<const VLCompiledSequence> VLCompiledSequence::compile (const juce::ValueTree& sequence)
{
    if (! sequence.isValid())
        return nullptr;

    auto compiled = std::make_shared<VLCompiledSequence>();
    compiled->rate = (float) juce::jlimit ((double) minRate, (double) maxRate, readFinite (sequence, VLIds::rate, 1.0));
    compiled->length = (int) sequence.getProperty (VLIds::length, 16);

    for (const auto& child : sequence)
    {
        if (! child.hasType (VLIds::note))
            continue;

        Note note;
        // A missing position becomes -1, which the check below drops.
        note.position = (int) child.getProperty (VLIds::position, -1);
        note.noteNumber = readNoteNumber (child);
        note.length = juce::jlimit (1, maxNoteLength, (int) child.getProperty (VLIds::length, 1));
        note.velocity = juce::jlimit (0.0, 1.0, readFinite (child, VLIds::velocity, 1.0));

        if (note.position >= 0 && juce::isPositiveAndBelow (note.noteNumber, 128))
            compiled->notes.push_back (note);
    }

    std::stable_sort (compiled->notes.begin(), compiled->notes.end(),
                      [] (const Note& a, const Note& b) { return a.position < b.position; });
    return compiled;
}
