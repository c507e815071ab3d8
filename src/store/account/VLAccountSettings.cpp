/*
 * Turns the stored expiry text into a number, giving 0 for whatever does not fit, and reads a key
 * afresh from disk.
 */
#include "store/account/VLAccountSettings.h"

#include "foundation/settings/VLSettings.h"

#include <limits>

juce::int64 VLAccountSettings::parseExpiry (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto negative = trimmed.startsWithChar ('-');
    const auto digits = negative ? trimmed.substring (1) : trimmed;

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return 0;

    juce::uint64 value = 0;
    // The negative range reaches one further, to -9223372036854775808, so its limit is one larger.
    const auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max() + (negative ? 1u : 0u);

    for (auto c : digits)
    {
        const auto digit = (juce::uint64) (c - '0');

        // Tested before multiplying, so the sum cannot wrap: after 922337203685477580 a positive
        // number may take a 7 but not an 8.
        if (value > (limit - digit) / 10)
            return 0;

        value = value * 10 + digit;
    }

    // Negated while unsigned, since the lowest value has no positive signed counterpart.
    return negative ? (juce::int64) (0 - value) : (juce::int64) value;
}

juce::String VLAccountSettings::readFromDisk (const VLSettingsFile& settings, const juce::String& key)
{
    auto options = VLSettings::makeDefaultOptions();
    options.millisecondsBeforeSaving = -1;

    // A second reading through the guarded reader, under the settings lock; it changes nothing.
    const VLSettingsFile onDisk (settings.getFile(), options);
    return onDisk.getValue (key);
}
