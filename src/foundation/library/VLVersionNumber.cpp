#include "foundation/library/VLVersionNumber.h"

#include <climits>
#include <cstdlib>

namespace
{
/** The leading decimal number as the C library reads it, clamped to int so that an
    overlong piece cannot overflow. */
int leadingNumber (const juce::String& piece)
{
    const auto value = std::strtol (piece.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
}
} // namespace

juce::String VLVersionNumber::toString() const
{
    return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
}

VLVersionNumber VLVersionNumber::fromString (const juce::String& text)
{
    VLVersionNumber version;
    int* const parts[] = { &version.major, &version.minor, &version.patch };

    int index = 0;
    int start = 0;

    // Split by hand: every '.' separates, so empty pieces keep their place ("1..3").
    while (index < 3 && start <= text.length())
    {
        auto end = text.indexOfChar (start, '.');

        if (end < 0)
            end = text.length();

        *parts[index++] = leadingNumber (text.substring (start, end));
        start = end + 1;
    }

    return version;
}
