/*
 * Reads key mapping text one line at a time, with a state that says which field the next line
 * fills: seven header fields in a fixed order, then one line for each key. Lines that begin with
 * "!" are skipped in every state. The default mapping takes its values from the struct, while the
 * one for note 69 is written as text and sent through the parser, so it meets the same checks. A
 * failed check throws TuningError and no partial mapping is returned.
 */
#include "processor/tuning/VLKeyMapping.h"

#include "processor/tuning/VLTuningText.h"

#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

namespace Tunings
{
namespace
{
enum class State { mapSize, firstMidiNote, lastMidiNote, scaleZeroNote, referenceNote, referenceFrequency, octaveDegree, keys, done };

// Names the field the parser was still waiting for when the text ended. The keys and done states
// do not lead to that message, so they give an empty string.
const char* describeIncompleteState (State state)
{
    switch (state)
    {
        case State::mapSize:            return "map size.";
        case State::firstMidiNote:      return "first midi note.";
        case State::lastMidiNote:       return "last midi note.";
        case State::scaleZeroNote:      return "scale zero note.";
        case State::referenceNote:      return "scale reference note.";
        case State::referenceFrequency: return "scale reference frequency.";
        case State::octaveDegree:       return "scale degree.";
        case State::keys:
        case State::done:               break;
    }

    return "";
}

// Neither a minus sign nor a letter passes, so "-1", "1e3" and "60 ! root" are all refused. The
// cast matters because isdigit is undefined for negative char values.
bool isAllowedCharacter (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '.' || std::isdigit ((unsigned char) c) != 0;
}

std::string invalidLinePrefix (int32_t lineCounter, const std::string& line)
{
    return "Invalid line " + std::to_string (lineCounter) + ". line='" + line + "'.";
}

// Reports the first bad character together with its code: for "6a" the message ends in 'a/97'.
void checkCharacters (int32_t lineCounter, const std::string& line)
{
    // An empty line fails as well, its bad character being NUL.
    char bad = 0;
    bool failed = line.empty();

    for (const auto c : line)
    {
        if (! isAllowedCharacter (c))
        {
            bad = c;
            failed = true;
            break;
        }
    }

    if (failed)
        throw TuningError (invalidLinePrefix (lineCounter, line) + " Bad character is '" + std::string (1, bad) + "/"
                           + std::to_string ((int) (unsigned char) bad) + "'");
}

// The classic locale keeps the decimal point a point and adds no digit grouping. The stream's six
// significant digits write the default frequency as 261.626, so this text is less exact than the
// field it describes.
std::string writeDefaultRawText (const KeyMapping& mapping)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text << "! Default KBM file\n"
         << mapping.mapSize << "\n"
         << mapping.firstMidiNote << "\n"
         << mapping.lastMidiNote << "\n"
         << mapping.scaleZeroNote << "\n"
         << mapping.referenceNote << "\n"
         << mapping.referenceFrequency << "\n"
         << mapping.octaveDegree << "\n";
    return text.str();
}
} // namespace

