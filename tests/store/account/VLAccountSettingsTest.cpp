/*
 * Tables of edge cases for two checks on stored login data: reading the expiry from its text, and
 * deciding whether a text can be a token at all. Neither needs a client or a server.
 */
#include "store/account/VLAccountSettings.h"
#include "store/credentials/VLCredentialBackend.h"

#include <gtest/gtest.h>

TEST (AccountSettings, aStoredExpiryIsADecimalThatFitsIn64Bits)
{
    // Unusable text gives 0 instead of a partial or clamped number: "12abc" isn't read as 12, and
    // one more than the largest 64-bit value gives 0, not that largest value.
    const struct { const char* text; juce::int64 expected; } cases[] = {
        { "1767225600000",         1767225600000 },
        { " 42 ",                  42 },
        { "",                      0 },
        { "soon",                  0 },
        { "12abc",                 0 },
        { "1.5e12",                0 },
        { "-5",                    -5 },
        { "9223372036854775807",   9223372036854775807LL },
        { "9223372036854775808",   0 },
        { "99999999999999999999",  0 },
        { "-9223372036854775809",  0 },
        { "-",                     0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLAccountSettings::parseExpiry (c.text), c.expected) << c.text;
}

TEST (AccountSettings, onlyPrintableTextWithoutSpacesIsATokenWeWrote)
{
    // The length limit is inclusive: 16384 characters pass and 16385 don't. A letter outside ASCII
    // is refused as well.
    const struct { juce::String token; bool plausible; } cases[] = {
        { "eyJhbGciOi.J9-_x", true },
        { "",                 false },
        { "a b",              false },
        { "ab\n",             false },
        { "a\tb",             false },
        { juce::String::fromUTF8 ("t\xc3\xa9st"), false },
        { juce::String::repeatedString ("a", 16 * 1024), true },
        { juce::String::repeatedString ("a", 16 * 1024 + 1), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isPlausibleStoreToken (c.token), c.plausible) << c.token.substring (0, 20);
}
