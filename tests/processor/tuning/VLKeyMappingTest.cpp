/*
 * Checks how keyboard mapping text turns into a mapping: seven header values, then one line per
 * key, with comment lines starting with "!" skipped. The tests hand text to parseKeyMappingText
 * and compare the fields of the result, while refused text goes through errorOf so that the thrown
 * message can be compared as a string. The default mapping and the one generated for a given A4
 * are checked both by field and by the exact text they carry. The tests share only one constant
 * sample text, so their order does not matter.
 */
#include "processor/tuning/VLKeyMapping.h"

#include <gtest/gtest.h>

using namespace Tunings;

namespace
{
// Returns the message of the TuningError that parsing throws, or a marker string when the text is
// accepted. An exception of another type is not caught here and fails the test that called it.
std::string errorOf (const std::string& text)
{
    try
    {
        parseKeyMappingText (text);
    }
    catch (const TuningError& error)
    {
        return error.getMessage();
    }

    return "(no error)";
}

// In order: map size 12, first and last note 0 and 127, scale root 60, reference note 69, its
// frequency 440.0 and octave degree 12. Twelve key lines follow, where a number is a scale degree
// and x leaves the key unmapped.
const char* const twelveKeyWhiteNotes = "! white keys only\n"
                                        "12\n"
                                        "0\n"
                                        "127\n"
                                        "60\n"
                                        "69\n"
                                        "440.0\n"
                                        "12\n"
                                        "! mapping\n"
                                        "0\n"
                                        "x\n"
                                        "2\n"
                                        "x\n"
                                        "4\n"
                                        "5\n"
                                        "x\n"
                                        "7\n"
                                        "x\n"
                                        "9\n"
                                        "x\n"
                                        "11\n";
} // namespace

TEST (KeyMapping, ReadsHeaderAndKeysWithUnmappedKeys)
{
    const auto mapping = parseKeyMappingText (twelveKeyWhiteNotes);

    EXPECT_EQ (mapping.name, "Mapping from patch");
    EXPECT_EQ (mapping.mapSize, 12);
    EXPECT_EQ (mapping.firstMidiNote, 0);
    EXPECT_EQ (mapping.lastMidiNote, 127);
    EXPECT_EQ (mapping.scaleZeroNote, 60);
    EXPECT_EQ (mapping.referenceNote, 69);
    EXPECT_DOUBLE_EQ (mapping.referenceFrequency, 440.0);
    // The reference pitch is a ratio to the frequency of MIDI note 0, not a value in Hz.
    EXPECT_DOUBLE_EQ (mapping.referencePitch, 440.0 / midiNoteZeroFrequency);
    EXPECT_EQ (mapping.octaveDegree, 12);
    // An x is stored as -1, so the list keeps one entry per key and a key's position still gives
    // its offset from the root.
    EXPECT_EQ (mapping.keys, (std::vector<int32_t> { 0, -1, 2, -1, 4, 5, -1, 7, -1, 9, -1, 11 }));
    // The raw text keeps the comment lines too, not just the values read from it.
    EXPECT_EQ (mapping.rawText, twelveKeyWhiteNotes);
}

TEST (KeyMapping, LineEndingsOfEveryKindReadTheSame)
{
    const std::string text = twelveKeyWhiteNotes;
    const auto reference = parseKeyMappingText (text);

    for (const char* ending : { "\r\n", "\r" })
    {
        std::string converted;
        // Swaps each line feed for the ending under test and leaves the other characters alone.
        // The text must then read back with plain line feeds, or the comparison of the raw texts
        // below fails.
        for (const auto c : text)
            converted += c == '\n' ? std::string (ending) : std::string (1, c);

        const auto mapping = parseKeyMappingText (converted);
        EXPECT_EQ (mapping.keys, reference.keys);
        EXPECT_EQ (mapping.referenceNote, reference.referenceNote);
        EXPECT_EQ (mapping.rawText, reference.rawText);
    }

    // Without an ending on its last line.
    EXPECT_EQ (parseKeyMappingText (text.substr (0, text.size() - 1)).keys, reference.keys);
}

