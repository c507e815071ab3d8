/*
 * Checks the functions that turn text into notes, gains, colours and justification flags, along
 * with the fade curve, random ids, regex search and child lookup in a tree. Most tests run a table
 * of inputs and expected results through one function and print the input of a row that fails, so
 * a new case is usually one new row. The tables also fix what unreadable text gives, which differs
 * between functions: -1 or 0 for notes, a factor of 0 for a gain without dB, transparent black for
 * a colour. No test depends on state left by another.
 */
#include <foundation/ids/VLIds.h>
#include <foundation/parsing/VLValueParsers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
struct NoteCase
{
    const char* text;
    int expected;
};

// A name gives (octave + 2) * 12 plus the semitone of its letter, so C3 is 5 * 12 = 60 and G8 is
// 10 * 12 + 7 = 127. A missing octave counts as 1, which makes both a bare C and an empty text 36.
// E#, Cb and Fb are not taken as other spellings of their neighbours and give -1. A plain number
// passes through, so the result for the text "-1" looks the same as a rejection.
TEST (VLValueParsers, NoteNamesCoverTheWholeMidiRangeAndRejectUnknownNames)
{
    const NoteCase cases[] = {
        { "C3", 60 },   { "c#3", 61 },  { "Bb2", 58 },  { "bb2", 58 },  { "Db3", 61 },
        { "A-1", 21 },  { "C-2", 0 },   { "G8", 127 },  { "C", 36 },    { "C# 3", 61 },
        { " eb 4", 75 }, { "B3", 71 },  { "Gb-2", 6 },  { "Ab0", 32 },
        { "E#3", -1 },  { "H3", -1 },   { "Cb3", -1 },  { "Fb3", -1 },  { "X", -1 },
        { "60", 60 },   { "-1", -1 },   { "", 36 },     { "   ", 36 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseNoteName (c.text), c.expected) << "\"" << c.text << "\"";
}

// Without a letter from A to G the text is read as a number, so an empty text gives 0 here where
// parseNoteName gives 36, and H3 gives 0 instead of -1. Db has a letter but no octave: 3 * 12 + 1
// = 37.
TEST (VLValueParsers, NoteValuesAreNamesOnlyWhenTheyHoldANoteLetter)
{
    const NoteCase cases[] = {
        { "60", 60 }, { "c3", 60 }, { "-1", -1 }, { "x", 0 }, { "", 0 }, { "  72", 72 },
        { "127", 127 }, { "H3", 0 }, { "  -5", -5 }, { "Db", 37 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseNoteValue (c.text), c.expected) << "\"" << c.text << "\"";
}

TEST (VLValueParsers, HugeOctaveNumbersSaturateInsteadOfOverflowing)
{
    // (2147483647 + 2) * 12 does not fit an int. The result must stop at the limit on its own
    // side, because a wrapped product could land on a valid note number.
    EXPECT_EQ (parseNoteName ("C2147483647"), std::numeric_limits<int>::max());
    EXPECT_EQ (parseNoteName ("B-2147483647"), std::numeric_limits<int>::min());
}

// One text with its result from both gain parsers. The two columns are not always conversions of
// each other: a factor of 0 or -3 has no decibel value, so parseDecibels reports its floor of
// -100.
struct GainCase
{
    const char* text;
    double decibels;
    double linear;
};

TEST (VLValueParsers, DecibelAndLinearGainForms)
{
    // 0.05 is 1 / 20, so this is 10 to the power -0.3, about 0.501187.
    const auto minus6 = std::pow (10.0, -6.0 * 0.05);

    // Text marked dB is limited to +24 dB, and from -100 dB down its factor is exactly 0, not the
    // 1e-5 that the formula would give. Unmarked text is a plain factor without an upper limit
    // here: "6 db" is the factor 6, or about 15.56 dB.
    const GainCase cases[] = {
        { "0", -100.0, 0.0 },
        { "1", 0.0, 1.0 },
        { "0.5", 20.0 * std::log10 (0.5), 0.5 },
        { "2", 20.0 * std::log10 (2.0), 2.0 },
        { "-3", -100.0, -3.0 },                     // a negative factor passes through unclamped
        { "1e-9", -100.0, 1e-9 },                   // never below -100 dB
        { "0dB", 0.0, 1.0 },
        { "-6dB", -6.0, minus6 },
        { " -6 dB", -6.0, minus6 },
        { "30dB", 24.0, std::pow (10.0, 24.0 / 20.0) },
        { "+30dB", 24.0, std::pow (10.0, 24.0 / 20.0) },
        { "-100dB", -100.0, 0.0 },
        { "-150dB", -100.0, 0.0 },
        { "-200dB", -100.0, 0.0 },
        { "dB", 0.0, 1.0 },                         // no number reads as 0 dB
        { "6 db", 20.0 * std::log10 (6.0), 6.0 },   // only "dB" marks decibels
        { "-3dB then 5dB", -3.0, std::pow (10.0, -3.0 * 0.05) },
        { "abc", -100.0, 0.0 },
        { "nan", -100.0, 0.0 },                     // non-finite text is unreadable
        { "inf", -100.0, 0.0 },
        { "nandB", 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (parseDecibels (c.text), c.decibels, 1e-9) << "\"" << c.text << "\"";
        EXPECT_NEAR (parseLinearGain (c.text), c.linear, 1e-9) << "\"" << c.text << "\"";
    }

    // These literals do not rest on the formulas used in the table.
    EXPECT_NEAR (parseLinearGain ("-6dB"), 0.501187, 1e-6);
    EXPECT_NEAR (parseLinearGain ("+30dB"), 15.85, 0.01);
}

TEST (VLValueParsers, ColoursByHexAndByName)
{
    struct ColourCase
    {
        const char* text;
        juce::uint32 argb;
    };

    // Only a '#' with six digits gets the alpha ff added. Other lengths are read as a bare hex
    // number, so #abc ends up with alpha 0. Colour names ignore case and outer spaces.
    const ColourCase cases[] = {
        { "#FF0000", 0xffff0000 },
        { "#00ff00", 0xff00ff00 },
        { "#80FF0000", 0x80ff0000 },
        { "FF0000", 0x00ff0000 },           // no '#': the digits are ARGB, so alpha 0
        { "#abc", 0x00000abc },
        { "0x12345678", 0x12345678 },
        { "123456789A", 0x3456789a },       // the last eight digits count
        { "", 0x00000000 },
        { "zzz", 0x00000000 },
        { "red", juce::Colours::red.getARGB() },
        { " White ", juce::Colours::white.getARGB() },
        { "cornflowerblue", juce::Colours::cornflowerblue.getARGB() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseColour (c.text).getARGB(), c.argb) << "\"" << c.text << "\"";
}

TEST (VLValueParsers, JustificationKeywordsAreCaseSensitive)
{
    struct JustificationCase
    {
        const char* vertical;
        const char* horizontal;
        int flags;
    };

    // The flags are sums of JUCE's bits: left 1, right 2, horizontally centred 4, top 8, bottom
    // 16, vertically centred 32. Each axis falls back to centred on its own, so "Top" with "left"
    // gives 32 + 1 = 33.
    const JustificationCase cases[] = {
        { "top", "left", 9 },   { "bottom", "right", 18 }, { "", "", 36 },
        { "top", "", 12 },      { "", "right", 34 },       { "Top", "left", 33 },
        { "middle", "Left", 36 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseJustification (c.vertical, c.horizontal).getFlags(), c.flags)
            << c.vertical << "/" << c.horizontal;
}

// With true the function gives the fade-out gain sqrt(1 - x), with false the fade-in gain sqrt(x).
// The position is rounded to hundredths first, so 0.005 counts as 0.01 and gives sqrt(0.99).
TEST (VLValueParsers, EqualPowerFadeIsQuantisedAndClamped)
{
    EXPECT_FLOAT_EQ (equalPowerFadeGain (0.5f, true), std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (equalPowerFadeGain (0.5f, false), std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (equalPowerFadeGain (0.0f, true), 1.0f);
    EXPECT_FLOAT_EQ (equalPowerFadeGain (0.0f, false), 0.0f);
    EXPECT_FLOAT_EQ (equalPowerFadeGain (0.004f, true), 1.0f);  // rounds to entry 0
    EXPECT_FLOAT_EQ (equalPowerFadeGain (0.005f, true), std::sqrt (0.99f)); // halves away from zero
    EXPECT_FLOAT_EQ (equalPowerFadeGain (1.7f, true), 0.0f);
    EXPECT_FLOAT_EQ (equalPowerFadeGain (1.7f, false), 1.0f);
    EXPECT_FLOAT_EQ (equalPowerFadeGain (-3.0f, true), 1.0f);
    // Comparisons with NaN are false, so it can slip through a plain range check; it has to count
    // as position 0, where the fade-out gain is 1.
    EXPECT_FLOAT_EQ (equalPowerFadeGain (std::nanf (""), true), 1.0f);

    // Equal power: the two gains' squares sum to one at every step.
    for (int i = 0; i <= 100; ++i)
    {
        const auto x = (float) i / 100.0f;
        const auto in = equalPowerFadeGain (x, false);
        const auto out = equalPowerFadeGain (x, true);
        EXPECT_NEAR (in * in + out * out, 1.0f, 1e-5f) << x;
    }
}

TEST (VLValueParsers, RandomIdsStartWithALetterAndHaveElevenCharacters)
{
    std::set<juce::String> seen;

    for (int i = 0; i < 500; ++i)
    {
        const auto id = createRandomId();
        // A wrong length ends the test here, before id[0] is read.
        ASSERT_EQ (id.length(), 11) << id;
        // isLetter also accepts letters outside ASCII, hence the extra limit on the character
        // code.
        EXPECT_TRUE (juce::CharacterFunctions::isLetter (id[0]) && id[0] < 128) << id;
        EXPECT_TRUE (id.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) << id;
        seen.insert (id);
    }

    // The ids are random, so up to four repeats among the 500 are tolerated.
    EXPECT_GT (seen.size(), 495u);
}

TEST (VLValueParsers, RegexSearchReturnsTheMatchThenItsGroups)
{
    // The pattern needs at least one character on each side of the bracketed number. Entry 0 is
    // the whole match, which here is the whole name.
    const auto copyNumber = regexSearchGroups (".+(\\([0-9]+\\)).+", "Piano (2).zip");
    EXPECT_EQ (copyNumber, juce::StringArray ({ "Piano (2).zip", "(2)" }));

    EXPECT_TRUE (regexSearchGroups (".+(\\([0-9]+\\)).+", "Piano.zip").isEmpty());
    // A group that took no part in the match keeps its place as an empty string, so the later
    // group stays at index 2.
    EXPECT_EQ (regexSearchGroups ("b(x)?(c)", "abcd"), juce::StringArray ({ "bc", "", "c" }));
    EXPECT_EQ (regexSearchGroups ("é(.)", "café!"), juce::StringArray ({ "é!", "!" }));
}

TEST (VLValueParsers, InvalidRegexFindsNothingInsteadOfThrowing)
{
    // Each pattern is malformed in its own way: an open group, an open set, a repeat with nothing
    // before it, reversed repeat limits, a lone backslash. The searched text holds the first three
    // literally, so a fallback to plain text search would find them and fail the test.
    for (const auto* pattern : { "(", "[a-", "*x", "a{2,1}", "\\" })
    {
        juce::StringArray result;
        EXPECT_NO_THROW (result = regexSearchGroups (pattern, "anything ( [a- *x"));
        EXPECT_TRUE (result.isEmpty()) << pattern;
    }
}

TEST (VLValueParsers, UIElementTypes)
{
    for (const auto* type : { "button", "control", "image", "label", "labeled-knob", "labeledKnob",
                              "multiFrameImage", "menu", "xyPad" })
        EXPECT_TRUE (isUIElementType (juce::Identifier (type))) << type;

    for (const auto* type : { "group", "Button", "knob", "ui" })
        EXPECT_FALSE (isUIElementType (juce::Identifier (type))) << type;

    EXPECT_FALSE (isUIElementType (juce::Identifier()));
}

// Indices count only children of the asked type: g2 is the fifth child but the third group, so its
// index is 2. ValueTree objects are handles to shared nodes and compare by node, which is why g0
// still equals the child after being copied into the list.
TEST (VLValueParsers, ChildrenOfTypeAreCountedAmongMixedSiblings)
{
    juce::ValueTree parent ("groups");
    const juce::ValueTree g0 (VLIds::group), other ("effects"), g1 (VLIds::group), g2 (VLIds::group);

    for (auto child : { g0, other, g1, juce::ValueTree ("tags"), g2 })
        parent.appendChild (child, nullptr);

    EXPECT_EQ (indexOfChildOfType (VLIds::group, parent, g0), 0);
    EXPECT_EQ (indexOfChildOfType (VLIds::group, parent, g2), 2);
    EXPECT_EQ (indexOfChildOfType (VLIds::group, parent, other), -1);
    EXPECT_EQ (indexOfChildOfType (VLIds::group, parent, g2.createCopy()), -1); // an equal copy is not the child
    EXPECT_EQ (indexOfChildOfType (VLIds::group, juce::ValueTree(), g0), -1);

    EXPECT_EQ (getChildOfTypeAtIndex (parent, VLIds::group, 0), g0);
    EXPECT_EQ (getChildOfTypeAtIndex (parent, VLIds::group, 2), g2);
    EXPECT_FALSE (getChildOfTypeAtIndex (parent, VLIds::group, 3).isValid());
    EXPECT_FALSE (getChildOfTypeAtIndex (parent, VLIds::group, -1).isValid());
    EXPECT_FALSE (getChildOfTypeAtIndex (juce::ValueTree(), VLIds::group, 0).isValid());
}
} // namespace
