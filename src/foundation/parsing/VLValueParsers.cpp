/*
 * Turns preset and UI texts into colours, justifications, notes and gains, and finds tree children
 * by type. The gain functions share one route: readNumber drops non-finite results,
 * readDecibelsBeforeMarker clamps a number marked "dB", and parseDecibels and parseLinearGain
 * convert in opposite directions, with -100 dB standing for silence. parseNoteValue hands a text
 * with a note letter on to parseNoteName. The fade lookup fills its table on first use and only
 * reads it afterwards.
 */
#include "foundation/parsing/VLValueParsers.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <array>
#include <cmath>
#include <regex>

namespace
{
constexpr double minimumDecibels = -100.0;
constexpr double maximumDecibels = 24.0;

// Index modulo 12 is the pitch class; the gaps keep the flats on their sharps' index + 12.
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
                                  "", "DB", "", "EB", "", "", "GB", "", "AB", "", "BB" };

/** The number the text starts with; a text spelling NaN or infinity counts as unreadable (0),
    so that a malformed gain can never reach the audio path as a non-finite factor. */
double readNumber (const juce::String& text)
{
    const auto value = parseNumber (text);
    return std::isfinite (value) ? value : 0.0;
}

// The marker is matched in exact letter case and the rest of the text is dropped: "-6 dB" gives
// -6, and "30dB" is cut to 24.
double readDecibelsBeforeMarker (const juce::String& text)
{
    return juce::jlimit (minimumDecibels, maximumDecibels, readNumber (text.upToFirstOccurrenceOf ("dB", false, false)));
}

// Entry i is the square root of 1 - i/100, falling from 1 to 0. The squares of entries i and 100 -
// i add up to 1, which keeps the summed power of a crossfade constant.
std::array<float, 101> makeFadeTable()
{
    std::array<float, 101> table {};

    for (size_t i = 0; i < table.size(); ++i)
        table[i] = std::sqrt (1.0f - (float) i / 100.0f);

    return table;
}
} // namespace

juce::Colour parseColour (const juce::String& text)
{
    auto argbText = text;

    // Only the seven-character form gets an opaque alpha in front: "#FF8000" becomes "FFFF8000". A
    // longer text such as "#80FF0000" keeps the alpha it brings.
    if (argbText.startsWithChar ('#') && argbText.length() == 7)
        argbText = "FF" + argbText.substring (1);

    // Only a fallback: a name such as "red" also contains hex digits, but the lookup finds the
    // name and ignores this value.
    const juce::Colour fromHexDigits ((juce::uint32) argbText.getHexValue32());
    return juce::Colours::findColourForName (argbText, fromHexDigits);
}

juce::Colour parseHexColour (const juce::String& text)
{
    // getHexValue32 skips non-hex characters and keeps the last eight digits.
    return juce::Colour ((juce::uint32) text.getHexValue32());
}

juce::Justification parseJustification (const juce::String& vertical, const juce::String& horizontal)
{
    // Each axis contributes one flag, the horizontal one joined by OR, so "top" with an unknown
    // horizontal text gives top and horizontally centred.
    int flags = juce::Justification::verticallyCentred;

    if (vertical == "top")
        flags = juce::Justification::top;
    else if (vertical == "bottom")
        flags = juce::Justification::bottom;

    if (horizontal == "left")
        flags |= juce::Justification::left;
    else if (horizontal == "right")
        flags |= juce::Justification::right;
    else
        flags |= juce::Justification::horizontallyCentred;

    return juce::Justification (flags);
}

int parseNoteValue (const juce::String& text)
{
    if (text.containsAnyOf ("abcdefgABCDEFG"))
        return parseNoteName (text);

    return text.getIntValue();
}

int parseNoteName (const juce::String& text)
{
    // '-' also starts the number, so that negative octaves split correctly: "C-2" gives "C" and
    // -2, hence note 0.
    const auto numberStart = text.indexOfAnyOf ("0123456789-");

    if (numberStart == 0)
        return text.getIntValue();

    auto name = text;
    // A name without a number gets the term of octave 1 (1 + 2), so "C" gives 36.
    juce::int64 octaveTerm = 3;

    if (numberStart > 0)
    {
        name = text.substring (0, numberStart);
        // The offset of 2 puts C3 at 12 * (3 + 2) = 60.
        octaveTerm = (juce::int64) text.substring (numberStart).getIntValue() + 2;
    }

    name = name.trim().toUpperCase();

    for (int index = 0; index < (int) std::size (noteNames); ++index)
    {
        if (name == noteNames[index])
        {
            // 64-bit so that an absurd octave number cannot overflow.
            const auto note = (juce::int64) (index % 12) + 12 * octaveTerm;
            return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                       (juce::int64) std::numeric_limits<int>::max(),
                                       note);
        }
    }

    // Spellings that the table lacks, such as "Cb" or "E#", end here.
    return -1;
}