TEST (KeyMapping, BadTextIsRefusedWithItsMessage)
{
    struct Case
    {
        const char* text;
        // A std::string and not a char pointer, because one expected message holds a NUL character
        // and would be cut off there.
        std::string message;
    };

    const Case cases[] = {
        { "0\n0\n127\n60\n-1\n", "Invalid line 5. line='-1'. Bad character is '-/45'" },
        { "0\n0\n127\n60\n69\n440Hz\n0\n", "Invalid line 6. line='440Hz'. Bad character is 'H/72'" },
        { "0\n0\n\n", std::string ("Invalid line 3. line=''. Bad character is '") + '\0' + "/0'" },
        { "0\n0\n127\n", "Incomplete KBM stream. Only able to read 3 lines. Read up to scale zero note." },
        { "", "Incomplete KBM stream. Only able to read 0 lines. Read up to map size." },
        { "0\n", "Incomplete KBM stream. Only able to read 1 lines. Read up to first midi note." },
        { "0\n0\n", "Incomplete KBM stream. Only able to read 2 lines. Read up to last midi note." },
        { "0\n0\n127\n60\n", "Incomplete KBM stream. Only able to read 4 lines. Read up to scale reference note." },
        { "0\n0\n127\n60\n69\n", "Incomplete KBM stream. Only able to read 5 lines. Read up to scale reference frequency." },
        { "0\n0\n127\n60\n69\n440\n", "Incomplete KBM stream. Only able to read 6 lines. Read up to scale degree." },
        { "3\n0\n127\n60\n60\n261.6\n0\n0\n1\n", "Different number of keys than mapping file indicates. Count is 3 and we parsed 2 keys." },
        // Refused so that no table of NaN, or of a million repeated scales, is ever built.
        { "0\n0\n127\n60\n69\n0\n0\n", "Invalid line 6. line='0'. The reference frequency must be a number above 0 Hz." },
        { "0\n0\n127\n60\n69\n0.0\n0\n", "Invalid line 6. line='0.0'. The reference frequency must be a number above 0 Hz." },
        { "0\n0\n127\n60\n69\nx\n0\n", "Invalid line 6. line='x'. The reference frequency must be a number above 0 Hz." },
        { "2\n0\n127\n60\n60\n261.6\n0\n0\n1000000\n",
          "Invalid line 9. line='1000000'. Scale degree 1000000 is above the largest supported degree, 1024." },
    };

    // The text is printed on failure, as the cases have no names of their own.
    for (const auto& c : cases)
        EXPECT_EQ (errorOf (c.text), c.message) << c.text;

    // Text after the last key is neither checked nor read.
    EXPECT_NO_THROW (parseKeyMappingText ("1\n0\n127\n60\n60\n261.6\n0\n0\nanything -at all\n"));
}

TEST (KeyMapping, DefaultIsLinearWithMiddleCAsRootAndReference)
{
    const auto mapping = defaultKeyMapping();

    EXPECT_EQ (mapping.mapSize, 0);
    EXPECT_EQ (mapping.firstMidiNote, 0);
    EXPECT_EQ (mapping.lastMidiNote, 127);
    EXPECT_EQ (mapping.scaleZeroNote, 60);
    EXPECT_EQ (mapping.referenceNote, 60);
    EXPECT_DOUBLE_EQ (mapping.referenceFrequency, 261.62556530059874);
    // Middle C lies five octaves above MIDI note 0, and 2 to the power 5 is 32.
    EXPECT_DOUBLE_EQ (mapping.referencePitch, 32.0);
    EXPECT_EQ (mapping.octaveDegree, 0);
    EXPECT_TRUE (mapping.keys.empty());
    EXPECT_TRUE (mapping.name.empty());
    // The text gives the frequency with six significant digits, while the field above holds the
    // full value.
    EXPECT_EQ (mapping.rawText, "! Default KBM file\n0\n0\n127\n60\n60\n261.626\n0\n");

    // Its text reads back as the same mapping.
    const auto reread = parseKeyMappingText (mapping.rawText);
    EXPECT_EQ (reread.referenceNote, 60);
    // Compared with the rounded 261.626, because that is what the text says; the exact
    // 261.62556530059874 would miss this tolerance.
    EXPECT_NEAR (reread.referenceFrequency, 261.626, 1e-9);
}

TEST (KeyMapping, GeneratedA4MappingPinsNote69WithSixSignificantDigits)
{
    // The scale root stays at note 60 although the fixed frequency belongs to note 69, so a scale
    // still starts on middle C when A4 is moved.
    const auto mapping = keyMappingForA69 (432.0);

    EXPECT_EQ (mapping.mapSize, 0);
    EXPECT_EQ (mapping.scaleZeroNote, 60);
    EXPECT_EQ (mapping.referenceNote, 69);
    EXPECT_DOUBLE_EQ (mapping.referenceFrequency, 432.0);
    EXPECT_EQ (mapping.name, "Mapping from patch");
    // The frequency is written without trailing zeros, as 432 and not 432.000.
    EXPECT_EQ (mapping.rawText,
               "! Automatically generated mapping, tuning note 69 to 432 Hz\n"
               "!\n"
               "! Size of map\n0\n"
               "! First and last MIDI notes to map - map the entire keyboard\n0\n127\n"
               "! Middle note where the first entry in the scale is mapped.\n60\n"
               "! Reference note where frequency is fixed\n69\n"
               "! Frequency for MIDI note 69\n432\n"
               "! Scale degree for formal octave. This is an empty mapping, so:\n0\n"
               "! Mapping. This is an empty mapping so list no keys\n");

    // The mapping holds the frequency as its text gives it: 261.6255653 is rounded to 261.626,
    // whereas 442.125 has just six digits and comes through unchanged.
    EXPECT_DOUBLE_EQ (keyMappingForA69 (261.6255653).referenceFrequency, 261.626);
    EXPECT_DOUBLE_EQ (keyMappingForA69 (442.125).referenceFrequency, 442.125);
}
