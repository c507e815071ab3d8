#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/*  Parsers for the hand-written text values of presets and UI descriptions,
    plus a few small tree helpers. None of them throws: malformed text yields
    the documented neutral value. All are free of shared state. */

/** "#RRGGBB" (opaque), an ARGB hex text, or one of JUCE's colour names. */
juce::Colour parseColour (const juce::String& text);

/** Every hexadecimal digit of the text in order as one ARGB number, other characters
    skipped, the last eight digits counting: "#RRGGBB" is transparent, no digits give
    transparent black. The XY pad's and the options menu's colours. */
juce::Colour parseHexColour (const juce::String& text);

/** "top"/"bottom" and "left"/"right" (case-sensitive); anything else centres. */
juce::Justification parseJustification (const juce::String& vertical, const juce::String& horizontal);

/** A note name ("C3" = 60) when the text holds a note letter, else the integer as written. */
int parseNoteValue (const juce::String& text);

/** A note name ("C3" = 60, "Bb2" = 58, "C" = 36), -1 for an unknown name, or the
    integer as written when the text starts with a digit or '-'. */
int parseNoteName (const juce::String& text);

/** "<n>dB" clamped to -100..24, otherwise a linear gain converted to dB (at least -100). */
double parseDecibels (const juce::String& text);

/** "<n>dB" converted to a factor (silence at -100 dB and below), otherwise the factor as written. */
double parseLinearGain (const juce::String& text);

/** Equal-power crossfade gain at a position 0..1, quantised to hundredths. */
float equalPowerFadeGain (float position, bool fadingOut);

/** An 11-character identifier of letters and digits that always starts with a letter. */
juce::String createRandomId();

/** The first match of an ECMAScript pattern followed by its capture groups
    (empty texts for groups that did not take part). Empty when nothing
    matches or the pattern is invalid. */
juce::StringArray regexSearchGroups (const juce::String& pattern, const juce::String& input);

/** True for the node types that describe UI elements. */
bool isUIElementType (const juce::Identifier& type);

/** The position of child among parent's children of the given type, or -1. */
int indexOfChildOfType (const juce::Identifier& type, const juce::ValueTree& parent, const juce::ValueTree& child);

/** The index-th child of the given type, or an invalid tree. */
juce::ValueTree getChildOfTypeAtIndex (const juce::ValueTree& parent, const juce::Identifier& type, int index);
