#include "foundation/bindings/VLBindingSettings.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

namespace
{
// Linear interpolation from (x0, y0) to (x1, y1). A zero-width span has no
// slope: it takes the later point's value instead of dividing by zero.
double interpolate (double x, double x0, double y0, double x1, double y1) noexcept
{
    const auto width = x1 - x0;

    if (width == 0.0)
        return y1;

    return (y1 - y0) / width * (x - x0) + y0;
}

double translateThroughTable (double x, const juce::Array<VLBindingPoint>& table) noexcept
{
    const auto numPoints = table.size();

    for (int i = 0; i + 1 < numPoints; ++i)
    {
        const auto& from = table.getReference (i);
        const auto& to = table.getReference (i + 1);
        const auto isLastSegment = (i == numPoints - 2);
        const auto lower = (double) from.x;
        const auto upper = (double) to.x;

        // Segments hold their lower end; only the last one also holds its upper end.
        if (lower <= x && (isLastSegment ? x <= upper : x < upper))
            return interpolate (x, lower, (double) from.y, upper, (double) to.y);
    }

    return x;
}
} // namespace

void VLBindingSettings::getTags (VLBindingTagList& destination) const noexcept
{
    if (destination.isEmpty())
        destination = tags;
}

juce::var VLBindingSettings::translateValue (double value, double inMin, double inMax) const
{
    if (translationMode == VLBindingTranslationMode::fixedValue)
        return translationValue;

    auto x = value * (double) factor;

    if (translationReversed)
        x = inMax - (x - inMin);

    if (translationMode == VLBindingTranslationMode::linear)
        x = interpolate (x, inMin, outputMin, inMax, outputMax);
    else if (translationMode == VLBindingTranslationMode::table && translationTable.size() >= 2)
        x = translateThroughTable (x, translationTable);

    // Targets cannot take NaN or infinity (a NaN gain or cutoff silences or
    // destabilises whatever reads it), so a non-finite result becomes 0.
    if (! std::isfinite (x))
        x = 0.0;

    return x;
}

juce::var VLBindingSettings::translate (double value) const
{
    return translateValue (value, inputMin, inputMax);
}

juce::var VLBindingSettings::translateOffset (double value) const
{
    const auto origin = (inputMin <= 0.0 && 0.0 <= inputMax) ? 0.0 : inputMin;
    const auto offset = parseNumber (translate (value)) - parseNumber (translate (origin));
    return std::isfinite (offset) ? offset : 0.0;
}
