/*
 * Turns scale text into a description, a note count and that many tones. The line loop tracks
 * which part comes next and hands each tone line to parseTone, which reads it as cents or as a
 * ratio and stores the pitch both in cents and as a value where 1 is unison and 2 is the octave.
 * The default scale is kept as text and takes the same path. A failed check throws TuningError.
 */
#include "processor/tuning/VLScaleDefinition.h"

#include "processor/tuning/VLTuningText.h"

#include <cmath>

namespace Tunings
{
namespace
{
// Builds the error and leaves the throwing to the caller. A negative line number is left out of
// the message.
TuningError invalidTone (const std::string& line, int32_t lineNumber)
{
    std::string message = "Invalid tone in SCL file.";

    if (lineNumber >= 0)
        message += "Line " + std::to_string (lineNumber) + ".";

    return TuningError (message + " Line is '" + line + "'.");
}
} // namespace

ScaleTone parseTone (const std::string& line, int32_t lineNumber)
{
    ScaleTone tone;
    tone.lineNumber = lineNumber;
    tone.text = line;

    // The point alone decides, and it is looked for before the slash: "702.0" is 702 cents, but
    // "702" is the ratio 702/1.
    if (line.find ('.') != std::string::npos)
    {
        tone.kind = ScaleTone::givenInCents;
        tone.cents = TuningText::readReal (line);

        // An infinite tone would turn the whole table into NaN.
        if (! std::isfinite (tone.cents))
            throw invalidTone (line, lineNumber);

        // 700 cents give 1.5833. Negative cents are accepted and give a value below 1.
        tone.value = tone.cents / 1200.0 + 1.0;
        return tone;
    }

    tone.kind = ScaleTone::givenAsRatio;

    if (const auto slash = line.find ('/'); slash != std::string::npos)
    {
        tone.numerator = TuningText::readInteger (line.substr (0, slash));
        tone.denominator = TuningText::readInteger (line.substr (slash + 1));
    }
    else
    {
        // A bare whole number is a ratio over 1, so "2" is the octave.
        tone.numerator = TuningText::readInteger (line);
        tone.denominator = 1;
    }

    // A ratio with a part of 0 has no pitch, and one with a negative part has no logarithm.
    if (tone.numerator <= 0 || tone.denominator <= 0)
        throw invalidTone (line, lineNumber);

    // The casts come before the division, as whole-number division would make 3/2 into 1 and its
    // pitch 0 cents. As it is, 3/2 gives about 701.955 cents and a value of 1.58496.
    tone.cents = 1200.0 * std::log2 ((double) tone.numerator / (double) tone.denominator);
    tone.value = tone.cents / 1200.0 + 1.0;
    return tone;
}

ScaleDefinition parseScaleText (const std::string& text)
{
    enum class State { header, count, tones, done };

    ScaleDefinition scale;
    auto state = State::header;
    int32_t lineCounter = 0;

    for (const auto& line : TuningText::splitLines (text))
    {
        // Added before any line is skipped, so rawText keeps comments and blank lines and the line
        // numbers in errors count them.
        scale.rawText += line + "\n";
        ++lineCounter;

        // Blank lines are skipped only among the tones. In the header state an empty line is taken
        // as an empty description, so the next line that is no comment has to be the count.
        if (state == State::tones && line.empty())
            continue;

        if (! line.empty() && line.front() == '!')
            continue;

        switch (state)
        {
            case State::header:
                scale.description = line;
                state = State::count;
                break;

            case State::count:
                scale.noteCount = TuningText::readInt32 (line);

                // A count of 0 or less could not be matched once a tone is stored, and the tones
                // state would have no end.
                if (scale.noteCount <= 0)
                    throw TuningError ("Invalid SCL note count.");

                state = State::tones;
                break;

            case State::tones:
                scale.tones.push_back (parseTone (line, lineCounter));

                // Later lines are kept in rawText and otherwise ignored.
                if ((int64_t) scale.tones.size() == scale.noteCount)
                    state = State::done;
                break;

            case State::done:
                break;
        }
    }

    if (state == State::tones || state == State::done)
    {
        // Reached with too few tones when the text ends early: a count of 12 followed by 7 tones
        // throws with both numbers.
        if ((int64_t) scale.tones.size() != scale.noteCount)
            throw TuningError ("Read fewer notes than count in file. Count = " + std::to_string (scale.noteCount)
                               + " notes. Array size = " + std::to_string (scale.tones.size()));
    }
    else
    {
        throw TuningError ("Incomplete SCL content. Only able to read " + std::to_string (lineCounter)
                           + " lines of data. Found content up to "
                           + (state == State::header ? "reading header." : "reading scale count."));
    }

    scale.name = "Scale from patch";
    return scale;
}

ScaleDefinition defaultScale()
{
    // Eleven tones in cents and the ratio 2/1, which closes the octave at 1200 cents, make up the
    // count of 12. Changing the number of tones means changing that line too, or the parser throws
    // or drops the extra ones.
    return parseScaleText ("! 12 Tone Equal Temperament.scl\n"
                           "!\n"
                           "12 Tone Equal Temperament | ED2-12 - Equal division of harmonic 2 into 12 parts\n"
                           " 12\n"
                           "!\n"
                           " 100.00000\n"
                           " 200.00000\n"
                           " 300.00000\n"
                           " 400.00000\n"
                           " 500.00000\n"
                           " 600.00000\n"
                           " 700.00000\n"
                           " 800.00000\n"
                           " 900.00000\n"
                           " 1000.00000\n"
                           " 1100.00000\n"
                           " 2/1\n");
}
} // namespace Tunings
