#include "foundation/parsing/VLNumberParser.h"

#include <optional>
#include <utility>

namespace
{
// More exponent digits than this can overflow JUCE's int accumulator; nine nines cannot,
// and already lie far beyond the range of a double in either direction.
constexpr int maximumExponentDigits = 9;

using TextPointer = juce::String::CharPointerType;

bool isSign (juce::juce_wchar c) noexcept { return c == '-' || c == '+'; }

/** The significant digits of the text's exponent (after its leading zeros), found as JUCE's
    reader walks the text, when there are more of them than an int can add up. */
std::optional<std::pair<TextPointer, TextPointer>> findLongExponent (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (isSign (*p))
        ++p;

    for (bool pointFound = false; p.isDigit() || (! pointFound && *p == '.'); ++p)
        pointFound = pointFound || *p == '.';

    if (*p != 'e' && *p != 'E')
        return std::nullopt;

    if (isSign (*++p))
        ++p;

    while (*p == '0')
        ++p;

    const auto digits = p;
    size_t count = 0;

    for (; p.isDigit(); ++p)
        ++count;

    if (count <= maximumExponentDigits)
        return std::nullopt;

    return std::pair { digits, p };
}
} // namespace

double parseNumber (const juce::String& text)
{
    const auto exponent = findLongExponent (text);

    if (! exponent)
        return text.getDoubleValue();

    const auto clamped = juce::String (text.getCharPointer(), exponent->first)
                         + juce::String::repeatedString ("9", maximumExponentDigits)
                         + juce::String (exponent->second);
    return clamped.getDoubleValue();
}

double parseNumber (const juce::var& value)
{
    return value.isString() ? parseNumber (value.toString()) : (double) value;
}
