/*
 * Checks how Scala scale text becomes a list of tones: a description line, a note count, then one
 * tone per line, given in cents or as a ratio. Single tone lines go straight to parseTone, and
 * whole texts go through parseScaleText, which must number the lines so that its errors name the
 * right one. Refused text is compared by its full message. The default scale is checked last,
 * against twelve equal steps.
 */
#include "processor/tuning/VLScaleDefinition.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tunings;

namespace
{
// Gives the thrown message as a string, or a marker when the text is accepted, so that accepted
// text shows up as a plain mismatch.
std::string errorOf (const std::string& text)
{
    try
    {
        parseScaleText (text);
    }
    catch (const TuningError& error)
    {
        return error.what();
    }

    return "(no error)";
}
} // namespace

TEST (ScaleDefinition, ToneLinesAreCentsWhenTheyHoldAPointAndRatiosOtherwise)
{
    struct Case
    {
        const char* line;
        int32_t kind;
        double cents;
        // A tone given in cents keeps the ratio 1/1, so the numerator and denominator mean
        // something only for tones given as ratios.
        int64_t numerator, denominator;
    };

    // A point anywhere in the number part decides for cents, so "1.5/1" is 1.5 cents and not a
    // fifth. A ratio without a slash is over 1, which makes " 2" an octave of 1200 cents. Leading
    // blanks and text after the number are allowed, and cents may be negative.
    const Case cases[] = {
        { "3/2", ScaleTone::givenAsRatio, 1200.0 * std::log2 (1.5), 3, 2 },
        { "700.0", ScaleTone::givenInCents, 700.0, 1, 1 },
        { "1.5/1", ScaleTone::givenInCents, 1.5, 1, 1 },           // holds a point
        { " 2", ScaleTone::givenAsRatio, 1200.0, 2, 1 },
        { "  5/4 major third", ScaleTone::givenAsRatio, 1200.0 * std::log2 (1.25), 5, 4 },
        { "-25.5", ScaleTone::givenInCents, -25.5, 1, 1 },
        { "81/80", ScaleTone::givenAsRatio, 1200.0 * std::log2 (81.0 / 80.0), 81, 80 },
    };

    for (const auto& c : cases)
    {
        const auto tone = parseTone (c.line, 4);
        EXPECT_EQ (tone.kind, c.kind) << c.line;
        EXPECT_NEAR (tone.cents, c.cents, 1e-9) << c.line;
        EXPECT_EQ (tone.numerator, c.numerator) << c.line;
        EXPECT_EQ (tone.denominator, c.denominator) << c.line;
        // The value counts octaves, starting at 1 for the root: 700 cents give 700 / 1200 + 1,
        // about 1.583, and an octave gives 2.
        EXPECT_DOUBLE_EQ (tone.value, c.cents / 1200.0 + 1.0) << c.line;
        // The text is the line as given, with its leading blanks and trailing words.
        EXPECT_EQ (tone.text, c.line);
        EXPECT_EQ (tone.lineNumber, 4);
    }

    EXPECT_NEAR (parseTone ("3/2", 1).cents, 701.955, 0.001);
}

TEST (ScaleDefinition, ToneLinesWithoutAPitchAreRefusedNamingTheLine)
{
    struct Case
    {
        const char* line;
        int32_t lineNumber;
        const char* message;
    };

    // A ratio needs both parts above zero, as 0/1 has no finite logarithm and 3/0 no value.
    // "1e999." has a point and so is read as cents, but it is too large for a double. With line
    // number -1 the message leaves the number out.
    const Case cases[] = {
        { "abc", 7, "Invalid tone in SCL file.Line 7. Line is 'abc'." },
        { "0/1", 3, "Invalid tone in SCL file.Line 3. Line is '0/1'." },
        { "3/0", 3, "Invalid tone in SCL file.Line 3. Line is '3/0'." },
        { "-3/2", 5, "Invalid tone in SCL file.Line 5. Line is '-3/2'." },     // no logarithm of a negative ratio
        { "3/-2", 5, "Invalid tone in SCL file.Line 5. Line is '3/-2'." },
        { "1e999.", 2, "Invalid tone in SCL file.Line 2. Line is '1e999.'." },
        { "abc", -1, "Invalid tone in SCL file. Line is 'abc'." },
    };

    for (const auto& c : cases)
    {
        try
        {
            parseTone (c.line, c.lineNumber);
            // Reached only when nothing was thrown; without it an accepted line would pass
            // unnoticed.
            ADD_FAILURE() << c.line << " was accepted";
        }
        catch (const TuningError& error)
        {
            EXPECT_STREQ (error.what(), c.message);
        }
    }
}

