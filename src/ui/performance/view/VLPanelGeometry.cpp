/*
 * Turns loosely typed preset values into bounded numbers, and those into pixel rectangles. The
 * readers settle missing, non-finite and oversized input first, so the arithmetic in
 * elementBounds() works on limited integers. Scaling comes last, with its own clamp before the
 * cast back to int. The functions keep no state, so they can be called in any order.
 */
#include "ui/performance/view/VLPanelGeometry.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

namespace VLPanelGeometry
{
namespace
{
constexpr int defaultElementWidth = 110;
constexpr int defaultElementHeight = 130;
constexpr int verticalOffset = 50;

int truncated (float value)
{
    // Clamps before the cast, since casting a float outside int's range is undefined. Limits of
    // ten million leave a full-size coordinate intact up to a scale of 10.
    return (int) juce::jlimit ((float) -maxCoordinate * 10.0f, (float) maxCoordinate * 10.0f, value);
}

int readDesignSize (const juce::ValueTree& ui, const juce::Identifier& name, int whenAbsent, int whenNotPositive)
{
    // A missing value falls back to the caller's size, or to the default if that is not positive.
    // A stored value skips the caller's size: 0 or "abc" gives the default, and 5000 gives 4096.
    if (! ui.isValid() || ! ui.hasProperty (name))
        return juce::jlimit (1, maxDesignSize, whenAbsent > 0 ? whenAbsent : whenNotPositive);

    const auto value = readInteger (ui[name]);
    return value > 0 ? juce::jmin (value, maxDesignSize) : whenNotPositive;
}

int readProperty (const juce::ValueTree& node, const juce::Identifier& name, int defaultValue)
{
    // The default covers only a missing property: a width of "abc" reads as 0, not 110.
    return node.hasProperty (name) ? readInteger (node[name]) : defaultValue;
}
} // namespace

// "120px" reads as 120, -3.7 as -3, and infinity as 0.
int readInteger (const juce::var& value)
{
    // Text goes through JUCE's integer reading (leading digits, else 0), as var's own
    // conversion does; numbers are clamped first, since casting a huge double is undefined.
    const auto number = value.isString() ? (double) value.toString().getLargeIntValue() : (double) value;

    if (! std::isfinite (number))
        return 0;

    return (int) juce::jlimit ((double) -maxCoordinate, (double) maxCoordinate, number);
}

double readReal (const juce::var& value, double defaultValue)
{
    if (value.isVoid())
        return defaultValue;

    const auto number = parseNumber (value);
    return std::isfinite (number) ? juce::jlimit ((double) -maxCoordinate, (double) maxCoordinate, number) : defaultValue;
}

float readExtent (const juce::var& value, float defaultValue)
{
    const auto number = readReal (value, (double) defaultValue);
    // Zero is kept as a valid extent; only negative values fall back.
    return number >= 0.0 ? (float) number : defaultValue;
}

int lineHalfThickness (float thickness)
{
    // Rounds up so an odd thickness is not cut off: 3 gives 2, as does 4.
    return (int) std::ceil (thickness * 0.5f);
}

int readDesignWidth (const juce::ValueTree& ui, int whenAbsent)
{
    return readDesignSize (ui, VLIds::width, whenAbsent, defaultDesignWidth);
}

int readDesignHeight (const juce::ValueTree& ui, int whenAbsent)
{
    return readDesignSize (ui, VLIds::height, whenAbsent, defaultDesignHeight);
}

juce::Rectangle<int> elementBounds (const juce::ValueTree& element, float scale)
{
    if (element.hasType (VLIds::line))
    {
        const auto half = lineHalfThickness (readExtent (element[VLIds::lineThickness], 1.0f));
        const auto x1 = readProperty (element, VLIds::x1, 0), y1 = readProperty (element, VLIds::y1, 0);
        const auto x2 = readProperty (element, VLIds::x2, 0), y2 = readProperty (element, VLIds::y2, 0);

        // The end points may come in either order. From (10, 20) to (50, 20) with thickness 3,
        // half is 2, so scale 2 gives x 16, y 36, width 88 and height 8. Without the added halves
        // a level line would have no height.
        return { truncated ((float) (juce::jmin (x1, x2) - half) * scale),
                 truncated ((float) (juce::jmin (y1, y2) - half) * scale),
                 truncated ((float) (std::abs (x2 - x1) + 2 * half) * scale),
                 truncated ((float) (std::abs (y2 - y1) + 2 * half) * scale) };
    }

    const auto x = readProperty (element, VLIds::x, 0);
    const auto y = readProperty (element, VLIds::y, 0);
    const auto width = readProperty (element, VLIds::width, defaultElementWidth);
    const auto height = readProperty (element, VLIds::height, defaultElementHeight);

    // Scaling is measured from y = -50, which therefore stays put at every scale. At scale 2, y =
    // 20 becomes 70 * 2 - 50 = 90; at scale 1 it is unchanged.
    return { truncated ((float) x * scale),
             truncated ((float) (y + verticalOffset) * scale - (float) verticalOffset),
             truncated ((float) width * scale),
             truncated ((float) height * scale) };
}

bool isCoordinate (const juce::Identifier& property)
{
    for (const auto* name : { &VLIds::x, &VLIds::y, &VLIds::width, &VLIds::height,
                              &VLIds::x1, &VLIds::y1, &VLIds::x2, &VLIds::y2 })
        if (property == *name)
            return true;

    return false;
}
} // namespace VLPanelGeometry
