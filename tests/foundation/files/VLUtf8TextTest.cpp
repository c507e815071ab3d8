#include "foundation/files/VLUtf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

// Well-formed UTF-8 passes untouched; each byte that starts no well-formed sequence
// (cut off, stray continuation, overlong, surrogate, above U+10FFFF) becomes U+FFFD.
TEST (Utf8Text, DecodesWellFormedTextAndReplacesEveryBrokenByte)
{
    const struct { std::string bytes; bool valid; const char* decoded; } cases[] = {
        { "", true, "" },
        { "Lib/Piano.vlpreset", true, "Lib/Piano.vlpreset" },
        { "Fl\xc3\xbcgel \xe2\x82\xac \xf0\x9f\x8e\xb9", true, "Fl\xc3\xbcgel \xe2\x82\xac \xf0\x9f\x8e\xb9" },
        { "Lib/x\xc3", false, "Lib/x\xef\xbf\xbd" },
        { "Lib/\xc3/x.txt", false, "Lib/\xef\xbf\xbd/x.txt" },
        { "\x80\xbf", false, "\xef\xbf\xbd\xef\xbf\xbd" },
        { "\xc0\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd" },
        { "\xed\xa0\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "\xf4\x90\x80\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "\xff" "a", false, "\xef\xbf\xbd" "a" },
        { std::string ("ab\0\xc3", 4), true, "ab" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decoded);
        EXPECT_EQ (VLUtf8Text::isValid (c.bytes.data(), c.bytes.size()), c.valid);
        const auto decoded = VLUtf8Text::decode (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (decoded, utf8 (c.decoded));
        EXPECT_TRUE (VLUtf8Text::holdsValidUtf8 (decoded));
    }

    // An empty block's data may be null.
    EXPECT_TRUE (VLUtf8Text::isValid (nullptr, 0));
    EXPECT_TRUE (VLUtf8Text::decode (nullptr, 0).isEmpty());
}

// File text reads as JUCE reads it: UTF-8 with or without its mark, UTF-16 after its mark,
// Windows-1252 when the bytes are no UTF-8; overlong forms JUCE would let through are repaired.
TEST (Utf8Text, ReadsFileTextAsJuceDoesWithoutLettingBrokenSequencesThrough)
{
    const struct { std::string bytes; const char* text; } cases[] = {
        { "<a/>", "<a/>" },
        { "\xef\xbb\xbf<a>\xc3\xa9</a>", "<a>\xc3\xa9</a>" },
        { std::string ("\xff\xfe<\0a\0/\0>\0", 10), "<a/>" },
        { std::string ("\xfe\xff\0<\0a\0/\0>", 10), "<a/>" },
        { "<a>caf\xe9</a>", "<a>caf\xc3\xa9</a>" },
        { "<a>\xc0\xbc</a>", "<a>\xef\xbf\xbd\xef\xbf\xbd</a>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto text = VLUtf8Text::decodeFileText (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text, utf8 (c.text));
        EXPECT_TRUE (VLUtf8Text::holdsValidUtf8 (text));
    }
}