TEST (ScaleDefinition, ReadsDescriptionCountAndTonesSkippingComments)
{
    // Comments and blank lines may stand between tones. Reading stops once the announced five
    // tones are found, so the last line is not taken for a sixth.
    const auto scale = parseScaleText ("! pentatonic.scl\n"
                                       "!\n"
                                       "Just pentatonic\n"
                                       " 5\n"
                                       "!\n"
                                       " 9/8\n"
                                       "\n"
                                       " 5/4\n"
                                       " 701.955\n"
                                       " 5/3\n"
                                       " 2/1\n"
                                       "trailing text after the last tone\n");

    EXPECT_EQ (scale.name, "Scale from patch");
    EXPECT_EQ (scale.description, "Just pentatonic");
    EXPECT_EQ (scale.noteCount, 5);
    ASSERT_EQ (scale.tones.size(), 5u);
    EXPECT_EQ (scale.tones[0].numerator, 9);
    EXPECT_EQ (scale.tones[0].lineNumber, 6);
    EXPECT_EQ (scale.tones[1].lineNumber, 8);        // the empty line counts as a line
    EXPECT_EQ (scale.tones[2].kind, ScaleTone::givenInCents);
    EXPECT_EQ (scale.tones[4].numerator, 2);
    // Comments are kept in the raw text, though they are skipped when the values are read.
    EXPECT_EQ (scale.rawText.substr (0, 17), "! pentatonic.scl\n");
    EXPECT_EQ (scale.rawText.back(), '\n');
}

TEST (ScaleDefinition, LineEndingsOfEveryKindReadTheSame)
{
    const std::string lines[] = { "! x.scl", "Three", " 3", " 400.0", " 3/2", " 2/1" };

    // Joins the lines with the given ending, and adds one after the last line only if asked, so
    // the same content can be built in each form.
    auto join = [&] (const char* ending, bool endLastLine)
    {
        std::string text;
        for (size_t i = 0; i < std::size (lines); ++i)
            text += lines[i] + (i + 1 < std::size (lines) || endLastLine ? ending : "");
        return text;
    };

    const auto reference = parseScaleText (join ("\n", true));

    for (const auto& text : { join ("\r\n", true), join ("\r", true), join ("\n", false), join ("\r\n", false) })
    {
        const auto scale = parseScaleText (text);
        // The reference ends in a line feed, so a text without a last ending must have one added
        // to match.
        EXPECT_EQ (scale.rawText, reference.rawText);
        EXPECT_EQ (scale.description, "Three");
        ASSERT_EQ (scale.tones.size(), 3u);

        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (scale.tones[i].text, reference.tones[i].text);
            EXPECT_EQ (scale.tones[i].value, reference.tones[i].value);
            // Were "\r\n" counted as two line ends, these numbers would drift apart from the
            // reference.
            EXPECT_EQ (scale.tones[i].lineNumber, reference.tones[i].lineNumber);
        }
    }
}

TEST (ScaleDefinition, IncompleteOrInconsistentTextIsRefusedWithItsMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
    };

    // A count below 1 is refused. A blank line is skipped between tones but not where the count
    // belongs, so it reads as 0. The text that announces 12 notes lists ten steps in cents and one
    // ratio, hence the array size of 11. Comment lines are included in the number of lines read,
    // which is why a text of two comments reports 2.
    const Case cases[] = {
        { "desc\n 0\n", "Invalid SCL note count." },
        { "desc\n -2\n 2/1\n", "Invalid SCL note count." },
        { "desc\n\n 2/1\n", "Invalid SCL note count." },                // an empty count line reads 0
        { "desc\n 12\n 100.0\n 200.0\n 300.0\n 400.0\n 500.0\n 600.0\n 700.0\n 800.0\n 900.0\n 1000.0\n 2/1\n",
          "Read fewer notes than count in file. Count = 12 notes. Array size = 11" },
        { "! only a comment\ndesc\n", "Incomplete SCL content. Only able to read 2 lines of data. Found content up to reading scale count." },
        { "! nothing but comments\n!\n", "Incomplete SCL content. Only able to read 2 lines of data. Found content up to reading header." },
        { "", "Incomplete SCL content. Only able to read 0 lines of data. Found content up to reading header." },
        { "desc\n 2\n 3/2\n abc\n", "Invalid tone in SCL file.Line 4. Line is ' abc'." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (errorOf (c.text), c.message) << c.text;
}

TEST (ScaleDefinition, DefaultIsTwelveToneEqualTemperament)
{
    const auto scale = defaultScale();

    EXPECT_EQ (scale.name, "Scale from patch");
    EXPECT_EQ (scale.description, "12 Tone Equal Temperament | ED2-12 - Equal division of harmonic 2 into 12 parts");
    ASSERT_EQ (scale.noteCount, 12);
    // Stops the test here if the size is wrong, since the checks below index up to tone 11.
    ASSERT_EQ (scale.tones.size(), 12u);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (scale.tones[(size_t) i].kind, ScaleTone::givenInCents);
        // The root is not listed: tone 0 is the first step above it, at 100 cents, and tone 10 is
        // at 1100.
        EXPECT_DOUBLE_EQ (scale.tones[(size_t) i].cents, 100.0 * (i + 1));
    }

    // The closing octave is given as a ratio, so its kind differs from the eleven steps before it.
    EXPECT_EQ (scale.tones[11].kind, ScaleTone::givenAsRatio);
    EXPECT_DOUBLE_EQ (scale.tones[11].cents, 1200.0);
}