double parseDecibels (const juce::String& text)
{
    if (text.contains ("dB"))
        return readDecibelsBeforeMarker (text);

    const auto gain = readNumber (text);

    // The logarithm has no finite value at or below zero, so these gains count as silence.
    if (gain <= 0.0)
        return minimumDecibels;

    // A factor of 0.5 gives about -6.02 dB. Only the lower end is limited here: a factor of 100
    // gives 40 dB.
    return juce::jmax (minimumDecibels, 20.0 * std::log10 (gain));
}

double parseLinearGain (const juce::String& text)
{
    if (text.contains ("dB"))
    {
        const auto decibels = readDecibelsBeforeMarker (text);
        // -6 dB gives about 0.501. The floor gives exactly 0 instead of the 0.00001 that the
        // formula would yield.
        return decibels > minimumDecibels ? std::pow (10.0, decibels * 0.05) : 0.0;
    }

    return readNumber (text);
}

float equalPowerFadeGain (float position, bool fadingOut)
{
    static const auto table = makeFadeTable();

    // Clamp before rounding so that huge or non-finite positions stay defined.
    const auto scaled = std::isnan (position) ? 0.0f : juce::jlimit (0.0f, 100.0f, position * 100.0f);
    // The clamp keeps index within 0..100, so 100 - index cannot wrap around. Position 0.25 gives
    // index 25: about 0.866 fading out and 0.5 fading in.
    const auto index = (size_t) std::lround (scaled);

    return fadingOut ? table[index] : table[100 - index];
}

juce::String createRandomId()
{
    static constexpr const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The letters fill the first 52 places of the alphabet, so a draw below this count cannot give
    // a digit. Both counts must follow any change to the alphabet.
    constexpr int numLetters = 52;
    constexpr int numCharacters = 62;

    juce::Random random;
    juce::String id;
    id.preallocateBytes (12);

    for (int i = 0; i < 11; ++i)
    {
        random.setSeedRandomly();
        id += juce::String::charToString ((juce::juce_wchar) alphabet[random.nextInt (i == 0 ? numLetters : numCharacters)]);
    }

    return id;
}

juce::StringArray regexSearchGroups (const juce::String& pattern, const juce::String& input)
{
    juce::StringArray groups;

    try
    {
        const std::regex expression (pattern.toStdString());
        // The match holds iterators into this string, so it must be a named object that outlives
        // the loop below.
        const auto subject = input.toStdString();
        std::smatch match;

        if (std::regex_search (subject, match, expression))
            for (const auto& group : match)
                groups.add (group.matched ? juce::String::fromUTF8 (group.str().c_str()) : juce::String());
    }
    catch (const std::exception&)
    {
        // A rejected pattern (or the engine giving up on a pathological one) finds nothing.
        groups.clear();
    }

    return groups;
}

bool isUIElementType (const juce::Identifier& type)
{
    for (const auto* elementType : { &VLIds::button, &VLIds::control, &VLIds::image, &VLIds::label,
                                     &VLIds::labeled_knob, &VLIds::labeledKnob, &VLIds::multiFrameImage,
                                     &VLIds::menu, &VLIds::xyPad })
        if (type == *elementType)
            return true;

    return false;
}

int indexOfChildOfType (const juce::Identifier& type, const juce::ValueTree& parent, const juce::ValueTree& child)
{
    int sameTypeBefore = 0;

    for (const auto& candidate : parent)
    {
        if (! candidate.hasType (type))
            continue;

        // Trees compare by identity, so a sibling with the same content is not taken for the
        // child.
        if (candidate == child)
            return sameTypeBefore;

        ++sameTypeBefore;
    }

    return -1;
}

juce::ValueTree getChildOfTypeAtIndex (const juce::ValueTree& parent, const juce::Identifier& type, int index)
{
    if (index < 0)
        return {};

    // The && lets index count down only on children of the right type: index 1 passes the first
    // such child and returns the second.
    for (const auto& candidate : parent)
        if (candidate.hasType (type) && index-- == 0)
            return candidate;

    return {};
}