KeyMapping parseKeyMappingText (const std::string& text)
{
    auto mapping = defaultKeyMapping();
    mapping.keys.clear();

    auto state = State::mapSize;
    std::string collected;
    int32_t lineCounter = 0;

    for (const auto& line : TuningText::splitLines (text))
    {
        // Collected before comments are skipped, so rawText keeps them, and the counter below
        // includes them so that the numbers in error messages match the text.
        collected += line + "\n";
        ++lineCounter;

        if (! line.empty() && line.front() == '!')
            continue;

        int32_t integer = -1;
        double real = -1.0;

        // An "x" skips the number readers and leaves -1, the mark of an unmapped key. The whole
        // line has to match, so " x" goes on to the character check and is refused. In the
        // frequency field the -1.0 it leaves is refused too.
        if (line != "x")
        {
            // Lines after the last expected one may hold any characters: they are kept in rawText
            // and their values are dropped.
            if (state != State::done)
                checkCharacters (lineCounter, line);

            integer = TuningText::readInt32 (line);
            real = TuningText::readReal (line);
        }

        switch (state)
        {
            case State::mapSize:        mapping.mapSize = integer;       state = State::firstMidiNote; break;
            case State::firstMidiNote:  mapping.firstMidiNote = integer; state = State::lastMidiNote; break;
            case State::lastMidiNote:   mapping.lastMidiNote = integer;  state = State::scaleZeroNote; break;
            case State::scaleZeroNote:  mapping.scaleZeroNote = integer; state = State::referenceNote; break;
            case State::referenceNote:  mapping.referenceNote = integer; state = State::referenceFrequency; break;

            case State::referenceFrequency:
                // A frequency of 0 or less has no logarithm: every note would be NaN.
                if (! (std::isfinite (real) && real > 0.0))
                    throw TuningError (invalidLinePrefix (lineCounter, line)
                                       + " The reference frequency must be a number above 0 Hz.");

                mapping.referenceFrequency = real;
                // The ratio to note 0, which is 2^(n/12) for an equal-tempered note n: 261.6256 Hz
                // gives 32, and 440 Hz gives about 53.817.
                mapping.referencePitch = real / midiNoteZeroFrequency;
                state = State::octaveDegree;
                break;

            case State::octaveDegree:
                mapping.octaveDegree = integer;
                // A map size of 0 lists no keys, so the mapping is complete here and its empty key
                // list matches the size in the last check.
                state = mapping.mapSize != 0 ? State::keys : State::done;
                break;

            case State::keys:
                // Only the upper end is limited, since the -1 of an unmapped key has to pass.
                if (integer > maxMappedScaleDegree)
                    throw TuningError (invalidLinePrefix (lineCounter, line) + " Scale degree " + std::to_string (integer)
                                       + " is above the largest supported degree, " + std::to_string (maxMappedScaleDegree) + ".");

                mapping.keys.push_back (integer);

                // Compared as signed 64-bit numbers, so that a map size of -1 is not turned into a
                // huge unsigned one.
                if ((int64_t) mapping.keys.size() == mapping.mapSize)
                    state = State::done;
                break;

            case State::done:
                break;
        }
    }

    if (state != State::keys && state != State::done)
        throw TuningError ("Incomplete KBM stream. Only able to read " + std::to_string (lineCounter)
                           + " lines. Read up to " + describeIncompleteState (state));

    // Text that ends among the keys is caught here: a map size of 12 with 7 key lines reports 12
    // and 7. A map size of "x" is stored as -1, which no number of keys can match, so it fails
    // here as well.
    if ((int64_t) mapping.keys.size() != mapping.mapSize)
        throw TuningError ("Different number of keys than mapping file indicates. Count is " + std::to_string (mapping.mapSize)
                           + " and we parsed " + std::to_string (mapping.keys.size()) + " keys.");

    mapping.rawText = collected;
    mapping.name = "Mapping from patch";
    return mapping;
}

KeyMapping defaultKeyMapping()
{
    KeyMapping mapping;
    mapping.rawText = writeDefaultRawText (mapping);
    return mapping;
}

KeyMapping keyMappingForA69 (double frequency)
{
    // Six significant digits in the "C" locale: 432 is written 432, 261.6255653 as 261.626.
    std::ostringstream text;
    text.imbue (std::locale::classic());
    // The values must follow the order of the parser's states: size 0, notes 0 to 127, root 60,
    // reference 69, the frequency, octave degree 0. A frequency that is negative, not finite or
    // written with an exponent (1000000 becomes 1e+06) fails the character check, and 0 fails the
    // frequency check, so each of them throws TuningError.
    text << "! Automatically generated mapping, tuning note " << 69 << " to " << frequency << " Hz\n"
         << "!\n"
         << "! Size of map\n" << 0 << "\n"
         << "! First and last MIDI notes to map - map the entire keyboard\n" << 0 << "\n" << 127 << "\n"
         << "! Middle note where the first entry in the scale is mapped.\n" << 60 << "\n"
         << "! Reference note where frequency is fixed\n" << 69 << "\n"
         << "! Frequency for MIDI note " << 69 << "\n" << frequency << "\n"
         << "! Scale degree for formal octave. This is an empty mapping, so:\n" << 0 << "\n"
         << "! Mapping. This is an empty mapping so list no keys\n";
    return parseKeyMappingText (text.str());
}
} // namespace Tunings
