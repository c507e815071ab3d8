/*
 * Turns the text and numbers of a knob's node into table indices and finite doubles. A keyword's
 * position in its table is the number callers get. Numbers go through readVar, which passes
 * strings on to readText and converts other values directly; both report failure for a non-finite
 * result, and the public readers then put a default in its place. Nothing here keeps state or
 * changes the node.
 */
#include "ui/performance/controls/VLKnobSettings.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

namespace VLKnobSettings
{
namespace
{
const char* const valueTypeKeywords[] = { "float", "integer", "musical_time", "multi_state" };
const char* const snapKeywords[] = { "no_snap", "whole_numbers", "tenths", "hundredths", "thousandths", "stop_points" };
// The first 13 entries stand in the order of juce::Slider::SliderStyle, because
// VLLabeledKnob::setStyle casts the index to that enum; the skin styles must stay last.
const char* const styleKeywords[] = {
    "linear_horizontal", "linear_vertical", "linear_bar", "linear_bar_vertical",
    "rotary", "rotary_horizontal_drag", "rotary_vertical_drag", "rotary_horizontal_vertical_drag",
    "inc_dec_buttons", "two_value_horizontal", "two_value_vertical",
    "three_value_horizontal", "three_value_vertical",
    "custom_skin_horizontal_drag", "custom_skin_vertical_drag",
};
static_assert (std::size (styleKeywords) == numStyles);

template <size_t size>
int indexOf (const char* const (&keywords)[size], const juce::String& keyword, int whenAbsent)
{
    for (size_t i = 0; i < size; ++i)
        if (keyword == keywords[i])
            return (int) i;

    return whenAbsent;
}

/** The number of a text, or false when the text spells a non-finite one. */
bool readText (const juce::String& text, double& result)
{
    const auto lower = text.trim().toLowerCase();
    const auto magnitude = lower.trimCharactersAtStart ("+-");

    // The sign is stripped for this test only, so "-inf" is refused like "inf" while "-0.5" keeps
    // its minus for the parse.
    if (magnitude.startsWith ("nan") || magnitude.startsWith ("inf"))
        return false;

    result = parseNumber (lower);
    return std::isfinite (result);
}

bool readVar (const juce::var& value, double& result)
{
    if (value.isVoid() || value.isUndefined())
        return false;

    if (value.isString())
        return readText (value.toString(), result);

    result = (double) value;
    return std::isfinite (result);
}
} // namespace

bool isKnobType (const juce::Identifier& type)
{
    return type == VLIds::labeled_knob || type == VLIds::labeledKnob || type == VLIds::control;
}

int parseValueType (const juce::String& keyword)
{
    return indexOf (valueTypeKeywords, keyword.toLowerCase(), 0);
}

bool namesValueType (const juce::String& keyword)
{
    return indexOf (valueTypeKeywords, keyword.toLowerCase(), -1) >= 0;
}

int parseSnapMode (const juce::String& keyword)
{
    return indexOf (snapKeywords, keyword.toLowerCase(), 0);
}

int parseStyle (const juce::String& keyword)
{
    // Not lowercased, unlike the other keywords: "rotary" gives 4, but "Rotary" gives the default
    // 6.
    return indexOf (styleKeywords, keyword, defaultStyle);
}

juce::Array<double> parseStopPoints (const juce::String& text)
{
    juce::Array<double> points;

    for (const auto& piece : juce::StringArray::fromTokens (text, ",", ""))
    {
        double point = 0.0;
        // A refused piece keeps its place: "0.1,nan,0.5" gives 0.1, 0 and 0.5.
        points.add (readText (piece, point) ? point : 0.0);
    }

    return points;
}

double readNumber (const juce::ValueTree& node, const juce::Identifier& property, double defaultValue)
{
    double result = 0.0;
    return readVar (node.getProperty (property), result) ? result : defaultValue;
}

bool hasNumber (const juce::ValueTree& node, const juce::Identifier& property)
{
    double result = 0.0;
    return readVar (node.getProperty (property), result);
}
} // namespace VLKnobSettings
