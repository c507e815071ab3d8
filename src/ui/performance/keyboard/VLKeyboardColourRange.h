#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One coloured range of keys of the on-screen keyboard, read from a "color" child of
    the preset's ui "keyboard" node: "loNote" and "hiNote" (note names or numbers, -1 when
    missing), "color" (transparent white, meaning no colour, when missing) and "enabled"
    (true when missing). The range holds the notes loNote..hiNote, so a range with only
    "hiNote" starts at note 0 and one with neither bound holds nothing. */
struct VLKeyboardColourRange
{
    explicit VLKeyboardColourRange (const juce::ValueTree& colourNode);

    bool contains (int note) const noexcept     { return note >= loNote && note <= hiNote; }

    /** The ranges of a "keyboard" node's "color" children, in document order. */
    static std::vector<VLKeyboardColourRange> readAll (const juce::ValueTree& keyboardNode);

    /** The colour of the first enabled range holding the note; transparent white when none does. */
    static juce::Colour colourForNote (const std::vector<VLKeyboardColourRange>& ranges, int note);

    int loNote = -1;
    int hiNote = -1;
    juce::Colour colour { 0x00ffffff };
    bool enabled = true;
    juce::ValueTree node;

private:
    void readAttribute (const juce::Identifier& name);
};
