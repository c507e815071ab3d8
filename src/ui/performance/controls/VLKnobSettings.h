#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** How a panel knob's node is read: the keywords of its value type, snap mode and style,
    its numbers and its stop points. Hand-written presets hold any text, so every reader
    falls back to the knob's default rather than failing. */
namespace VLKnobSettings
{
constexpr int defaultStyle = 6;                     // rotary, vertical drag
constexpr int numStyles = 15;
constexpr int firstSkinStyle = 13;                  // 13 and 14 draw from an image strip
constexpr int maxSkinFrames = 1000;
constexpr int defaultDragSensitivity = 250;
constexpr double floatStep = 0.01, fineFloatStep = 0.001;

/** Whether nodes of this type are knobs ("labeled-knob", "labeledKnob", "control"). */
bool isKnobType (const juce::Identifier& type);

/** 0 "float", 1 "integer", 2 "musical_time", 3 "multi_state", in any letter case; any other
    word is 0. */
int parseValueType (const juce::String& keyword);

/** Whether the keyword (in any letter case) names a value type. */
bool namesValueType (const juce::String& keyword);

/** "no_snap" 0 .. "stop_points" 5, in any letter case; any other word is 0. */
int parseSnapMode (const juce::String& keyword);

/** The style index of a keyword (letter case counts); any other word is the default. */
int parseStyle (const juce::String& keyword);

/** Comma-separated numbers; a piece that is no finite number reads as 0. */
juce::Array<double> parseStopPoints (const juce::String& text);

/** The number a property holds: a text that is no number reads as 0; a missing property
    and a non-finite number ("nan", "inf") read as the default. */
double readNumber (const juce::ValueTree& node, const juce::Identifier& property, double defaultValue);

/** Whether the property holds a finite number (or a text that is not "nan" or "inf"). */
bool hasNumber (const juce::ValueTree& node, const juce::Identifier& property);
} // namespace VLKnobSettings
