#include <foundation/parsing/VLNumberParser.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace
{
constexpr auto infinity = std::numeric_limits<double>::infinity();

std::uint64_t bitsOf (double value) { return std::bit_cast<std::uint64_t> (value); }

// Texts JUCE's reader takes without overflowing: the parser must read each bit for bit as it does.
const char* const ordinaryTexts[] = {
    "0", "1", "-1", "+2.5", "0.1", "-0", "007.25", ".5", "5.", "-.75", "  \t\n 42", "3.14159265358979323846",
    "123456789012345678901234567890", "0.000000000000000000000000012345678901234567890123",
    "1e10", "1E-10", "2.5e+3", "1e308", "1.7976931348623157e308", "2e308", "4.9e-324", "1e-308",
    "1e400", "-1e400", "1e-400", "-1e-400", "0e400", "1e999999999", "1e-999999999", "1e0000000000000007",
    "nan", "NaN", "-nan", "inf", "-Inf", "infinity", "-6dB", "1.5e3x", "1e", "1e+", "1e-", "e5", "-", ".",
    "", "   ", "abc", "1,5", "0x10", "12 34",
};

struct SaturatedCase
{
    const char* text;
    const char* sameAs; // the text with its exponent cut to nine nines, which JUCE reads without overflow
    double expected;
};

// Exponents JUCE 7.0.5 adds up in an int until it overflows (with "1e4294967297" it would wrap to 1e1).
const SaturatedCase overflowingTexts[] = {
    { "1e99999999999999999999", "1e999999999", infinity },
    { "-1e99999999999999999999", "-1e999999999", -infinity },
    { "1e-99999999999999999999", "1e-999999999", 0.0 },
    { "-2.5e-99999999999999999999", "-2.5e-999999999", -0.0 },
    { "1e4294967297", "1e999999999", infinity },
    { "1E-4294967297", "1E-999999999", 0.0 },
    { "12345678901234567890123e2147483647", "12345678901234567890123e999999999", infinity },
    { "0.000000000000000000000000000001e+2147483648", "0.000000000000000000000000000001e+999999999", infinity },
    { "  +7.5E+00012345678901 and more", "  +7.5E+999999999 and more", infinity },
    { "000000000e0999999999999999999999999999", "000000000e999999999", infinity }, // a zero mantissa as "0e400"
    { "-0e-99999999999", "-0e-999999999", -0.0 },
    { ".e99999999999", ".e999999999", 0.0 },                                       // no digits: no number at all
};
} // namespace

TEST (VLNumberParser, ReadsEveryTextAsJuceDoes)
{
    for (const auto* text : ordinaryTexts)
        EXPECT_EQ (bitsOf (parseNumber (juce::String (text))), bitsOf (juce::String (text).getDoubleValue())) << "\"" << text << "\"";
}

TEST (VLNumberParser, OverflowingExponentsSaturate)
{
    for (const auto& c : overflowingTexts)
    {
        EXPECT_EQ (bitsOf (parseNumber (juce::String (c.text))), bitsOf (c.expected)) << "\"" << c.text << "\"";
        EXPECT_EQ (bitsOf (parseNumber (juce::String (c.text))), bitsOf (juce::String (c.sameAs).getDoubleValue())) << "\"" << c.text << "\"";
    }
}

TEST (VLNumberParser, VarsThatAreNotTextConvertAsJuceConverts)
{
    const juce::var values[] = { juce::var(), juce::var (7), juce::var ((juce::int64) 1 << 40), juce::var (-2.5),
                                 juce::var (true), juce::var (juce::Array<juce::var> { 1, 2 }) };

    for (const auto& value : values)
        EXPECT_EQ (bitsOf (parseNumber (value)), bitsOf ((double) value)) << value.toString();

    EXPECT_EQ (parseNumber (juce::var ("-6dB")), -6.0);
    EXPECT_EQ (parseNumber (juce::var ("1e99999999999999999999")), infinity);
}
