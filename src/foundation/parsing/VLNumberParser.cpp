#include "foundation/parsing/VLNumberParser.h"

#include <limits>

namespace
{
using TextPointer = juce::String::CharPointerType;

bool isSign (juce::juce_wchar c) noexcept { return c == '-' || c == '+'; }

/** True when the exponent after the 'e' has more significant digits than an int can add up;
    negative tells its sign. */
bool isLongExponent (TextPointer p, bool& negative) noexcept
{
    negative = *p == '-';

    if (isSign (*p))
        ++p;

    while (*p == '0')
        ++p;

    for (int count = 0; p.isDigit(); ++p)
        if (++count > maximumReadableExponentDigits)
            return true;

    return false;
}
} // namespace

double parseNumber (const juce::String& text) noexcept
{
    // The number is walked as JUCE's reader walks it: whitespace, a sign, digits with at most
    // one point, then the exponent, which JUCE reads only after at least one digit.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negativeMantissa = *p == '-';

    if (isSign (*p))
        ++p;

    bool digitFound = false;

    for (bool pointFound = false; p.isDigit() || (! pointFound && *p == '.'); ++p)
    {
        pointFound = pointFound || *p == '.';
        digitFound = digitFound || *p != '.';
    }

    if (bool negativeExponent = false; digitFound && (*p == 'e' || *p == 'E') && isLongExponent (p + 1, negativeExponent))
    {
        // As JUCE reads any exponent beyond a double's range, a zero mantissa included ("0e400" is infinite).
        const auto magnitude = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
        return negativeMantissa ? -magnitude : magnitude;
    }

    return text.getDoubleValue();
}

double parseNumber (const juce::var& value) noexcept
{
    return value.isString() ? parseNumber (value.toString()) : (double) value;
}
